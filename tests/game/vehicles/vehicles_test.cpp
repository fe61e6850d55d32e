// The tank's and the gun truck's parts one at a time: the track's frame rate, the shell's
// blast by distance, the truck bullet's direct hits, and a tank blown up by two blasts in one
// frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/minimap.h"
#include "engine/scene/renderer.h"
#include "game/explosives/BarrelManager.h"
#include "game/explosives/GrenadeExposion.h"
#include "game/explosives/LandMineManager.h"
#include "game/thirdperson_ai/EnemyStatus.h"
#include "game/vehicles/MoveTrackTest.h"
#include "game/vehicles/PanzerBullet.h"
#include "game/vehicles/PanzerManager.h"
#include "game/vehicles/VehicleAmmoBullet.h"
#include "game/vehicles/VehicleAmmoManager.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

// Loads a small yard from JSON around one vehicle part, lets it act, and checks the scene
// afterwards. Blasts are either called directly and read back at once, or a projectile, track or
// gun runs on its own for a set number of frames or seconds. The player and the wave list are
// reached through static pointers, so the tests that loop over a case table call TearDown() and
// SetUp() before loading each case; otherwise lost health and used-up objects would carry over
// into the next one.
class VehiclesTest : public LevelTest {
 protected:
  // The level state, the player standing at `player`, the ground, and `more` (JSON objects).
  void load_yard(const std::string& player, const std::string& more = "") {
    // `player` is pasted in as a JSON array, and `more` directly after the Player object, so a
    // non-empty `more` has to begin with a comma.
    load(controller(1) + R"(,
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [100, 1, 100], "components": [{"type": "BoxCollider"}]},
      {"name": "Player", "tag": "Player", "position": )" +
         player + R"(, "children": [
        {"name": "Body", "tag": "Player",
         "components": [{"type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.3, "height": 1.8}]}]})" +
         more);
    // This frame already runs the parts just loaded: a bullet has begun to fly and a track may
    // have stepped before the test gets hold of it.
    frames(1);
  }
  // Counts from a starting health of 100, so it holds only on a freshly loaded level.
  int damage_taken() { return 100 - PlayerManager::myScript->PlayerHealth; }
};

TEST_F(VehiclesTest, ATrackStepsOneFramePerFourCentimetresOfTravelAndNoSlowerThanAtOneKmh) {
  struct Case {
    float speed;
    int gear;
    int steps;  // texture changes in the first 60 frames (1 s)
    int index;  // the texture shown after them, of 3
    float speed_after;
  };
  // The counts fit a first step in the first frame and then one per interval rounded up to whole
  // frames. At 1 km/h, 0.144 s is 8.64 frames, so steps fall on frames 1, 10, 19 and so on to 55:
  // seven, and 7 mod 3 leaves texture 1. At 2 km/h they fall on frames 1, 6 and so on to 56:
  // twelve, back at texture 0.
  const Case cases[] = {
      {40, 1, 60, 0, 40},     // 0.0036 s a step: one each frame
      {40, 2, 60, 0, 40},     // the same, backward
      {2, 1, 12, 0, 2},       // 0.072 s: every fifth frame
      {1, 1, 7, 1, 1},        // 0.144 s: every ninth frame
      {0.5f, 1, 7, 1, 1},     // below 1 km/h runs as 1
      {0.5f, 0, 0, 0, 0.5f},  // stopped: nothing, not even the speed
      {40, 3, 0, 0, 40},      // no such gear
  };
  // 40 km/h is 11.11 m/s, and 0.04 m at that speed takes 0.0036 s.
  EXPECT_FLOAT_EQ(MoveTrackTest::frame_seconds(40), 0.0036f);
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + " gear " + std::to_string(c.gear));
    TearDown();
    SetUp();
    load_yard("[0, 0, 0]", R"(,
      {"name": "Track", "components": [{"type": "MeshRenderer"},
        {"type": "MoveTrackTest", "trackTexturs": ["t0", "t1", "t2"], "moveTick": 0, "speed": )" +
                               std::to_string(c.speed) + R"(, "GearStatus": )" + std::to_string(c.gear) +
                               "}]}");
    auto* track = eng().find("Track")->get_component<MoveTrackTest>();
    auto* look = eng().find("Track")->get_component<MeshRenderer>();
    // The frame run by load_yard() may have moved the index and the tick, so both are set again
    // here. With the tick at the present time, the first counted frame is already due for a step.
    track->currentTTIdx = 0;
    track->moveTick = static_cast<float>(game_time());
    int steps = 0, was = 0, back = 0;
    for (int i = 0; i < 60; ++i) {
      frames(1);
      if (track->currentTTIdx != was) {
        ++steps;
        // With three textures, two up is the same as one down: from 0, a backward step shows 2 and
        // a forward one shows 1. This works because the index moves at most one texture a frame,
        // even at 40 km/h, where several intervals fit into one frame.
        if (track->currentTTIdx == (was + 2) % 3) ++back;
        EXPECT_EQ(look->material().main_texture, "t" + std::to_string(track->currentTTIdx));
      }
      was = track->currentTTIdx;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(track->currentTTIdx, c.index);
    EXPECT_EQ(back, c.gear == 2 ? steps : 0);
    // The raise to 1 km/h is written back to the field, but only in a running gear: 0.5 becomes 1
    // in gear 1 and stays 0.5 in gear 0.
    EXPECT_FLOAT_EQ(track->speed, c.speed_after);
  }
}

TEST_F(VehiclesTest, AShellHurtsThePlayerByDistanceAndSetsOffBarrelsAndMinesButSparesEnemies) {
  struct Case {
    float radius;
    float player_at;  // along +X from the shell at the origin
    int damage;
  };
  // (R - d) * 20, truncated; none at the radius and none beyond it.
  for (Case c : {Case{4, 4, 0}, Case{4, 1.5f, 50}, Case{4, 0, 80}, Case{4, 3.99f, 0}, Case{2.5f, 0.5f, 40},
                 Case{4, 6, 0}}) {
    SCOPED_TRACE("radius " + std::to_string(c.radius) + ", player at " + std::to_string(c.player_at));
    TearDown();
    SetUp();
    // The shell has speed 0 so that it is still at the origin when it is set off. The barrel and
    // the mine get a blast radius of 0.5 and stand 1.5 away, too far to reach the player or the
    // enemy, so any damage counted is the shell's own.
    load_yard("[" + std::to_string(c.player_at) + ", 0, 0]", R"(,
      {"name": "Shell", "components": [
        {"type": "PanzerBullet", "BulletSpeed": 0, "Exp_Radius": )" +
                                                                 std::to_string(c.radius) +
                                                                 R"(}]},
      {"name": "Barrel", "tag": "Barrel_Exp", "position": [0, 0, -1.5],
       "components": [{"type": "BoxCollider"}, {"type": "BarrelManager", "BarrelExp_Radius": 0.5}]},
      {"name": "Mine", "tag": "LandMine_Exp", "position": [0, 0, 1.5],
       "components": [{"type": "BoxCollider", "size": [0.5, 0.1, 0.5]}, {"type": "Rigidbody", "isKinematic": true},
                      {"type": "LandMineManager", "LandMineExp_Radius": 0.5}]},
      {"name": "Enemy", "tag": "Enemy", "position": [-1, 0, 0], "components": [{"type": "EnemyStatus"},
                                                                              {"type": "BoxCollider"}]})");
    auto* shell = eng().find("Shell")->get_component<PanzerBullet>();
    shell->Explode();
    EXPECT_EQ(damage_taken(), c.damage);
    // The distance is measured to the player's position, not to the surface of the capsule. At 4
    // the capsule still reaches into the blast, so the distance is recorded although the damage is
    // 0; at 6 the blast misses the player and there is no distance to compare.
    if (c.player_at <= c.radius) {
      EXPECT_FLOAT_EQ(shell->DistanceFromPlayer, c.player_at);
    }
    EXPECT_TRUE(eng().find("Barrel")->get_component<BarrelManager>()->Is_Exploded);
    // The enemy stands 1 from the shell, well inside even the smallest radius used, 2.5.
    EXPECT_FLOAT_EQ(eng().find("Enemy")->get_component<EnemyStatus>()->currentHealth,
                    eng().find("Enemy")->get_component<EnemyStatus>()->MaxHealth);
    seconds(0.6);
    // The mine is looked at only after a delay, and it may have been removed by then, so a missing
    // mine counts as exploded.
    EXPECT_TRUE(!eng().find("Mine") || eng().find("Mine")->get_component<LandMineManager>()->Is_Exploded);
    EXPECT_FALSE(eng().find("Shell"));
  }
}

TEST_F(VehiclesTest, AShellExplodesWhereItFirstMeetsABodyAndPassesThroughTriggers) {
  // A muzzle 1 up whose -Z points at the ground 4 ahead, past a trigger zone in the way.
  load_yard("[0, 0, 20]", R"(,
    {"name": "Zone", "position": [0, 0.75, 2], "components": [{"type": "BoxCollider", "isTrigger": true,
                                                               "size": [3, 1.5, 1]}]},
    {"name": "Muzzle", "position": [0, 1, 0], "rotation": [-14.036243, 180, 0], "children": [
      {"name": "Shell", "components": [{"type": "SphereCollider", "radius": 0.05, "isTrigger": true},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "PanzerBullet", "BulletSpeed": 6, "BulletRange": 10, "Exp_Radius": 3}]}]})");
  // The pitch is atan(1/4): 1 down over 4 ahead, a path of sqrt(17), about 4.12, to the ground.
  // The yaw of 180 turns the muzzle's -Z towards the world's +Z.
  Object* shell = eng().find("Muzzle/Shell");
  ASSERT_TRUE(shell);
  seconds(0.25);
  // 6 units a second for 0.25 s is 1.5; the tolerance allows for one frame of travel, 0.1.
  EXPECT_NEAR(shell->transform().local_position().z, -1.5f, 0.11f) << "it flies out along the muzzle's -Z";
  seconds(0.6);
  // After 0.85 s the shell could have flown 5.1, past the ground but far short of its range of 10,
  // so running out of range cannot be what removed it. It is looked up by path again because the
  // earlier pointer no longer refers to a live object.
  EXPECT_FALSE(eng().find("Muzzle/Shell")) << "it met the ground about 4.1 along its path";
  EXPECT_EQ(damage_taken(), 0) << "the player stands far beyond the radius";
}

TEST_F(VehiclesTest, ATruckBulletAffectsOnlyTheBodyItHits) {
  struct Case {
    const char* what;
    float pitch;         // of the muzzle, 1 up at the origin, looking along +Z
    const char* target;  // JSON of what stands in the way
    int draw;            // the 0-or-1 draw
    bool barrel_blown;
    int damage;
  };
  const std::string barrel_ahead =
      R"({"name": "Barrel", "tag": "Barrel_Exp", "position": [0, 1, 5],
          "components": [{"type": "BoxCollider"}, {"type": "BarrelManager", "BarrelExp_Radius": 2}]})";
  // The bullet meets the ground 2 ahead, a stride from a barrel beside its path.
  const std::string barrel_beside =
      R"({"name": "Barrel", "tag": "Barrel_Exp", "position": [0.8, 0.5, 2.6],
          "components": [{"type": "BoxCollider", "size": [0.5, 1, 0.5]}, {"type": "BarrelManager", "BarrelExp_Radius": 2}]})";
  // The second case pitches the muzzle by atan(1/2), so the bullet lands 2 ahead, about 0.65 from
  // the barrel's nearest corner. That is close enough for a blast to catch the barrel, which must
  // stay whole.
  const Case cases[] = {
      {"a barrel hit is set off", 0, barrel_ahead.c_str(), 0, true, 0},
      {"a barrel beside the hit is not", 26.565051f, barrel_beside.c_str(), 0, false, 0},
      {"the player hit loses 0", 0, "", 0, false, 0},
      {"the player hit loses 1", 0, "", 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // An empty target must leave out its comma as well, or the JSON would hold two in a row.
    std::string more = std::string(",") + (c.target[0] ? std::string(c.target) + "," : "") + R"(
      {"name": "Muzzle", "position": [0, 1, 0], "rotation": [)" +
                       std::to_string(c.pitch) + R"(, 0, 0], "children": [
        {"name": "Bullet", "components": [{"type": "SphereCollider", "radius": 0.05, "isTrigger": true},
          {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
          {"type": "VehicleAmmoBullet", "BulletSpeed": 20, "BulletRange": 30}]}]})";
    load_yard("[0, 0, 8]", more);
    // Queued after loading, so that the frame run by load_yard() cannot use up the draw.
    eng().random().queue(c.draw);
    // At 20 units a second the bullet could cover 20 in this time, past the player at 8 but short
    // of its range of 30, so its removal means a hit.
    seconds(1);
    EXPECT_FALSE(eng().find("Muzzle/Bullet")) << "gone at its first hit";
    if (!c.target[0]) {
      // no barrel in this case
    } else if (Object* barrel = eng().find("Barrel")) {
      EXPECT_EQ(barrel->get_component<BarrelManager>()->Is_Exploded, c.barrel_blown);
    } else {
      EXPECT_TRUE(c.barrel_blown) << "a barrel whose blast pushed a body is removed";
    }
    // A barrel's own blast (radius 2) does not reach the player 3 beyond it.
    EXPECT_EQ(damage_taken(), c.damage);
  }
}

