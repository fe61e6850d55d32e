// A third-person level holding one enemy soldier of the game's own templates, standing on a
// navigation mesh, and the player 20 units in front of it.
#pragma once
#include <string>

#include "game/thirdperson_ai/EnemyPatrol.h"
#include "game/thirdperson_ai/EnemyShooting.h"
#include "game/thirdperson_ai/EnemyStatus.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {

class SoldierTest : public LevelTest {
 protected:
  // Loads the level with one soldier of `template_name`; `overrides` are the soldier's
  // template overrides as JSON members (after its route, which is its own post).
  void load_soldier(const std::string& template_name = "Rifleman", const std::string& overrides = "") {
    load(controller(1) + R"(,
      {"name": "Navigation", "components": [{"type": "NavMeshSurface", "voxelSize": 0.25}]},
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider"}, {"type": "NavMeshWalkable"}]},
      {"name": "Player", "tag": "Player", "position": [0, 0, -10], "children": [
        {"name": "Body", "tag": "Player", "layer": "Guns",
         "components": [{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]}]},
      {"name": "Post", "position": [0, 0, 10]},
      {"name": "Soldier", "template": ")" +
         template_name + R"(", "position": [0, 0, 10], "rotation": [0, 180, 0], "overrides": {
        ":EnemyPatrol": {"PatrolBetweenPoints": [{"ref": "Post"}]})" +
         (overrides.empty() ? "" : ", " + overrides) + "}}");
    Level_Info::myScript->Enemies_in_Wave.push_back(eng().find("Soldier"));
  }

  EnemyStatus& status() { return *eng().find("Soldier")->get_component<EnemyStatus>(); }
  EnemyShooting& shooting() { return *eng().find("Soldier")->get_component<EnemyShooting>(); }
  EnemyPatrol& patrol() { return *eng().find("Soldier")->get_component<EnemyPatrol>(); }
};

}  // namespace kx::testing
