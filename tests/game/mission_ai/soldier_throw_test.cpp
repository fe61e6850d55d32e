// A soldier's grenade throw (AIbehaviour.Restorepreviousstate, called at the release point
// of the throw animation): the grenade leaves the hand turned toward the player and pitched
// 45 degrees up from that line, with the speed that the time of a fall over the height and
// distance gives, so that on level ground it comes down at the player.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/scalar.h"
#include "engine/physics/physics.h"
#include "engine/physics/queries.h"
#include "game/mission/Playercontrol.h"
#include "game/mission_ai/AIbehaviour.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class SoldierThrow : public EngineTest {};

TEST_F(SoldierThrow, TheGrenadeLeavesPitched45DegreesAboveTheLineToThePlayer) {
  struct Case {
    float distance;  // along +Z, from the hand to the player
    float height;    // of the player above the hand
  };
  for (Case c : {Case{10, 0}, Case{24, 0}, Case{12, 3}, Case{15, -1.5f}}) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + ", height " + std::to_string(c.height));
    TearDown();
    SetUp();
    auto* soldier = Object::create("Soldier")->add_component<AIbehaviour>();
    soldier->grenade_template = "Enemygrenade";
    soldier->Granadepos = Object::create("Hand", &soldier->transform());
    soldier->Granadepos->transform().set_local_position({0, 1.5f, 0});
    Object* player = Object::create("Player");
    player->transform().set_position({0, 1.5f + c.height, c.distance});
    player->add_component<Playercontrol>();
    frames(1);
    ASSERT_EQ(soldier->Playerobj.get(), player);

    soldier->Restorepreviousstate();
    Object* g = eng().find("Enemygrenade");
    ASSERT_NE(g, nullptr);
    // Turned to the player, then 45 degrees up about its own sideways axis.
    float line = std::atan2(c.height, c.distance) * kRad2Deg;
    Vec3 e = g->transform().euler_angles();
    EXPECT_NEAR(delta_angle(e.x, -(line + 45)), 0, 0.05f);
    EXPECT_NEAR(delta_angle(e.y, 0), 0, 0.05f);

    // The push along its forward: d / t x 1.414 with t the fall time over height - distance.
    auto* rb = g->get_component<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    float gravity = -physics::gravity().y;
    float t = std::sqrt(std::fabs((c.height - c.distance) / (0.5f * gravity)));
    float speed = c.distance / t * 1.414f;
    Vec3 v = rb->velocity();
    EXPECT_NEAR(v.length(), speed, 0.01f * speed);
    EXPECT_NEAR(std::atan2(v.y, v.z) * kRad2Deg, line + 45, 0.1f);
    EXPECT_NEAR(v.x, 0, 1e-3f);
    if (c.height == 0) {
      // On level ground a 45-degree throw of that speed covers the distance: v^2 / g.
      EXPECT_NEAR(v.length() * v.length() / gravity, c.distance, 0.01f * c.distance);
    }
  }
}

}  // namespace
}  // namespace kx::testing
