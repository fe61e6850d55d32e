// The enemy soldier's state model: what a hit does to the state and health, which death a
// killing hit chooses from the state the hurt step leaves, and the kill and head-shot
// counted once each, whatever hits follow.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "game/mission/WeaponManger.h"
#include "tests/game/thirdperson_ai/soldier_fixture.h"

namespace kx::testing {
namespace {

using St = EnemyStatus::EnemyState;

TEST_F(SoldierTest, AHitTakesHealthAndAKillingHitChoosesTheDeathFromTheStateAfterTheHurtStep) {
  struct Case {
    St before;
    float health, amount;
    int value_from;
    St after;
    float left;
    int kills, head_shots;
  };
  const Case cases[] = {
      // Hits that leave health: the hurt step alone.
      {St::StandandFire, 100, 30, 0, St::Hurt, 70, 0, 0},
      {St::IdleWalk, 100, 30, 1, St::Hurt, 70, 0, 0},
      {St::CrouchFire, 100, 30, 0, St::CrouchHit, 70, 0, 0},
      {St::StandReload, 100, 30, 0, St::StandReload, 70, 0, 0},
      {St::CrouchReload, 100, 30, 0, St::CrouchReload, 70, 0, 0},
      {St::G_Throw, 100, 30, 0, St::G_Throw, 70, 0, 0},
      {St::Crouch, 100, 30, 0, St::Hurt, 70, 0, 0},
      // Killing hits: crouched deaths follow CrouchFire (through CrouchHit) and CrouchReload,
      // not Crouch (which the hurt step turns into Hurt) nor StandReload.
      {St::CrouchFire, 20, 30, 0, St::CrouchDeath, -10, 1, 0},
      {St::Crouch, 20, 30, 0, St::NormalDeath, -10, 1, 0},
      {St::CrouchReload, 20, 30, 0, St::CrouchDeath, -10, 1, 0},
      {St::StandReload, 20, 30, 0, St::NormalDeath, -10, 1, 0},
      {St::RunandFire, 20, 20, 0, St::NormalDeath, 0, 1, 0},
      {St::CrouchFire, 20, 30, 1, St::CrouchHeadshot, -10, 1, 1},
      {St::CrouchHit, 20, 30, 1, St::CrouchHeadshot, -10, 1, 1},
      {St::StandandFire, 20, 30, 1, St::HeadshotDeath, -10, 1, 1},
      {St::IdleWalk, 20, 30, 2, St::NormalDeath, -10, 1, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    load_soldier();
    frames(1);
    status().CurrentEnemyState = c.before;
    status().currentHealth = c.health;
    status().ApplyDamage(c.amount, c.value_from);
    const std::string what = std::string(EnemyStatus::state_name(static_cast<int>(c.before))) + " hit by " +
                             std::to_string(c.amount) + " from " + std::to_string(c.value_from);
    EXPECT_EQ(status().CurrentEnemyState, c.after) << what;
    EXPECT_FLOAT_EQ(status().currentHealth, c.left) << what;
    EXPECT_EQ(gm().TotalKills, c.kills) << what;
    EXPECT_EQ(gm().HeadShotCount, c.head_shots) << what;
    EXPECT_EQ(Level_Info::myScript->Enemies_in_Wave.size(), c.kills ? 0u : 1u) << what;
  }
}

TEST_F(SoldierTest, HitsOnTheDeadRunTheDeathAgainButCountTheKillAndTheHeadShotOnlyOnce) {
  load_soldier();
  frames(1);
  status().currentHealth = 20;
  status().ApplyDamage(30, 0);
  EXPECT_EQ(status().CurrentEnemyState, St::NormalDeath);
  EXPECT_EQ(Tween::count(eng().find("Soldier")), 1);
  // Set to 0 and dead again: a second fade, the kill not counted again.
  status().ApplyDamage(5, 0);
  EXPECT_FLOAT_EQ(status().currentHealth, 0);
  EXPECT_EQ(Tween::count(eng().find("Soldier")), 2);
  EXPECT_EQ(gm().TotalKills, 1);
  // A plain kill followed by a head-shot: the head-shot counts, once.
  status().ApplyDamage(5, 1);
  EXPECT_EQ(status().CurrentEnemyState, St::HeadshotDeath);
  status().ApplyDamage(5, 1);
  EXPECT_EQ(gm().HeadShotCount, 1);
  EXPECT_EQ(gm().TotalKills, 1);
}

TEST_F(SoldierTest, ThePlayersGunfireReachesTheSoldierThroughItsBodyAndHeadZones) {
  // The zones carry no component of their own: the gun finds EnemyStatus above them, and
  // the head zone makes the killing shot a head-shot.
  struct Case {
    const char* zone;
    St death;
    int head_shots;
  };
  for (Case c :
       {Case{"Body/Hips/BodyZone", St::NormalDeath, 0}, Case{"Body/Hips/LegsZone", St::NormalDeath, 0},
        Case{"Body/Hips/HeadZone", St::HeadshotDeath, 1}}) {
    TearDown();
    SetUp();
    load_soldier("Rifleman", R"(":EnemyShooting": {"Sight_Distance": 0})");
    eng().find("Player")->add_component<WeaponManger>();
    frames(1);
    Transform* zone = eng().find("Soldier")->transform().find(c.zone);
    ASSERT_NE(zone, nullptr) << c.zone;
    Object* eye = eng().create_object("Eye");
    eye->transform().set_position({0, zone->position().y, -10});
    eye->transform().look_at(zone->position());
    auto* gun = eng().find("Player")->get_component<WeaponManger>();
    gun->Camerobj = eye;
    gun->Applydamagevalue = 30;
    status().currentHealth = 20;
    gun->Firenow();
    EXPECT_EQ(status().CurrentEnemyState, c.death) << c.zone;
    EXPECT_EQ(gm().HeadShotCount, c.head_shots) << c.zone;
    EXPECT_EQ(gm().TotalKills, 1) << c.zone;
  }
}

}  // namespace
}  // namespace kx::testing
