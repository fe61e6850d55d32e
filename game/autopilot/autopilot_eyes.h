// What both built-in players see of the screen and the world: the screen centre of an
// on-screen control found by the operation it is bound to, and the angles of a direction.
#pragma once
#include <optional>

#include "engine/math/vector.h"

namespace kx {
class Component;
}

namespace autopilot {

// Heading and pitch (pitch positive looking down), in degrees, of direction `d`: (pitch, heading).
kx::Vec2 angles_of(kx::Vec3 d);

// Whether component `a` comes before `b` in scene order (objects in scene order, then the
// components of one object in their order).
bool earlier_in_scene(const kx::Component& a, const kx::Component& b);

// The screen centre of the active control bound to `component`.`op`: a button's tap, or
// with `held_control` an event trigger's press; of several, the first in scene order. The
// candidates are those the user-interface system lists as switched on
// (UiSystem::live_buttons, live_triggers); without that system, a walk over the world.
std::optional<kx::Vec2> control_center(const char* component, const char* op, bool held_control);

}  // namespace autopilot
