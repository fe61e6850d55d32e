/*
 * Turns the scene's SelectedLevel, which counts from 1, into indexes from 0 for the time and start
 * tables and into the slot used for rewards and stars. At start it hands the level's time to the
 * clock and picks the start object, each with its own bounds check, so one short table does not
 * stop the other lookup.
 */
#include "game/thirdperson/LevelManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson/TimerScript.h"

int LevelManager::level_slot(const std::string& scene, int selected_level) {
  // Level 3 of the first scene gives slot 2, while level 1 of another scene gives 1 + 24 = 25,
  // just after the first scene's slots 0 to 24.
  return scene == kFirstLevelScene ? selected_level - 1 : selected_level + kSecondSceneSlotOffset;
}

int LevelManager::level_slot() const {
  return level_slot(kx::engine().active_scene_name(), SelectedLevel);
}

void LevelManager::on_create() {
  myScript = this;
}

void LevelManager::on_start() {
  const int at = SelectedLevel - 1;
  TimerScript* clock = TimerScript::myScript.get();
  // Without a game manager or a clock the time is skipped silently; the error below is for a table
  // that is too short.
  if (GameManager* gm = GameManager::myScript.get(); gm && clock) {
    if (at >= 0 && at < static_cast<int>(gm->LevelTime.size()))
      clock->TimerTimeInSec = gm->LevelTime[static_cast<size_t>(at)];
    else
      kx::log_error(gm->object().path() + ":GameManager.LevelTime has no time for level " +
                    std::to_string(SelectedLevel) + " (" + std::to_string(gm->LevelTime.size()) +
                    " entries); the clock keeps " + std::to_string(clock->TimerTimeInSec) + " s");
  }
  // When the entry is missing, CurrentLevelPos keeps the value it had.
  if (at >= 0 && at < static_cast<int>(LevelPositions.size()))
    CurrentLevelPos = LevelPositions[static_cast<size_t>(at)];
  else
    kx::log_error(object().path() + ":LevelManager.LevelPositions has no start position for level " +
                  std::to_string(SelectedLevel) + " (" + std::to_string(LevelPositions.size()) + " entries)");
  if (PlayerManager* pm = PlayerManager::myScript.get()) pm->SetPlayerPosition();
}

KX_COMPONENT(LevelManager) {
  t.static_field("myScript", &LevelManager::myScript);
  t.field("SelectedLevel", &LevelManager::SelectedLevel);
  t.field("LevelPositions", &LevelManager::LevelPositions);
  t.field("CurrentLevelPos", &LevelManager::CurrentLevelPos);
}
