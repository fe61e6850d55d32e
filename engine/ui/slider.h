// Slider: a value between minValue and maxValue that the finger drags.
//
// The value is always kept inside the range (either order of the ends) and, with
// `wholeNumbers`, rounded to the nearest whole number. Each change runs onValueChanged
// with the new value (bindings without an argument of their own receive it) and then the
// listeners. set_value notifies at once; a value written straight into the field (by a
// scene, a scenario or code) is constrained and notified at the next frame's input slot.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/pointer.h"

namespace kx {

enum class SliderDirection : int { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// Where a point lies along a rectangle in a direction, 0 at the start and 1 at the end.
float fraction_along(const Rect& r, Vec2 p, SliderDirection d);

class Slider : public Component, public PointerTarget {
 public:
  bool interactable = true;
  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  float value = 0;
  SliderDirection direction = SliderDirection::LeftToRight;
  std::vector<UiBinding> on_value_changed;
  std::vector<std::function<void(float)>> listeners;  // not scene values: copies lack them

  // The value as the slider would hold it: clamped to the range and rounded.
  float constrain(float v) const;
  void set_value(float v);
  void set_value_without_notify(float v);
  float normalized_value() const;
  void set_normalized_value(float t);
  // Takes up a value written into the field directly, notifying when it changed.
  void sync();

  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  bool accepts_pointer() const override { return interactable; }
  void pointer_down(const PointerEvent& e) override { follow(e); }
  void pointer_drag(const PointerEvent& e) override { follow(e); }

 private:
  void follow(const PointerEvent& e);
  void notify();
  float notified_ = 0;  // the value the last notification (or creation) reported
};

}  // namespace kx
