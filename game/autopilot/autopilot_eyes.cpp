/*
 * Turns directions into view angles, and operation names into the screen point to press.
 * control_center scans either triggers or buttons for a matching binding, and earlier_in_scene
 * settles which of several matches wins. Nothing is kept between calls.
 */
#include "game/autopilot/autopilot_eyes.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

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
  // Pitch is negated so that down is positive: d = (1, -1, 0) has flat 1, giving pitch 45 and
  // heading 90.
  return {-std::atan2(d.y, flat) * kx::kRad2Deg, std::atan2(d.x, d.z) * kx::kRad2Deg};
}

bool earlier_in_scene(const kx::Component& a, const kx::Component& b) {
  if (&a.object() != &b.object()) return kx::before_in_scene(a.object(), b.object());
  for (const auto& c : a.object().components()) {
    // Testing `a` first makes a component compared with itself give true, so this is no strict
    // order for std::sort.
    if (c.get() == &a) return true;
    if (c.get() == &b) return false;
  }
  return false;
}

namespace {

// The first in scene order of `live` (the switched-on ones the user-interface system lists)
// that `fits`, or, without that system, of those a walk over the active world meets.
template <class T, class Fits>
T* first_control(const std::vector<T*>* live, Fits&& fits) {
  T* first = nullptr;
  if (live) {
    // The list's own order is not relied on: every match is compared with the earliest so far.
    for (T* c : *live)
      if (c->is_active_and_enabled() && fits(*c) && (!first || earlier_in_scene(*c, *first))) first = c;
    return first;
  }
  // Here the walk's own order decides, and the first match ends it.
  for (T* c : kx::engine().find_components<T>())
    if (c->is_active_and_enabled() && fits(*c)) return c;
  return nullptr;
}

}  // namespace

std::optional<kx::Vec2> control_center(const char* component, const char* op, bool held_control) {
  auto* ui = kx::system<kx::UiSystem>();
  kx::Component* found = nullptr;
  if (held_control)
    found = first_control<kx::EventTrigger>(
        ui ? &ui->live_triggers() : nullptr,
        [&](const kx::EventTrigger& t) { return bound_to(t.on_pointer_down, component, op); });
  else
    found = first_control<kx::Button>(ui ? &ui->live_buttons() : nullptr, [&](const kx::Button& b) {
      // A button that is not interactable is passed over, so a later one with the same binding can
      // be found.
      return b.interactable && bound_to(b.on_click, component, op);
    });
  if (!found) return std::nullopt;
  return kx::ui_screen_center(found->object());
}

}  // namespace autopilot
