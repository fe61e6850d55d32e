#include "game/autopilot/autopilot_eyes.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"
#include "engine/ui/ui.h"

namespace autopilot {

namespace {
bool bound_to(const std::vector<kx::UiBinding>& bindings, const char* component, const char* op) {
  for (const kx::UiBinding& b : bindings)
    if (b.component == component && b.op == op) return true;
  return false;
}
}  // namespace

kx::Vec2 angles_of(kx::Vec3 d) {
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  return {-std::atan2(d.y, flat) * kx::kRad2Deg, std::atan2(d.x, d.z) * kx::kRad2Deg};
}

std::optional<kx::Vec2> control_center(const char* component, const char* op, bool held_control) {
  kx::Engine& e = kx::engine();
  if (held_control) {
    for (kx::EventTrigger* t : e.find_components<kx::EventTrigger>())
      if (t->is_active_and_enabled() && bound_to(t->on_pointer_down, component, op))
        return kx::ui_screen_center(t->object());
  } else {
    for (kx::Button* b : e.find_components<kx::Button>())
      if (b->is_active_and_enabled() && b->interactable && bound_to(b->on_click, component, op))
        return kx::ui_screen_center(b->object());
  }
  return std::nullopt;
}

}  // namespace autopilot
