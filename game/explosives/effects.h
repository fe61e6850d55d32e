// Effect copies left behind by blasts.
#pragma once
#include <string_view>

#include "engine/math/vector.h"

namespace explosives {

// A copy of the template `name` at `at` with no rotation, removed `seconds` later. An empty
// name leaves no effect; a template that cannot be made is logged.
void spawn_effect(std::string_view name, kx::Vec3 at, float seconds);

}  // namespace explosives
