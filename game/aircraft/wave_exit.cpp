/*
 * Gives aircraft one guarded way out of the wave, and a template copy that logs a failure instead
 * of throwing.
 */
#include "game/aircraft/wave_exit.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/thirdperson/Level_Info.h"

namespace aircraft {

void leave_wave(kx::Object& o, bool& left) {
  if (left) return;
  // Set before the call, so that a leave_wave reached from within remove_enemy does nothing.
  left = true;
  if (Level_Info* level = Level_Info::myScript.get()) level->remove_enemy(&o);
}

kx::Object* spawn(std::string_view name, kx::Vec3 at, kx::Quat r, kx::Transform* parent,
                  const kx::Object& who) {
  if (name.empty()) return nullptr;
  try {
    return kx::engine().instantiate_template(name, at, r, parent);
  } catch (const std::exception& e) {
    kx::log_error(who.path() + ": template \"" + std::string(name) + "\": " + e.what());
    return nullptr;
  }
}

}  // namespace aircraft
