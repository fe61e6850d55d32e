// A soldier in a firing state turns to face the player every frame: after the player moves,
// after something else turns the soldier, and when nothing has moved at all.
#include <gtest/gtest.h>

#include "tests/game/thirdperson_ai/soldier_fixture.h"

namespace kx::testing {
namespace {

using St = EnemyStatus::EnemyState;

TEST_F(SoldierTest, ASoldierFiringFacesThePlayerWhateverMovedSinceItLastTurned) {
  struct Case {
    const char* what;
    Vec3 player_step;
    float soldier_turn;  // degrees about the vertical, given by something else
  };
  for (const Case c :
       {Case{"the player steps aside", {6, 0, 0}, 0}, Case{"the soldier is turned away", {}, 90},
        Case{"both", {-4, 0, 2}, -60}, Case{"nothing moved", {}, 0}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    load_soldier();
    frames(1);
    Transform& soldier = eng().find("Soldier")->transform();
    Transform& player = eng().find("Player")->transform();
    auto facing = [&] {
      Vec3 to = player.position() - soldier.position();
      to.y = 0;
      return dot(soldier.forward(), to.normalized());
    };
    player.set_position(player.position() + Vec3{3, 0, 0});
    status().CurrentEnemyState = St::StandandFire;
    frames(2);
    ASSERT_EQ(status().CurrentEnemyState, St::StandandFire);
    ASSERT_GT(facing(), 0.9999f) << "turned toward the player";

    player.set_position(player.position() + c.player_step);
    soldier.rotate({0, c.soldier_turn, 0});
    frames(1);
    EXPECT_EQ(status().CurrentEnemyState, St::StandandFire);
    EXPECT_GT(facing(), 0.9999f);
  }
}

}  // namespace
}  // namespace kx::testing
