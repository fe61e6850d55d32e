/*
 * Holds a slider's value inside its range and turns finger positions into values. Drags go through
 * fraction_along and set_normalized_value to set_value, where sync and SetValue also arrive; it
 * notifies only when the constrained value differs from notified_.
 */
#include "engine/ui/slider.h"
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/math/scalar.h"
#include "engine/ui/ui_system.h"

namespace kx {

float fraction_along(const Rect& r, Vec2 p, SliderDirection d) {
  switch (d) {
    case SliderDirection::LeftToRight:
      return inverse_lerp(r.min.x, r.max().x, p.x);
    case SliderDirection::RightToLeft:
      // Swapping the ends reverses the fraction: on a bar from 100 to 300, a finger at 150 gives
      // 0.25 left to right and 0.75 here.
      return inverse_lerp(r.max().x, r.min.x, p.x);
    case SliderDirection::BottomToTop:
      return inverse_lerp(r.min.y, r.max().y, p.y);
    case SliderDirection::TopToBottom:
      return inverse_lerp(r.max().y, r.min.y, p.y);
  }
  return 0;
}

float Slider::constrain(float v) const {
  float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  // A NaN left in the value would differ even from itself, so every sync would notify again.
  if (std::isnan(v)) v = lo;
  v = clamp(v, lo, hi);
  // Rounding can leave the range, hence the second clamp: with ends 0.5 and 2.5, a value of 2.5
  // rounds to 3 and comes back to 2.
  if (whole_numbers) v = clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::set_value_without_notify(float v) {
  value = constrain(v);
  notified_ = value;
}

void Slider::set_value(float v) {
  value = constrain(v);
  if (value != notified_) notify();
}

float Slider::normalized_value() const {
  if (min_value == max_value) return 0;
  // The differences keep their sign, so reversed ends work: from 10 to 0, a value of 7.5 gives
  // 0.25.
  return (constrain(value) - min_value) / (max_value - min_value);
}

void Slider::set_normalized_value(float t) {
  set_value(min_value + (max_value - min_value) * clamp01(t));
}

void Slider::sync() {
  set_value(value);
}

void Slider::on_create() {
  set_value_without_notify(value);
}

void Slider::follow(const PointerEvent& e) {
  set_normalized_value(fraction_along(e.rect, e.position, direction));
}

void Slider::notify() {
  // Recorded before anything runs, so a callback that sets the same value again does not start
  // another round.
  notified_ = value;
  Handle<Component> self(this);
  float v = value;
  invoke_bindings(on_value_changed, object().path() + ":Slider.onValueChanged", Value::of(v));
  // A copy, because a listener may change the list. The handle is tested before each call, since a
  // binding or listener may destroy this slider.
  auto run = listeners;
  for (auto& f : run) {
    if (!self) return;
    f(v);
  }
}

KX_ENUM(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

void Slider::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, true);
}

void Slider::on_disable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, false);
}

KX_COMPONENT(Slider) {
  t.field("interactable", &Slider::interactable);
  t.field("minValue", &Slider::min_value);
  t.field("maxValue", &Slider::max_value);
  t.field("wholeNumbers", &Slider::whole_numbers);
  t.field("value", &Slider::value);
  t.field("direction", &Slider::direction);
  t.field("onValueChanged", &Slider::on_value_changed);
  t.op("SetValue", &Slider::set_value);
}

}  // namespace kx