TEST_F(VehiclesTest, ATankThatTwoBlastsOfOneFrameTakeBelowZeroIsBlownUpOnceAndLeavesTheWaveOnce) {
  load_yard("[0, 0, -30]", R"(,
    {"name": "Tank", "tag": "Panzer", "components": [{"type": "BoxCollider", "center": [0, 0.6, 0], "size": [3, 1.2, 5]},
      {"type": "PanzerManager", "Panzer_Health": 50, "Turret": {"ref": "Tank/Turret"}}, {"type": "MinimapMarker"}],
     "children": [{"name": "Turret", "position": [0, 1.2, 0]}]},
    {"name": "Wave2", "active": false, "children": [{"name": "Next", "components": [{"type": "MinimapMarker"}]}]},
    {"name": "GrenadeA", "position": [2, 0, 0], "components": [{"type": "GrenadeExposion", "GrenadeExp_Radius": 5}]},
    {"name": "GrenadeB", "position": [-2, 0, 0], "components": [{"type": "GrenadeExposion", "GrenadeExp_Radius": 5}]})");
  Object* tank = eng().find("Tank");
  Level_Info& waves = *Level_Info::myScript;
  // The yard has no waves of its own, so they are filled in by hand. The tank has to be in both
  // the first wave and the list of living enemies for its death to bring in the second wave.
  waves.Total_Waves = {{"Wave 1", {Handle<Object>(tank)}},
                       {"Wave 2", {Handle<Object>(eng().find("Wave2/Next"))}}};
  waves.Enemies_in_Wave = {Handle<Object>(tank)};
  frames(1);
  // Each grenade would hit the tank's own collider twice with 30.
  for (int i = 0; i < 8; ++i) eng().random().queue(1);
  eng().find("GrenadeA")->get_component<GrenadeExposion>()->Explosion_Call();
  eng().find("GrenadeB")->get_component<GrenadeExposion>()->Explosion_Call();
  auto* panzer = tank->get_component<PanzerManager>();
  // The first grenade takes 50 - 30 - 30 = -10. If the second one still counted, the result would
  // be -70.
  EXPECT_FLOAT_EQ(panzer->Panzer_Health, -10) << "the second grenade finds it at 0 or below";
  // No frame has run since the two calls, so the wave must change within the blast itself.
  EXPECT_EQ(waves.CurrentWave, 1);
  ASSERT_EQ(waves.Enemies_in_Wave.size(), 1u);
  EXPECT_EQ(waves.Enemies_in_Wave[0].get(), eng().find("Wave2/Next"));
  // What is switched off in the scene is the parent, Wave2, so the check has to ask about the
  // whole hierarchy and not just Next.
  EXPECT_TRUE(eng().find("Wave2/Next")->active_in_hierarchy());
  // The scene gives neither the hull nor the turret a Rigidbody; both gain one when the tank blows
  // up. The velocities are read before the next frame, so gravity has not yet changed them.
  auto* hull = tank->get_component<Rigidbody>();
  ASSERT_TRUE(hull);
  EXPECT_NEAR(hull->velocity().y, PanzerManager::kHullLift, 1e-3) << "one impulse, not two";
  auto* turret = eng().find("Tank/Turret")->get_component<Rigidbody>();
  ASSERT_TRUE(turret);
  EXPECT_NEAR(turret->velocity().x, PanzerManager::kTurretFling, 1e-3);
  frames(1);
  EXPECT_FALSE(tank->get_component<MinimapMarker>());
  EXPECT_TRUE(eng().find("Tank")) << "the wreck stays";
}

