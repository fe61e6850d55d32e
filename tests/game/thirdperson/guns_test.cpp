// The scoped and mounted guns and the crouch points: the vulcan's spin-up, spin-down,
// overheating and cool-down; the sniper gun firing only once the scope view has been
// entered; a crouch point's tag and marker by the player's distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/camera.h"
#include "engine/scene/particles.h"
#include "game/mission/WeaponManger.h"
#include "game/thirdperson/CrouchPointsManager.h"
#include "game/thirdperson/PlayAreaManager.h"
#include "game/thirdperson/SniperManager.h"
#include "game/thirdperson/VulcanManager.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

class VulcanTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    load(controller(1) + R"(,
      {"name": "Eye"},
      {"name": "Vulcan", "components": [{"type": "VulcanManager", "Vulcan_Gun": {"ref": "Vulcan/Gun"},
         "Vulcan_GunDummy": {"ref": "Vulcan/Dummy"}, "Vulcan_Camera": {"ref": "Vulcan/Camera"},
         "HeatTime": 4, "CoolDownTime": 3}],
       "children": [
        {"name": "Gun", "active": false, "components": [{"type": "WeaponManger", "MagazineSize": 100000,
           "sendRate": 0.05, "Is_ReadyToFire": true, "Camerobj": {"ref": "Eye"}}]},
        {"name": "Dummy"},
        {"name": "Camera", "components": [{"type": "Camera", "enabled": false}]}]})");
    frames(1);
    gun().ActivateVulcan();
    frames(1);
  }
  VulcanManager& gun() { return *eng().find("Vulcan")->get_component<VulcanManager>(); }
  // Holds fire for n frames, the way the play area does while the fire control is held.
  void hold(int n) {
    for (int i = 0; i < n; ++i) {
      gun().VulcanFire();
      frames(1);
    }
  }
};

TEST_F(VulcanTest, MountingSwapsTheModelsAndTheCamera) {
  EXPECT_TRUE(gun().Is_VulcanActive);
  EXPECT_TRUE(eng().find_path("Vulcan/Gun")->active_self());
  EXPECT_FALSE(eng().find_path("Vulcan/Dummy")->active_self());
  EXPECT_TRUE(eng().find_path("Vulcan/Camera")->get_component<Camera>()->enabled());
  gun().DeactivateVulcan();
  EXPECT_FALSE(gun().Is_VulcanActive);
  EXPECT_TRUE(eng().find_path("Vulcan/Dummy")->active_self());
  EXPECT_FALSE(eng().find_path("Vulcan/Camera")->get_component<Camera>()->enabled());
}

TEST_F(VulcanTest, TwentyStepsOnlySpinTheTwentyFirstFiresAndTheSpinStopsAtFull) {
  gun().HeatTime = 100;
  hold(20);
  EXPECT_FLOAT_EQ(gun().ValueInc, -100);
  EXPECT_EQ(gun().Shots, 0);
  EXPECT_FALSE(gun().Is_VulcanFiring);
  hold(1);
  EXPECT_EQ(gun().Shots, 1);
  EXPECT_TRUE(gun().Is_VulcanFiring);
  hold(300);
  EXPECT_FLOAT_EQ(gun().ValueInc, -1200);
  EXPECT_EQ(gun().Shots, 301);
}

TEST_F(VulcanTest, ReleasingSpinsDownInStepsOfFifteenAndPressingAgainGoesOnFromTheSpinThen) {
  gun().HeatTime = 100;
  hold(240);
  ASSERT_FLOAT_EQ(gun().ValueInc, -1200);
  gun().GunDownRotate();
  seconds(1.0);
  const float midway = gun().ValueInc;
  EXPECT_GT(midway, -1200);
  EXPECT_LT(midway, 0);
  EXPECT_FLOAT_EQ(std::fmod(midway + 1200, 15.0f), 0) << "whole steps of 15";
  hold(1);
  EXPECT_FLOAT_EQ(gun().ValueInc, midway - 5) << "the spin-down stopped and the spin went on";
  seconds(0.5);
  EXPECT_FLOAT_EQ(gun().ValueInc, midway - 5) << "no spin-down runs while fire is held";
  // A step every 0.025 s: at 60 frames a second each is due two frames after the last, so
  // the 80 steps from full spin take 160 frames.
  gun().GunDownRotate();
  frames(160);
  EXPECT_FLOAT_EQ(gun().ValueInc, 0);
}

