// A small third-person level built from a scene description in the test: the level state
// objects of one scene, loaded under a scene name of the test's choosing (the level slot
// depends on it), over an empty store.
#pragma once
#include <fstream>
#include <string>

#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/LevelDetailsManager.h"
#include "game/thirdperson/LevelManager.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson/TimerScript.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

class LevelTest : public EngineTest {
 protected:
  // Loads `objects` (the JSON of a scene's object list) as the scene `scene`.
  void load(const std::string& objects, const std::string& scene = "1_AbandonedCity") {
    std::string path = temp_file("level.json");
    std::ofstream(path) << "{\"objects\": [" << objects << "]}";
    eng().load_scene_file(path, scene);
  }

  // The level state on one object: `selected` is the level, `times` its clock table,
  // `rewards` the reward table as JSON.
  static std::string controller(int selected, const std::string& times = "[90, 120, 150]",
                                const std::string& rewards = "[[1, 100], [1, 200], [2, 500]]",
                                const std::string& extra = "") {
    return R"({"name": "Controller", "components": [
      {"type": "GameManager", "LevelTime": )" +
           times + extra + R"(},
      {"type": "LevelManager", "SelectedLevel": )" +
           std::to_string(selected) + R"(, "LevelPositions": [{"ref": "Start"}]},
      {"type": "LevelDetailsManager", "LevelReward": )" +
           rewards + R"(},
      {"type": "Level_Info"}, {"type": "TimerScript"}, {"type": "PlayerManager"}]},
      {"name": "Start"})";
  }

  GameManager& gm() { return *GameManager::myScript; }
};

}  // namespace kx::testing
