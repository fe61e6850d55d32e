// The bomber's bomb at its contact: the player's damage by distance from the blast, a
// soldier and a barrel in range, and a bomb that goes off once.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collision.h"
#include "game/aircraft/DisableAirCraftBomb.h"
#include "game/explosives/BarrelManager.h"
#include "game/thirdperson_ai/EnemyStatus.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

class BombTest : public LevelTest {
 protected:
  // The player's reference point at (0, 0, -player_at) and a bomb of radius 5 at the origin.
  DisableAirCraftBomb& load_yard(float player_at, const std::string& more = "") {
    load(controller(1) + R"(,
      {"name": "Player", "tag": "Player", "position": [0, 0, )" +
         std::to_string(-player_at) + R"(], "children": [
        {"name": "Body", "tag": "Player", "layer": "Guns",
         "components": [{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]}]},
      {"name": "Bomb", "components": [{"type": "SphereCollider", "radius": 0.3},
        {"type": "DisableAirCraftBomb", "BombExp_Radius": 5, "BombExp_Effect": 600, "Bomb_ExpLift": 1}]})" +
         more);
    frames(1);
    return *eng().find("Bomb")->get_component<DisableAirCraftBomb>();
  }
  int health() { return PlayerManager::myScript->PlayerHealth; }
};

TEST_F(BombTest, ThePlayerLosesTenPerUnitInsideTheRadius) {
  struct Case {
    float distance;
    int lost;
  } cases[] = {
      {5.0f, 0},   // exactly at the radius (a collider reaches in): nothing
      {3.0f, 20},  // 2 units closer
      {0.5f, 45},
      {4.95f, 0},  // 0.5 points, cut toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    DisableAirCraftBomb& bomb = load_yard(c.distance);
    bomb.on_collision_enter(Collision{});
    EXPECT_EQ(health(), 100 - c.lost);
    EXPECT_NEAR(bomb.DistanceFromPlayer, c.distance, 1e-4);
    EXPECT_EQ(bomb.object().tag(), "None");
    EXPECT_TRUE(bomb.object().destroying());
  }
}

TEST_F(BombTest, ItGoesOffOnceAndReachesSoldiersAndBarrels) {
  DisableAirCraftBomb& bomb = load_yard(3, R"(,
      {"name": "Enemy", "tag": "Enemy", "position": [2, 0, 0], "components": [{"type": "EnemyStatus"}],
       "children": [{"name": "Zone", "tag": "Enemy", "components": [{"type": "SphereCollider", "radius": 0.2}]}]},
      {"name": "Barrel", "tag": "Barrel_Exp", "position": [0, 0, 4],
       "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 1},
                      {"type": "BarrelManager", "BarrelExp_Radius": 1}]})");
  bomb.on_collision_enter(Collision{});
  bomb.on_collision_enter(Collision{});
  EXPECT_EQ(health(), 80);
  const float left = eng().find("Enemy")->get_component<EnemyStatus>()->currentHealth;
  EXPECT_TRUE(left == 70 || left == 50) << left;
  EXPECT_TRUE(eng().find("Barrel")->get_component<BarrelManager>()->Is_Exploded);
}

}  // namespace
}  // namespace kx::testing
