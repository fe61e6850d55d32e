/*
 * Keeps the value on its stops and reports it when it differs from the last one reported. Touches,
 * sync and SetValue all end in set_value, which compares with notified_; creation sets both
 * together, so it reports nothing.
 */
#include "engine/ui/scrollbar.h"
#include "engine/core/engine.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/math/scalar.h"
#include "engine/ui/ui_system.h"

namespace kx {

float Scrollbar::constrain(float v) const {
  if (std::isnan(v)) v = 0;
  v = clamp01(v);
  // With 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. A single step would divide by zero, so it
  // counts as no snapping.
  if (number_of_steps > 1)
    v = std::round(v * static_cast<float>(number_of_steps - 1)) / static_cast<float>(number_of_steps - 1);
  return v;
}

void Scrollbar::set_value_without_notify(float v) {
  value = constrain(v);
  notified_ = value;
}

void Scrollbar::set_value(float v) {
  value = constrain(v);
  if (value != notified_) notify();
}

void Scrollbar::sync() {
  size = clamp01(size);
  set_value(value);
}

void Scrollbar::on_create() {
  size = clamp01(size);
  set_value_without_notify(value);
}

void Scrollbar::follow(const PointerEvent& e) {
  // The handle's centre travels over the bar less one handle length.
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float length = vertical ? e.rect.size.y : e.rect.size.x;
  float handle = clamp01(size) * length;
  float travel = length - handle;
  // A handle as long as the bar has nowhere to go, and the division below needs a positive travel.
  if (travel <= 0) return;
  float t = fraction_along(e.rect, e.position, direction);
  // On a bar of 100 with size 0.2 the handle is 20 and the travel 80: a finger at 10 gives 0, at
  // 50 gives 0.5, at 90 gives 1.
  set_value((t * length - handle * 0.5f) / travel);
}

void Scrollbar::notify() {
  notified_ = value;
  Handle<Component> self(this);
  float v = value;
  invoke_bindings(on_value_changed, object().path() + ":Scrollbar.onValueChanged", Value::of(v));
  auto run = listeners;
  for (auto& f : run) {
    if (!self) return;
    f(v);
  }
}

void Scrollbar::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, true);
}

void Scrollbar::on_disable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, false);
}

KX_COMPONENT(Scrollbar) {
  t.field("interactable", &Scrollbar::interactable);
  t.field("value", &Scrollbar::value);
  t.field("size", &Scrollbar::size);
  t.field("numberOfSteps", &Scrollbar::number_of_steps);
  t.field("direction", &Scrollbar::direction);
  t.field("onValueChanged", &Scrollbar::on_value_changed);
  t.op("SetValue", &Scrollbar::set_value);
}

}  // namespace kx
