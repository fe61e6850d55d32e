// Button: runs its onClick bindings when tapped (a finger goes down and up over it).
#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/pointer.h"

namespace kx {

class Button : public Component, public PointerTarget {
 public:
  bool interactable = true;
  std::vector<UiBinding> on_click;
  // Listeners added by code run after the bindings. They are not scene values: copies of
  // the object do not carry them.
  std::vector<std::function<void()>> listeners;

  // Runs the bindings and listeners as a tap would.
  void click();

  bool accepts_pointer() const override { return interactable; }
  void pointer_click(const PointerEvent&) override { click(); }
  // Listed with the user-interface system while switched on (UiSystem::live_buttons).
  void on_enable() override;
  void on_disable() override;
};

}  // namespace kx
