// How an aircraft leaves the current wave: once, whichever way it goes (a crash, a contact,
// a timer), so that the wave's live list loses it exactly once and the wave can end.
#pragma once
#include "engine/core/object.h"

namespace aircraft {

// Removes `o` from Level_Info's live list and runs checkEnemies, unless `left` says it has
// already been done; sets `left`. Without a level it only sets `left`.
void leave_wave(kx::Object& o, bool& left);

// A copy of the template `name` at `at` with rotation `r`, made a child of `parent` when
// given. An empty name makes nothing; a template that cannot be made is logged with `who`.
kx::Object* spawn(std::string_view name, kx::Vec3 at, kx::Quat r, kx::Transform* parent,
                  const kx::Object& who);

}  // namespace aircraft
