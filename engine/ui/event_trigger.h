// EventTrigger: bindings run on pointer events over its element, for controls that act
// while held (press to start firing, release to stop).
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/pointer.h"

namespace kx {

class EventTrigger : public Component, public PointerTarget {
 public:
  std::vector<UiBinding> on_pointer_down;
  std::vector<UiBinding> on_pointer_up;
  std::vector<UiBinding> on_pointer_enter;
  std::vector<UiBinding> on_pointer_exit;

  void pointer_down(const PointerEvent&) override;
  void pointer_up(const PointerEvent&) override;
  void pointer_enter(const PointerEvent&) override;
  void pointer_exit(const PointerEvent&) override;
  // Listed with the user-interface system while switched on (UiSystem::live_triggers).
  void on_enable() override;
  void on_disable() override;
};

}  // namespace kx
