#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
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

}  // namespace
}  // namespace kx::testing
