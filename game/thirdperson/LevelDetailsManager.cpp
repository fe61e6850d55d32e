/*
 * Publishes the reward table through myScript and looks rewards up by level slot with a bounds
 * check.
 */
#include "game/thirdperson/LevelDetailsManager.h"

#include "engine/core/log.h"

void LevelDetailsManager::on_create() {
  myScript = this;
}

kx::Vec2 LevelDetailsManager::reward_of(int slot) const {
  // With 50 entries the slots 0 to 49 are paid; -1 or 50 logs the error and yields a zero reward.
  if (slot >= 0 && slot < static_cast<int>(LevelReward.size())) return LevelReward[static_cast<size_t>(slot)];
  kx::log_error(object().path() + ":LevelDetailsManager.LevelReward has no reward for level slot " +
                std::to_string(slot) + " (" + std::to_string(LevelReward.size()) +
                " entries); paying nothing");
  return {};
}

KX_COMPONENT(LevelDetailsManager) {
  t.static_field("myScript", &LevelDetailsManager::myScript);
  t.field("LevelReward", &LevelDetailsManager::LevelReward);
}
