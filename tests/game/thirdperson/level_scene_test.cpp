#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/engine.h"
#include "game/menus/Missionselectionpage.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/LevelManager.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// The level scene of the game without one of its managers fails to load, naming the file
// and the manager; the scene loaded before stays.
TEST_F(EngineTest, ALevelSceneWithoutOneOfItsManagersFailsNamingIt) {
  const std::string source = content_dir() + "/scenes/1_AbandonedCity.json";
  const nlohmann::json level = read_json_file(source);
  for (const char* manager :
       {"GameManager", "LevelManager", "LevelDetailsManager", "Level_Info", "TimerScript", "PlayerManager"}) {
    nlohmann::json doc = level;
    int removed = 0;
    for (auto& o : doc["objects"]) {
      if (!o.contains("components")) continue;
      auto& comps = o["components"];
      for (auto it = comps.begin(); it != comps.end();)
        it = (*it)["type"] == manager ? (++removed, comps.erase(it)) : it + 1;
    }
    ASSERT_EQ(removed, 1) << manager;
    const std::string path = temp_file(std::string("without_") + manager + ".json");
    std::ofstream(path) << doc.dump();
    try {
      eng().load_scene_file(path, "1_AbandonedCity");
      ADD_FAILURE() << "loaded without " << manager;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file, path);
      EXPECT_NE(std::string(e.what()).find(std::string("lacks ") + manager), std::string::npos) << e.what();
    }
    EXPECT_EQ(eng().active_scene(), nullptr) << manager;
    EXPECT_TRUE(eng().roots().empty()) << manager;
  }
}

// Every level of both level scenes is a mission of the menu's list, and only one: the menu
// marks it a ground mission, the level knows its mission number, and its next button leads
// to the scene of the mission after it (the menu after the last mission).
TEST_F(EngineTest, EveryLevelIsOneMissionOfTheMenuListAndLeadsToTheNext) {
  eng().load_scene_now("Menu");
  Upgradepage* page = Upgradepage::Obj.get();
  Missionselectionpage* list = Missionselectionpage::Obj.get();
  ASSERT_TRUE(page && list);
  const int missions = page->mission_count();
  ASSERT_EQ(static_cast<int>(list->Totallocks.size()), missions);
  ASSERT_EQ(static_cast<int>(list->_Currentleveltype.size()), missions);
  std::vector<std::string> scene_of(static_cast<size_t>(missions) + 2, GameManager::kMenuScene);
  std::map<std::string, int> mission_of;
  for (int m = 1; m <= missions; ++m) {
    scene_of[static_cast<size_t>(m)] = page->mission_scene(m);
    EXPECT_EQ(list->_Currentleveltype[static_cast<size_t>(m - 1)] == Missionselectionpage::Groundlevel,
              page->is_ground_mission(m))
        << "mission " << m;
    if (!page->is_ground_mission(m)) continue;
    EXPECT_TRUE(mission_of.emplace(page->mission_scene(m), m).second)
        << page->mission_scene(m) << " is two missions of the list";
  }
  int levels = 0;
  for (const char* scene : {"1_AbandonedCity", "2_RuinedHarbour"}) {
    const nlohmann::json doc = read_json_file(content_dir() + "/scenes/" + scene + ".json");
    ASSERT_TRUE(doc.contains("variants")) << scene;
    for (const auto& [k, changes] : doc["variants"].items()) {
      const std::string level = std::string(scene) + "/" + k;
      SCOPED_TRACE(level);
      ++levels;
      eng().load_scene_now(level);
      ASSERT_TRUE(LevelManager::myScript && GameManager::myScript);
      EXPECT_EQ(std::to_string(LevelManager::myScript->SelectedLevel), k);
      const auto found = mission_of.find(level);
      ASSERT_NE(found, mission_of.end()) << "no mission of the menu's list plays it";
      const int m = found->second;
      EXPECT_EQ(GameManager::myScript->mission_number, m);
      EXPECT_EQ(GameManager::myScript->next_scene, scene_of[static_cast<size_t>(m) + 1]) << "mission " << m;
    }
  }
  EXPECT_EQ(levels, static_cast<int>(mission_of.size())) << "the list names a level that no scene has";
}

}  // namespace
}  // namespace kx::testing
