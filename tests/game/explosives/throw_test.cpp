// The throws: the launch computed for a flight, where and when a copy lands, one throw at a
// time, the aim point kept when the camera's ray meets nothing, and flights of no length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/scene/particles.h"
#include "engine/store/store.h"
#include "game/explosives/FireBottleManager.h"
#include "game/explosives/GrenadeExposion.h"
#include "game/explosives/GrenadeManager.h"
#include "game/explosives/Throw.h"
#include "game/progress/MyGamePrefs.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

TEST(Ballistic, TheLaunchCoversTheDistanceInTheComputedTimeOrThereIsNoFlight) {
  struct Case {
    float distance, angle, gravity;
    float speed, time;  // time 0: no flight
  };
  for (Case c : {Case{20, 45, 9.8f, 14, 2.0203f}, Case{30, 45, 9.8f, 17.146f, 2.4744f},
                 Case{20, 30, 9.8f, 15.045f, 1.5349f}, Case{0, 45, 9.8f, 0, 0}, Case{20, 90, 9.8f, 0, 0},
                 Case{20, 0, 9.8f, 0, 0}, Case{20, 45, 0, 0, 0}, Case{-5, 45, 9.8f, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.distance) + " at " + std::to_string(c.angle));
    explosives::Ballistic b = explosives::ballistic(c.distance, c.angle, c.gravity);
    EXPECT_NEAR(b.time, c.time, 1e-3);
    if (!b.flies()) continue;
    EXPECT_NEAR(b.speed, c.speed, 1e-2);
    EXPECT_NEAR(b.vx * b.time, c.distance, 1e-3);                           // along the line
    EXPECT_NEAR(b.vy * b.time - c.gravity * b.time * b.time / 2, 0, 1e-3);  // back on the line
  }
}

class ThrowTest : public LevelTest {
 protected:
  // A thrower's hand at (0, 1, 0) and a grenade manager with `range`, aimed at `target`;
  // no camera, so the aim point is the scene's.
  void load_thrower(float range, const std::string& target, const std::string& more = "") {
    load(controller(1) + R"(,
      {"name": "Hand", "position": [0, 1, 0]},
      {"name": "Throws", "components": [
        {"type": "GrenadeManager", "GrenadeObj": "ThrownGrenade", "GrenadePos": {"ref": "Hand"},
         "GrenadeParent": {"ref": "Hand"}, "RangeValue": )" +
         std::to_string(range) + R"(, "Target": )" + target + R"(},
        {"type": "FireBottleManager", "FireBottleObj": "ThrownFireBottle", "FireBottlePos": {"ref": "Hand"},
         "FireBottleParent": {"ref": "Hand"}, "RangeValue": 30, "Target": [0, 1, 10]}]})" +
         more);
    frames(1);
  }
  GrenadeManager& grenades() { return *GrenadeManager::myScript; }
  // Throws and follows the copy until it blows up: where, and how long after the release.
  struct Landing {
    Vec3 at;
    double flight = -1;
  };
  Landing throw_one() {
    grenades().GrenadeActivate();
    Handle<Object> copy = grenades().CloneGrenadeObj;
    seconds(GrenadeManager::kReleaseSeconds);
    while (copy && grenades().CloneGrenadeObj.get() == copy.get() && copy->get_component<GrenadeExposion>() &&
           !copy->get_component<GrenadeExposion>()->Is_Exploded && grenades().myTransform.get() != copy.get())
      frames(1);
    const double released = eng().clock().time;
    Landing out;
    for (int i = 0; i < 600 && copy && !copy->get_component<GrenadeExposion>()->Is_Exploded; ++i) frames(1);
    if (copy) {
      out.at = copy->transform().position();
      out.flight = eng().clock().time - released;
    }
    return out;
  }
};

TEST_F(ThrowTest, TheCopyLandsAtTheAimPointOrAtTheRangeAlongTheLineInTheComputedTime) {
  struct Case {
    float range;
    const char* target;
    Vec3 lands;
    double flight;  // seconds from the release, one frame of waiting included
  };
  for (Case c : {Case{30, "[0, 1, 20]", {0, 1, 20}, 2.02 + 1.0 / 60},
                 Case{30, "[0, 1, 60]", {0, 1, 30}, 2.474 + 1.0 / 60},
                 Case{30, "[12, 1, 16]", {12, 1, 16}, 2.02 + 1.0 / 60},
                 Case{10, "[0, 11, 0]", {0, 11, 0}, 1.428 + 1.0 / 60}}) {
    SCOPED_TRACE(c.target);
    TearDown();
    SetUp();
    prefs().set_int(MyGamePrefs::TotalGrenades, 1);
    load_thrower(c.range, c.target);
    Landing l = throw_one();
    EXPECT_NEAR(l.at.x, c.lands.x, 0.15);
    EXPECT_NEAR(l.at.y, c.lands.y, 0.15);
    EXPECT_NEAR(l.at.z, c.lands.z, 0.15);
    EXPECT_NEAR(l.flight, c.flight, 1.5 / 60);
    EXPECT_TRUE(grenades().Is_GrenadeReady);
    EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalGrenades), 0);
  }
}

