// The blast family: each member's damage to the player and to an enemy by distance, with
// its exceptions; vehicles hit through the tank rule; chains that end; blasts that find
// nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/queries.h"
#include "engine/scene/particles.h"
#include "game/explosives/BarrelManager.h"
#include "game/explosives/Blast.h"
#include "game/explosives/Enemy_GranadeExplosion.h"
#include "game/explosives/FireBottleExposion.h"
#include "game/explosives/GrenadeExposion.h"
#include "game/explosives/LandMineManager.h"
#include "game/thirdperson_ai/EnemyStatus.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

// The tank's damage entry as the blasts reach it, until the vehicles come: the tank's own
// health and ApplyDamage(int).
class PanzerManager : public Component {
 public:
  float Panzer_Health = 100;
  void ApplyDamage(int v) { Panzer_Health -= static_cast<float>(v); }
};
KX_COMPONENT(PanzerManager) {
  t.field("Panzer_Health", &PanzerManager::Panzer_Health);
  t.op("ApplyDamage", &PanzerManager::ApplyDamage);
}

class BlastTest : public LevelTest {
 protected:
  // The player standing at (0, 0, -player_at), an enemy of 100 health whose one blast
  // collider stands at (enemy_at, 0, 0), and `more` (JSON objects) around a blast at the origin.
  void load_yard(float player_at, float enemy_at, const std::string& more = "") {
    load(controller(1) + R"(,
      {"name": "Player", "tag": "Player", "position": [0, 0, )" +
         std::to_string(-player_at) + R"(], "children": [
        {"name": "Body", "tag": "Player", "layer": "Guns",
         "components": [{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]}]},
      {"name": "Enemy", "tag": "Enemy", "position": [)" +
         std::to_string(enemy_at) + R"(, 0, 0], "components": [{"type": "EnemyStatus"}], "children": [
        {"name": "Zone", "tag": "Enemy", "components": [{"type": "SphereCollider", "radius": 0.2}]}]})" +
         more);
    frames(1);
  }
  int health() { return PlayerManager::myScript->PlayerHealth; }
  float enemy_health() { return eng().find("Enemy")->get_component<EnemyStatus>()->currentHealth; }
};

TEST_F(BlastTest, EachMemberDamagesThePlayerAndTheEnemiesByItsOwnRules) {
  struct Case {
    const char* member;  // the component making the blast, on an object at the origin
    float radius;
    float player_at, enemy_at;
    int draw;  // which of the enemy pair the draw picks
    int player_damage;
    float enemy_damage;
  };
  const Case cases[] = {
      {"GrenadeExposion", 5, 2, 2, 0, 30, 80},
      {"GrenadeExposion", 5, 4.95f, 2, 1, 0, 100},    // 0.5 truncated
      {"GrenadeExposion", 5, 6, 6, 1, 0, 0},          // both out of reach
      {"FireBottleExposion", 5, 2, 2, 0, 0, 100},     // never the player; always 100
      {"Enemy_GranadeExplosion", 5, 2, 2, 0, 30, 0},  // never an enemy
      {"BarrelManager", 5, 2, 2, 0, 30, 30},
      {"BarrelManager", 5, 1, 3, 1, 40, 50},
      {"LandMineManager", 4, 2, 2, 0, 20, 30},
      {"LandMineManager", 4, 2, 3, 1, 20, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " player at " + std::to_string(c.player_at));
    TearDown();
    SetUp();
    const std::string r = std::to_string(c.radius);
    const std::map<std::string, std::string> radius_field = {{"GrenadeExposion", "GrenadeExp_Radius"},
                                                             {"FireBottleExposion", "FireBottleExp_Radius"},
                                                             {"Enemy_GranadeExplosion", "GrenadeExp_Radius"},
                                                             {"BarrelManager", "BarrelExp_Radius"},
                                                             {"LandMineManager", "LandMineExp_Radius"}};
    load_yard(c.player_at, c.enemy_at,
              R"(,
      {"name": "Blast", "components": [{"type": "Rigidbody", "isKinematic": true},
        {"type": ")" +
                  std::string(c.member) + R"(", ")" + radius_field.at(c.member) + R"(": )" + r + "}]}");
    eng().random().queue(c.draw);
    Object* blast = eng().find("Blast");
    blast->send_message("Explosion_Call", true);
    if (std::string(c.member) == "LandMineManager") {
      EXPECT_EQ(health(), 100) << "a mine blows up 0.5 s after being set off";
      seconds(0.5);
    }
    EXPECT_EQ(100 - health(), c.player_damage);
    EXPECT_FLOAT_EQ(100 - enemy_health(), c.enemy_damage);
  }
}