TEST_F(VehiclesTest, WithoutANavigationAgentATankHoldsItsFireAndATruckFightsWhereItStands) {
  struct Case {
    const char* manager;
    const char* gun_field;
    bool turns;
  };
  // The vehicle has no navigation agent in either case, and the player is within the range of 30,
  // so distance is not what holds the tank back. The two managers name their gun field
  // differently, but both point to the same child.
  for (Case c : {Case{"PanzerManager", "Turret", false}, Case{"VehicleAmmoManager", "Gun", true}}) {
    SCOPED_TRACE(c.manager);
    TearDown();
    SetUp();
    // The player 20 to the vehicle's right, its gun looking ahead.
    load_yard("[20, 0, 0]",
              std::string(R"(,
      {"name": "Vehicle", "components": [{"type": ")") +
                  c.manager + R"(", "Fire_Range": 30, ")" + c.gun_field +
                  R"(": {"ref": "Vehicle/Gun"}}], "children": [{"name": "Gun", "position": [0, 1, 0]}]})");
    // About 10 degrees a second: a quarter turn takes some 9 s.
    seconds(12);
    Transform& gun = eng().find("Vehicle/Gun")->transform();
    // The gun starts facing +Z, where forward x is 0, and the player is towards +X. Above 0.99 it
    // is within about 8 degrees of the player; the 12 s leave some 3 s to spare after the quarter
    // turn.
    EXPECT_EQ(gun.forward().x > 0.99f, c.turns) << "forward " << gun.forward().x;
    EXPECT_NEAR(eng().find("Vehicle")->transform().position().x, 0, 1e-5) << "it stays where it is";
  }
}

}  // namespace
}  // namespace kx::testing
