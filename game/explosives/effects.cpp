/*
 * Makes a short-lived copy of a template and schedules its removal at once; a failure is caught
 * here, so the caller's blast carries on.
 */
#include "game/explosives/effects.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace explosives {

void spawn_effect(std::string_view name, kx::Vec3 at, float seconds) {
  if (name.empty()) return;
  try {
    kx::engine().instantiate_template(name, at, kx::Quat::identity())->destroy(seconds);
  } catch (const std::exception& e) {
    kx::log_error("blast effect \"" + std::string(name) + "\": " + e.what());
  }
}

}  // namespace explosives
