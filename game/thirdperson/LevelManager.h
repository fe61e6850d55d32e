// LevelManager: which level of its scene a third-person level scene holds (SelectedLevel,
// from 1, a value of the scene description that nothing writes), and that level's time
// limit and start position.
//
// Level start: the clock gets element SelectedLevel - 1 of GameManager.LevelTime and
// CurrentLevelPos element SelectedLevel - 1 of LevelPositions. The player stands where
// the scene puts it (PlayerManager.SetPlayerPosition does nothing); CurrentLevelPos
// gives the start heading that the camera rig's first tutorial hint measures from.
//
// The level slot indexes the reward table (LevelDetailsManager.LevelReward) and the star
// records (MyGamePrefs.StarCount): SelectedLevel - 1 in the scene "1_AbandonedCity",
// SelectedLevel + 24 in any other scene, so one table of 50 serves two scenes of up to 25
// levels each. A table without an entry for the level logs an error naming the table and
// the level, and the level falls back (see each use).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

class LevelManager : public kx::Component {
 public:
  static constexpr const char* kFirstLevelScene = "1_AbandonedCity";
  static constexpr int kSecondSceneSlotOffset = 24;

  static inline kx::Handle<LevelManager> myScript;

  // ---- scene values ----
  int SelectedLevel = 1;
  std::vector<kx::Handle<kx::Object>> LevelPositions;

  // ---- state ----
  kx::Handle<kx::Object> CurrentLevelPos;

  // The level slot of SelectedLevel in the active scene.
  int level_slot() const;
  static int level_slot(const std::string& scene, int selected_level);

  void on_create() override;
  void on_start() override;
};