TEST_F(ThrowTest, EachThrowTakesOneFromTheStoreAndNoneIsThrownWhenTheStoreIsEmpty) {
  prefs().set_int(MyGamePrefs::TotalGrenades, 2);
  load_thrower(30, "[0, 1, 5]");
  struct Step {
    int left, thrown;
  };
  for (Step s : {Step{1, 1}, Step{0, 2}, Step{0, 2}}) {
    grenades().GrenadeActivate();
    EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalGrenades), s.left);
    EXPECT_EQ(grenades().Throws, s.thrown);
    seconds(3);
    EXPECT_TRUE(grenades().Is_GrenadeReady);
  }
  EXPECT_EQ(grenades().Throws, 2);
}

TEST_F(ThrowTest, AStoreThatNeverHeldACountStartsWithTheManagersOwn) {
  load_thrower(30, "[0, 1, 5]");
  EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalGrenades), GrenadeManager::kStartingCount);
  EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalFireBottles), FireBottleManager::kStartingCount);
}

TEST_F(ThrowTest, AFlightOfNoLengthBlowsUpWhereTheCopyIsAndTheManagerIsReadyAgain) {
  prefs().set_int(MyGamePrefs::TotalGrenades, 3);
  // The aim point is the hand itself: the flight would take 0 / 0 seconds.
  load_thrower(30, "[0, 1, 0]");
  Landing l = throw_one();
  EXPECT_NEAR(l.at.z, 0, 1e-3);
  EXPECT_LE(l.flight, 2.0 / 60);
  EXPECT_TRUE(grenades().Is_GrenadeReady);
  // A range of 0 is the same.
  grenades().RangeValue = 0;
  grenades().Target = {0, 1, 20};
  l = throw_one();
  EXPECT_NEAR(l.at.z, 0, 1e-3);
  EXPECT_TRUE(grenades().Is_GrenadeReady);
}

TEST_F(ThrowTest, TheCameraRayAimsTheThrowAndWhenItMeetsNothingThePreviousAimPointIsKept) {
  prefs().set_int(MyGamePrefs::TotalGrenades, 3);
  // A wall 15 ahead of a camera at the hand's height; the player's own body (layer "Guns")
  // right in front of the camera is looked through.
  load_thrower(30, "[0, 1, 20]", R"(,
    {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -2], "components": [{"type": "Camera"}]},
    {"name": "Self", "layer": "Guns", "position": [0, 1, -1], "components": [{"type": "SphereCollider"}]},
    {"name": "Wall", "position": [0, 1, 15.5], "scale": [10, 10, 1], "components": [{"type": "BoxCollider"}]})");
  Landing l = throw_one();
  EXPECT_NEAR(l.at.z, 15, 0.15);
  EXPECT_NEAR(grenades().Target.z, 15, 1e-3);
  // The camera turned to the sky: the ray meets nothing and the last aim point is used.
  eng().find("Cam")->transform().set_euler_angles({-60, 0, 0});
  l = throw_one();
  EXPECT_NEAR(l.at.z, 15, 0.15);
}

TEST_F(ThrowTest, OneThrowIsInFlightAtATime) {
  prefs().set_int(MyGamePrefs::TotalGrenades, 3);
  load(controller(1) + R"(,
      {"name": "Hand", "position": [0, 1, 0]},
      {"name": "Throws", "components": [
        {"type": "PlayAreaManager"},
        {"type": "GrenadeManager", "GrenadeObj": "ThrownGrenade", "GrenadeParent": {"ref": "Hand"},
         "RangeValue": 30, "Target": [0, 1, 20]}]},
      {"name": "Player", "tag": "Player", "components": [{"type": "TPS_Controls"}]})");
  frames(1);
  for (int press = 0; press < 5; ++press) {
    eng().find("Throws")->send_message("Btn_GrenadeCall", true);
    seconds(0.5);
  }
  EXPECT_EQ(grenades().Throws, 1);
  EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalGrenades), 2);
  seconds(1.5);
  EXPECT_TRUE(grenades().Is_GrenadeReady);
  eng().find("Throws")->send_message("Btn_GrenadeCall", true);
  EXPECT_EQ(grenades().Throws, 2);
}

TEST_F(ThrowTest, AFireBottleFliesTheSameWayTakesOneBottleAndBurnsForTenSeconds) {
  prefs().set_int(MyGamePrefs::TotalFireBottles, 2);
  load_thrower(30, "[0, 1, 20]");
  FireBottleManager& bottles = *FireBottleManager::myScript;
  bottles.FireBottleActivate();
  EXPECT_FALSE(bottles.Is_FireBottleReady);
  EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalFireBottles), 1);
  EXPECT_TRUE(grenades().Is_GrenadeReady) << "the grenade's throw is its own";
  Handle<Object> copy = bottles.CloneFireBottleObj;
  seconds(0.6 + 1.42 + 0.1);  // in the hand, then the flight of 10 at 45 degrees
  EXPECT_TRUE(bottles.Is_FireBottleReady);
  ASSERT_TRUE(copy);
  EXPECT_NEAR(copy->transform().position().z, 10, 0.15);
  EXPECT_EQ(eng().find_components<ParticleSystem>().size(), 1u) << "the fire";
  seconds(9.8);
  EXPECT_EQ(eng().find_components<ParticleSystem>().size(), 1u);
  seconds(0.3);
  EXPECT_EQ(eng().find_components<ParticleSystem>().size(), 0u);
}

}  // namespace
}  // namespace kx::testing