TEST_F(BlastTest, AGrenadeHitsATankTwiceOnItsOwnObjectOnceOnAChildAndNotWhenItIsDestroyed) {
  struct Case {
    const char* collider_on;  // "Tank" or "Tank/Turret"
    float health;
    float left;  // after hits of 20 (the first of the vehicle pair)
  };
  for (Case c : {Case{"Tank", 100, 60}, Case{"Tank/Turret", 100, 80}, Case{"Tank", 0, 0}}) {
    SCOPED_TRACE(c.collider_on);
    TearDown();
    SetUp();
    load_yard(20, 20, R"(,
      {"name": "Tank", "position": [2, 0, 0], "components": [{"type": "PanzerManager"}],
       "children": [{"name": "Turret", "position": [0, 1, 0]}]},
      {"name": "Grenade", "components": [{"type": "GrenadeExposion", "GrenadeExp_Radius": 5}]})");
    Object* with_collider = eng().find_path(c.collider_on);
    with_collider->set_tag("Panzer");
    with_collider->add_component<BoxCollider>();
    auto* tank = eng().find("Tank")->get_component<PanzerManager>();
    tank->Panzer_Health = c.health;
    frames(1);
    eng().random().queue(0);
    eng().random().queue(0);
    eng().find("Grenade")->get_component<GrenadeExposion>()->Explosion_Call();
    EXPECT_FLOAT_EQ(tank->Panzer_Health, c.left);
  }
}

TEST_F(BlastTest, BarrelsThatReachEachOtherBlowUpOnceEachAndTheChainEnds) {
  // Two barrels without rigid bodies (so neither is removed) within each other's radius, a
  // grenade beside them, and a mine within the second barrel's reach.
  load_yard(20, 20, R"(,
    {"name": "A", "tag": "Barrel_Exp", "position": [1, 0, 0],
     "components": [{"type": "BoxCollider"}, {"type": "BarrelManager", "BarrelExp_Radius": 4}]},
    {"name": "B", "tag": "Barrel_Exp", "position": [4, 0, 0],
     "components": [{"type": "BoxCollider"}, {"type": "BarrelManager", "BarrelExp_Radius": 4}]},
    {"name": "Mine", "tag": "LandMine_Exp", "position": [6.5, 0, 0],
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true},
                    {"type": "LandMineManager", "LandMineExp_Radius": 1}]},
    {"name": "Grenade", "components": [{"type": "GrenadeExposion", "GrenadeExp_Radius": 2}]})");
  BarrelManager* a = eng().find("A")->get_component<BarrelManager>();
  BarrelManager* b = eng().find("B")->get_component<BarrelManager>();
  Handle<LandMineManager> mine(eng().find("Mine")->get_component<LandMineManager>());
  eng().find("Grenade")->get_component<GrenadeExposion>()->Explosion_Call();
  for (BarrelManager* barrel : {a, b}) {
    EXPECT_TRUE(barrel->Is_Exploded) << barrel->object().name();
    EXPECT_EQ(barrel->object().tag(), "None") << barrel->object().name();
  }
  // B's blast pushed the mine's body, so B goes at the end of the frame; A pushed nothing.
  EXPECT_TRUE(b->object().destroying());
  EXPECT_FALSE(a->object().destroying());
  EXPECT_TRUE(mine->is_invoking("ExlosionActivate"));
  // A second call on a spent barrel sets off nothing again.
  a->Explosion_Call();
  seconds(0.45);
  ASSERT_TRUE(mine);
  EXPECT_FALSE(mine->Is_Exploded);
  seconds(0.1);
  EXPECT_FALSE(mine) << "the mine blew up, pushed its own body and was removed";
  EXPECT_TRUE(a->Is_Exploded);
  EXPECT_EQ(eng().find_components<ParticleSystem>().size(), 0u) << "these blasts name no effect";
}

TEST_F(BlastTest, ABlastWithNothingInRangeExaminesNothingAndHurtsNoOne) {
  load_yard(20, 20);
  EXPECT_EQ(Blast::run({.centre = {0, 50, 0},
                        .radius = 3,
                        .force = 100,
                        .rules = {Blast::Rule::Push, Blast::Rule::Player}}),
            0);
  EXPECT_EQ(Blast::run({.centre = {0, 0, 0}, .radius = 0, .rules = {Blast::Rule::Enemy}}), 0);
  EXPECT_EQ(health(), 100);
  EXPECT_FLOAT_EQ(enemy_health(), 100);
}

TEST(BlastPlayerDamage, IsTheRadiusLeftTimesTheFactorTruncatedAndNeverBelowZero) {
  struct Case {
    float radius, distance, factor;
    int damage;
  };
  for (Case c : {Case{5, 2, 10, 30}, Case{5, 4.95f, 10, 0}, Case{4, 2, 10, 20}, Case{5, 2, 20, 60},
                 Case{5, 7, 10, 0}, Case{5, 0, 10, 50}})
    EXPECT_EQ(Blast::player_damage(c.radius, c.distance, c.factor), c.damage)
        << c.radius << " " << c.distance << " " << c.factor;
}

}  // namespace
}  // namespace kx::testing
