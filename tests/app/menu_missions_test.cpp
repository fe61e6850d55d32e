// Which scene each mission of the menu's list plays, as the command line learns it from the
// menu scene's description without building the scene, against the upgrade page of the
// built menu scene.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using MenuMissions = EngineTest;

TEST_F(MenuMissions, EveryMissionOfTheListPlaysTheSceneTheBuiltUpgradePageNames) {
  const std::string path = content_dir() + "/scenes/Menu.json";
  std::ifstream f(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  LoadContext ctx(path);
  std::vector<Object*> roots = SceneLoader::build_scene(read_json_file(path), ctx);
  Upgradepage* page = nullptr;
  for (Object* r : roots)
    if (!page) page = r->get_component_in_children<Upgradepage>(true);
  ASSERT_NE(page, nullptr);

  // The description alone tells the page's two tables.
  std::optional<Upgradepage::MissionTables> tables = Upgradepage::read_mission_tables(text);
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->Themenumbers, page->Themenumbers);
  EXPECT_EQ(tables->ground_levels, page->ground_levels);

  const int count = page->mission_count();
  ASSERT_GE(count, 20);
  int grounds = 0;
  for (int mission = 0; mission <= count + 1; ++mission) {
    bool ground = !page->is_ground_mission(mission);
    int missions = -1;
    const std::string scene = Upgradepage::menu_mission_scene(mission, &ground, &missions);
    const bool in_list = mission >= 1 && mission <= count;
    EXPECT_EQ(scene, in_list ? page->mission_scene(mission) : "") << "mission " << mission;
    EXPECT_EQ(ground, page->is_ground_mission(mission)) << "mission " << mission;
    EXPECT_EQ(missions, count) << "mission " << mission;
    grounds += ground;
  }
  EXPECT_GT(grounds, 0);
  EXPECT_LT(grounds, count);
  SceneLoader::discard(roots);
}

}  // namespace
}  // namespace kx::testing