TEST_F(VulcanTest, AfterOverheatingHeldFireDoesNothingForTheCoolDownThenTheGunHasFifteenSecondsAgain) {
  hold(21);  // the first shot: the heat of 4 s starts counting
  auto overheated_at = [&] {
    for (int i = 0; i < 60 * 30 && gun().Is_VulcanCanFire; ++i) frames(1);
    return eng().clock().time;
  };
  const double start = eng().clock().time;
  double hot = overheated_at();
  EXPECT_NEAR(hot - start, 4, 0.05);
  const int shots = gun().Shots;
  hold(60 * 2);  // two seconds of held fire within the cool-down of 3
  EXPECT_EQ(gun().Shots, shots);
  EXPECT_FALSE(gun().Is_VulcanCanFire);
  seconds(1.05);
  EXPECT_TRUE(gun().Is_VulcanCanFire);
  EXPECT_GT(gun().HeatTime, VulcanManager::kHeatAfterCooling - 0.1f);
  hold(25);
  EXPECT_GT(gun().Shots, shots);
  // The heat counts whether or not fire is held: 15 s after the cool-down it overheats again.
  EXPECT_NEAR(overheated_at() - hot, 3 + 15, 0.05);
}

TEST_F(LevelTest, TheSniperGunFiresOnlyOnceTheScopeViewHasBeenEnteredAndKeepsFiringAfterLeavingIt) {
  load(controller(1) + R"(,
    {"name": "Eye"},
    {"name": "Controls", "components": [{"type": "PlayAreaManager"},
      {"type": "SniperManager", "SniperGun": {"ref": "Rifle"}}]},
    {"name": "Rifle", "components": [{"type": "WeaponManger", "MagazineSize": 100, "sendRate": 0.1,
       "BulletDelay": 0.2, "Is_ReadyToFire": true, "Camerobj": {"ref": "Eye"}}]})");
  frames(1);
  auto* area = PlayAreaManager::myScript.get();
  auto* sniper = SniperManager::myScript.get();
  auto* rifle = eng().find("Rifle")->get_component<WeaponManger>();
  struct Step {
    const char* what;
    bool toggle_scope;
    int shots;  // after holding fire for a second
  };
  for (Step s : {Step{"before the scope view", false, 0}, Step{"in the scope view", true, 1},
                 Step{"after leaving it", true, 1}}) {
    SCOPED_TRACE(s.what);
    if (s.toggle_scope) area->Btn_SniperCall();
    const int before = rifle->FiredBullets;
    area->FireCheck(true);
    seconds(1);
    area->FireCheck(false);
    EXPECT_EQ(rifle->FiredBullets > before, s.shots > 0);
    EXPECT_EQ(sniper->Is_SniperFire, s.shots > 0);
    seconds(0.5);
  }
  EXPECT_GE(sniper->Shots, 4) << "held fire repeats whenever the gun is ready again";
}

TEST_F(LevelTest, ACrouchPointIsUsableWithinItsRangeAndItsMarkerHidesWhenThePlayerStandsOnIt) {
  struct Case {
    float distance;
    const char* tag;
    float marker;
    const char* player_name;
  };
  for (Case c : {Case{0.5f, "CrouchPoint", 0, "Player"}, Case{3, "CrouchPoint", 0.15f, "Player"},
                 Case{10, "CrouchPoint", 0.15f, "Player"}, Case{12, "None", 0, "Player"},
                 Case{3, "CrouchPoint", 0.15f, "PlayerCollider"}, Case{12, "None", 0, "PlayerCollider"}}) {
    SCOPED_TRACE(std::to_string(c.distance) + " " + c.player_name);
    TearDown();
    SetUp();
    // With "PlayerCollider" the tagged object is the body of a root that stands apart: the root
    // is the player, and only its place counts.
    const bool collider = std::string(c.player_name) == "PlayerCollider";
    load(controller(1) + R"(,
      {"name": "Root", "position": [0, 0, )" +
         std::to_string(c.distance) + R"(], "children": [
        {"name": ")" +
         c.player_name + R"(", "tag": "Player", "position": )" + (collider ? "[0, 0, 50]" : "[0, 0, 0]") +
         R"(}]},
      {"name": "Point", "tag": "None", "components": [{"type": "CrouchPointsManager", "DistanceMax": 10}],
       "children": [{"name": "Marker", "active": false, "components": [{"type": "ParticleSystem"}]}]})");
    if (!collider) {
      // The tagged object is the root itself.
      Object* root = eng().find("Root");
      Object* player = eng().find_path(std::string("Root/") + c.player_name);
      player->set_tag("Untagged");
      root->set_tag("Player");
    }
    frames(2);
    EXPECT_EQ(eng().find("Point")->tag(), c.tag);
    EXPECT_FLOAT_EQ(eng().find_path("Point/Marker")->get_component<ParticleSystem>()->start_size, c.marker);
    EXPECT_NEAR(eng().find("Point")->get_component<CrouchPointsManager>()->DistanceIs, c.distance, 1e-4);
  }
}

}  // namespace
}  // namespace kx::testing
