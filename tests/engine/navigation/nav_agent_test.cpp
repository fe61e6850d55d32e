// Agents: paths, arrival, halting, disabling, warping, turning, on game time.
#include "engine/core/clock.h"
#include "engine/math/scalar.h"
#include "tests/engine/navigation/nav_fixture.h"

namespace kx::testing {
namespace {

// A 20 x 20 floor with a wall across the middle, open at both ends (|z| > 6).
class WallLevel : public NavTest {
 protected:
  // The wall must stand before build(), which makes the mesh from what is there. It spans 0.5 to
  // each side in x and 6 in z, on a floor that reaches 10, which leaves a gap 4 wide at either
  // end.
  void SetUp() override {
    NavTest::SetUp();
    floor(0, 0, 20, 20);
    obstacle({0, 1, 0}, {1, 2, 12});
    build();
  }
};

TEST_F(WallLevel, PathGoesAroundTheWall) {
  NavMeshAgent* a = agent({-5, 0, 0});
  ASSERT_TRUE(a->set_destination({5, 0, 0}));
  // With a mesh built, the path is planned inside set_destination(), so it can be read without
  // running a frame.
  EXPECT_TRUE(a->has_path());
  EXPECT_FALSE(a->path_pending());
  const float first = a->remaining_distance();
  EXPECT_GT(first, 10.0f + 2.0f);  // the straight line is 10; the way round is much longer
  // A straight path needs no more than its two ends, so a third corner means that it bends.
  EXPECT_GE(a->path_corners().size(), 3u);

  float last = first;
  bool through_wall = false;
  // Clearance from the wall is the agent radius, less what outline simplification rounds
  // off at corners (up to 1.3 voxels).
  auto clearance = [](Vec3 p) {
    // Distance from the wall seen from above: how far p lies beyond the wall's half sizes, 0.5 and
    // 6, taken as 0 on an axis where it is within them. For x = 0.8 and z = 6.4 that is the length
    // of (0.3, 0.4), 0.5. Inside the wall it is 0.
    return Vec2(std::max(std::fabs(p.x) - 0.5f, 0.0f), std::max(std::fabs(p.z) - 6.0f, 0.0f)).length();
  };
  // Gives up after 20 seconds of game time, so an agent that gets stuck fails the assertion below
  // instead of looping forever.
  for (int i = 0; i < 60 * 20 && !a->arrived(); ++i) {
    frames(1);
    Vec3 p = a->transform().position();
    if (clearance(p) < 0.5f - 0.25f) through_wall = true;
    // The distance left is measured along the path, so it may not grow even while the agent walks
    // away from the straight line to its goal. The small margin is for rounding.
    EXPECT_LE(a->remaining_distance(), last + 1e-4f);
    last = a->remaining_distance();
  }
  EXPECT_FALSE(through_wall);
  ASSERT_TRUE(a->arrived());
  EXPECT_LT(flat_distance(a->transform().position(), {5, 0, 0}), 1e-3f);
}

struct ArrivalCase {
  float stopping;
  bool braking;
};

// Runs the same walk for each pair of stopping distance and braking listed below.
class Arrival : public NavTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, RemainingDistanceIsExactlyZeroOnArrival) {
  floor(0, 0, 30, 30);
  build();
  NavMeshAgent* a = agent({-8, 0, 0});
  a->stopping_distance = GetParam().stopping;
  a->auto_braking = GetParam().braking;
  ASSERT_TRUE(a->set_destination({8, 0, 0}));
  bool seen_near = false;  // a frame at a node with 0 < remaining <= 0.2 + stopping distance
  for (int i = 0; i < 60 * 20 && !a->arrived(); ++i) {
    frames(1);
    float r = a->remaining_distance();
    // Needs at least one frame that ends close to the goal but not yet there, so the distance must
    // run down and not jump to 0 from afar.
    if (r > 0 && r <= a->stopping_distance + 0.2f) seen_near = true;
  }
  ASSERT_TRUE(a->arrived());
  EXPECT_TRUE(seen_near);
  // Compared exactly, with no tolerance. With a stopping distance of 1.5 the agent stands 1.5 from
  // (8, 0, 0), yet the distance left still reads 0 and not 1.5.
  EXPECT_EQ(a->remaining_distance(), 0.0f);
  EXPECT_EQ(a->velocity(), Vec3::zero());
  // Arriving does not drop the path, so has_path() cannot be used to tell whether the agent is
  // still on its way.
  EXPECT_TRUE(a->has_path());
  EXPECT_NEAR(flat_distance(a->transform().position(), {8, 0, 0}), GetParam().stopping, 1e-3);
  // Staying put: still arrived, still exactly 0, not moving.
  Vec3 at = a->transform().position();
  frames(30);
  EXPECT_EQ(a->remaining_distance(), 0.0f);
  EXPECT_EQ(a->transform().position(), at);
}

INSTANTIATE_TEST_SUITE_P(StoppingAndBraking, Arrival,
                         ::testing::Values(ArrivalCase{0, true}, ArrivalCase{0, false},
                                           ArrivalCase{1.5f, true}, ArrivalCase{1.5f, false}));

TEST_F(NavTest, DestinationAtOwnPositionIsArrivalAtOnce) {
  floor(0, 0, 20, 20);
  build();
  NavMeshAgent* a = agent({1, 0, 1});
  ASSERT_TRUE(a->set_destination(a->transform().position()));
  // No frame has run, so arrival is settled within set_destination() itself.
  EXPECT_TRUE(a->arrived());
  EXPECT_EQ(a->remaining_distance(), 0.0f);
}

TEST_F(NavTest, SpeedAndAccelerationSetTheProgress) {
  floor(0, 0, 40, 40);
  build();
  NavMeshAgent* a = agent({-15, 0, 0});
  a->speed = 4;
  a->acceleration = 8;
  a->auto_braking = false;
  a->set_destination({15, 0, 0});
  seconds(2.0);
  // 0.5 s of build-up to full speed covers 1; then 1.5 s at 4 covers 6.
  EXPECT_NEAR(a->transform().position().x, -15 + 7.0f, 0.1f);
  // Without braking the agent is still at full speed here, as 23 units remain.
  EXPECT_NEAR(a->velocity().x, 4.0f, 1e-3);
  EXPECT_NEAR(a->remaining_distance(), 30 - 7.0f, 0.1f);
}

TEST_F(NavTest, AutoBrakingSlowsBeforeTheEnd) {
  floor(0, 0, 40, 40);
  build();
  // The two walk side by side, 10 apart in z, with the same speed and acceleration, so braking is
  // the one setting that differs.
  NavMeshAgent* braking = agent({-10, 0, -5}, "Braking");
  NavMeshAgent* coasting = agent({-10, 0, 5}, "Coasting");
  for (NavMeshAgent* a : {braking, coasting}) {
    a->speed = 6;
    a->acceleration = 8;
  }
  coasting->auto_braking = false;
  braking->set_destination({10, 0, -5});
  coasting->set_destination({10, 0, 5});
  float braking_speed_near_end = -1, coasting_speed_near_end = -1;
  for (int i = 0; i < 600 && !(braking->arrived() && coasting->arrived()); ++i) {
    frames(1);
    // Takes the speed on the first frame within 0.5 of the end; -1 means not taken yet. Arrival
    // itself is left out by the test for more than 0, since velocity is zero by then.
    if (braking->remaining_distance() > 0 && braking->remaining_distance() < 0.5f &&
        braking_speed_near_end < 0)
      braking_speed_near_end = braking->velocity().length();
    if (coasting->remaining_distance() > 0 && coasting->remaining_distance() < 0.5f &&
        coasting_speed_near_end < 0)
      coasting_speed_near_end = coasting->velocity().length();
  }
  EXPECT_LT(braking_speed_near_end, 3.0f);  // sqrt(2 * 8 * 0.5) = 2.8
  // The coasting agent still has its full speed this close to the end, and it arrives all the
  // same.
  EXPECT_NEAR(coasting_speed_near_end, 6.0f, 1e-3);
  EXPECT_TRUE(braking->arrived());
  EXPECT_TRUE(coasting->arrived());
}

TEST_F(WallLevel, HaltKeepsThePathAndReleaseMovesOn) {
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  seconds(1.0);
  a->is_stopped = true;
  // The halt gets one frame to take hold before the position is noted; from then on nothing may
  // change.
  frames(1);
  const Vec3 held = a->transform().position();
  const float remaining = a->remaining_distance();
  frames(60);
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_EQ(a->remaining_distance(), remaining);
  EXPECT_GT(remaining, 0);
  EXPECT_TRUE(a->has_path());
  EXPECT_EQ(a->velocity(), Vec3::zero());
  a->is_stopped = false;
  frames(1);
  EXPECT_NE(a->transform().position(), held);
  // No new destination is given: the path kept during the halt is taken up again.
  run_to_arrival(a);
  EXPECT_TRUE(a->arrived());
  EXPECT_LT(flat_distance(a->transform().position(), {5, 0, 0}), 1e-3f);
}

TEST_F(WallLevel, DisabledAgentNeitherMovesNorKeepsAPath) {
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  seconds(0.5);
  a->set_enabled(false);
  // Disabling clears path, distance and velocity at once, before any frame runs.
  EXPECT_FALSE(a->has_path());
  EXPECT_EQ(a->remaining_distance(), 0.0f);
  EXPECT_EQ(a->velocity(), Vec3::zero());
  EXPECT_FALSE(a->set_destination({5, 0, 5}));
  // A different destination from the call before, so the single log line counted next covers
  // refusals in general and not just a repeated request.
  EXPECT_FALSE(a->set_destination({5, 0, 6}));
  EXPECT_EQ(eng().log().count("set_destination on the disabled agent"), 1u);  // once, not per call

  // Placed by hand while disabled (above the floor, as a spawn point might be) ...
  a->transform().set_position({3, 1.2f, 7});
  frames(30);
  // A disabled agent must leave the transform alone, even off the mesh; otherwise the height of
  // 1.2 would be pulled down.
  EXPECT_EQ(a->transform().position(), Vec3(3, 1.2f, 7));
  // ... and enabled again: snapped onto the mesh, standing, then sent on.
  a->set_enabled(true);
  EXPECT_TRUE(a->is_on_nav_mesh());
  EXPECT_FALSE(a->has_path());
  EXPECT_NEAR(a->transform().position().y, 0, 0.1);
  // Snapping changes the height but keeps the place seen from above.
  EXPECT_LT(flat_distance(a->transform().position(), {3, 0, 7}), 1e-3f);
  ASSERT_TRUE(a->set_destination({-5, 0, 0}));
  run_to_arrival(a);
  EXPECT_LT(flat_distance(a->transform().position(), {-5, 0, 0}), 1e-3f);
}

TEST_F(WallLevel, InactiveObjectStopsItsAgentToo) {
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  frames(10);
  a->object().set_active(false);
  EXPECT_FALSE(a->has_path());
  a->object().set_active(true);
  EXPECT_TRUE(a->is_on_nav_mesh());
  // The old path does not come back with the object, so its owner has to send the agent again.
  EXPECT_FALSE(a->has_path());
}

TEST_F(WallLevel, DestinationOffTheMeshGoesToItsNearestPoint) {
  NavMeshAgent* a = agent({-5, 0, 0});
  ASSERT_TRUE(a->set_destination({5, 0, 30}));  // 20 beyond the floor's edge at z = 10
  // destination() gives back the point asked for, while path_end() is where the path really ends.
  // Here the two are about 20 apart.
  EXPECT_EQ(a->destination(), Vec3(5, 0, 30));
  EXPECT_NEAR(a->path_end().z, 9.5f, 0.2f);  // the edge less the radius (and a voxel)
  run_to_arrival(a);
  ASSERT_TRUE(a->arrived());
  EXPECT_EQ(a->remaining_distance(), 0.0f);
  EXPECT_LT(flat_distance(a->transform().position(), a->path_end()), 1e-3f);

  // Inside the wall: the nearest point beside it.
  ASSERT_TRUE(a->set_destination({0, 1, 0}));
  run_to_arrival(a);
  // Half the wall's width and the agent radius, 0.5 each, less 0.1 of slack: at least 0.9 from the
  // middle of the wall.
  EXPECT_GE(std::fabs(a->transform().position().x), 0.5f + 0.5f - 0.1f);
}

TEST_F(WallLevel, WarpPlacesWithoutPathing) {
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  frames(5);
  ASSERT_TRUE(a->warp({6, 0, -3}));  // the other side of the wall, at once
  EXPECT_LT(flat_distance(a->transform().position(), {6, 0, -3}), 1e-3f);
  EXPECT_FALSE(a->has_path());
  EXPECT_EQ(a->remaining_distance(), 0.0f);
  EXPECT_EQ(a->velocity(), Vec3::zero());
  // Further frames show that the old walk to (5, 0, 0) does not go on after the warp.
  frames(10);
  EXPECT_LT(flat_distance(a->transform().position(), {6, 0, -3}), 1e-3f);
  // There is no mesh near this point, so the warp fails. The distance of 6 below shows that the
  // agent was left at (6, 0, -3).
  EXPECT_FALSE(a->warp({200, 0, 200}));
  // Paths then start from the warped place: straight to a point on the same side.
  ASSERT_TRUE(a->set_destination({6, 0, 3}));
  EXPECT_NEAR(a->remaining_distance(), 6.0f, 1e-3);
}

TEST_F(WallLevel, MovedByHandCarriesOnFromThere) {
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  frames(5);
  a->transform().set_position({7, 0, 0});
  // The agent notices the new place on its next frame and measures from there: from x = 7 to x = 5
  // is 2, with 0.1 of slack.
  frames(1);
  EXPECT_LT(a->remaining_distance(), 2.1f);
  // Moved and sent in the same frame: the path starts where it was put.
  a->transform().set_position({7, 0, 4});
  ASSERT_TRUE(a->set_destination({5, 0, 0}));
  // From (7, 4) to (5, 0) in x and z is the root of 2 * 2 + 4 * 4, about 4.47. No frame ran in
  // between, so set_destination() must read the transform itself.
  EXPECT_NEAR(a->remaining_distance(), std::sqrt(4.0f + 16.0f), 1e-3);
  run_to_arrival(a);
  EXPECT_LT(flat_distance(a->transform().position(), {5, 0, 0}), 1e-3f);
}

TEST_F(NavTest, NothingMovesAtTimeScaleZero) {
  floor(0, 0, 20, 20);
  build();
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  frames(10);
  const Vec3 at = a->transform().position();
  set_time_scale(0);
  // Frames still run at time scale 0, but no game time passes in them.
  frames(60);
  EXPECT_EQ(a->transform().position(), at);
  set_time_scale(1);
  frames(1);
  EXPECT_NE(a->transform().position(), at);
}

TEST_F(NavTest, TurnsTowardsItsWayAtAngularSpeed) {
  floor(0, 0, 40, 40);
  build();
  NavMeshAgent* a = agent({0, 0, 0});
  a->angular_speed = 90;
  a->set_destination({15, 0, 0});  // +x: a quarter turn from facing +z
  frames(1);
  // One frame is 1/60 second, so at 90 degrees a second the agent turns 1.5 degrees.
  EXPECT_NEAR(angle_between(a->transform().forward(), Vec3::forward()), 90.0f / 60.0f, 0.05f);
  seconds(0.5);
  // Half a second adds 30 frames to the first, 31 in all, which makes 46.5 degrees.
  EXPECT_NEAR(angle_between(a->transform().forward(), Vec3::forward()), 90.0f * 31 / 60, 0.2f);
  seconds(1.0);
  // At this rate 91 frames would make 136.5 degrees, so the turn has to stop once the agent faces
  // its way at 90.
  EXPECT_LT(angle_between(a->transform().forward(), Vec3::right()), 0.1f);
}

TEST_F(NavTest, SameDestinationEveryFrameKeepsMoving) {
  floor(0, 0, 20, 20);
  build();
  NavMeshAgent* a = agent({-5, 0, 0});
  for (int i = 0; i < 600 && !a->arrived(); ++i) {
    // Sent again on each frame, the agent must not lose its speed or start over, or it would never
    // get there within the 600 frames.
    a->set_destination({5, 0, 0});
    frames(1);
  }
  EXPECT_TRUE(a->arrived());
  EXPECT_LT(flat_distance(a->transform().position(), {5, 0, 0}), 1e-3f);
}

TEST_F(NavTest, DestinationSetBeforeTheBuildIsPlannedAfterIt) {
  floor(0, 0, 20, 20);
  NavMeshAgent* a = agent({-5, 0, 0});
  // True means that the destination was accepted, not that there is a path: without a mesh it
  // waits.
  EXPECT_TRUE(a->set_destination({5, 0, 0}));
  EXPECT_FALSE(a->has_path());
  build();
  // build() itself plans the waiting destination; no frame has run since.
  EXPECT_TRUE(a->has_path());
  EXPECT_NEAR(a->remaining_distance(), 10, 1e-3);
  run_to_arrival(a);
  EXPECT_TRUE(a->arrived());
}

TEST_F(NavTest, RebuildReplansAroundANewObstacle) {
  floor(0, 0, 20, 20);
  build();
  NavMeshAgent* a = agent({-5, 0, 0});
  a->set_destination({5, 0, 0});
  EXPECT_NEAR(a->remaining_distance(), 10, 1e-3);
  obstacle({0, 1, 0}, {1, 2, 12});
  build();
  // The agent has not moved and was not sent again, so the rebuild alone turned the straight 10
  // into the way round the wall.
  EXPECT_GT(a->remaining_distance(), 12);
}

TEST_F(NavTest, ManyAgentsRunTheSameWayTwice) {
  floor(0, 0, 40, 40);
  obstacle({0, 1, 0}, {1, 2, 20});
  build();
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 6; ++i) {
    // The agents start in a row and end in the reverse order, so their ways cross, and each has a
    // speed of its own, from 2 to 7.
    agents.push_back(agent({-10, 0, -5.0f + 2 * i}));
    agents.back()->speed = 2.0f + i;
    agents.back()->set_destination({10, 0, 5.0f - 2 * i});
  }
  auto run = [&] {
    std::vector<Vec3> out;
    frames(200);
    for (NavMeshAgent* a : agents) out.push_back(a->transform().position());
    return out;
  };
  std::vector<Vec3> first = run();
  for (int i = 0; i < 6; ++i) {
    // Puts back what the first run changed: place, path and velocity through warp(), the facing by
    // hand. The destinations are then set in the same order as before.
    agents[static_cast<size_t>(i)]->warp({-10, 0, -5.0f + 2 * i});
    agents[static_cast<size_t>(i)]->transform().set_rotation(Quat::identity());
    agents[static_cast<size_t>(i)]->set_destination({10, 0, 5.0f - 2 * i});
  }
  // Compared without a tolerance, so anything carried over from the first run, or any step that
  // depends on more than the starting state, would show.
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace kx::testing
