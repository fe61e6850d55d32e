// Scrollbar: a value from 0 to 1 and a handle whose length is `size` (a fraction of the
// bar). Dragging puts the handle's centre under the finger. With `numberOfSteps` above 1
// the value snaps to that many evenly spaced stops. Changes notify like a slider's (see
// slider.h), with the same rule for values written straight into the field.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/pointer.h"
#include "engine/ui/slider.h"

namespace kx {

class Scrollbar : public Component, public PointerTarget {
 public:
  bool interactable = true;
  float value = 0;
  float size = 0.2f;
  int number_of_steps = 0;
  SliderDirection direction = SliderDirection::LeftToRight;
  std::vector<UiBinding> on_value_changed;
  std::vector<std::function<void(float)>> listeners;  // not scene values: copies lack them

  float constrain(float v) const;
  void set_value(float v);
  void set_value_without_notify(float v);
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
  float notified_ = 0;
};

}  // namespace kx
