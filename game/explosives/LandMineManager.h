// LandMineManager: a land mine of a third-person level, on the mine's object, which carries
// a rigid body, a collider and a tag that contains "LandMine_Exp". It is set off
// (Explosion_Call) when the player touches it, when a blast whose rules include mines
// reaches it, or by a vehicle's bullet: it jumps (an impulse of 5 up) and spins (5 about the
// world's x axis), and 0.5 s later it blows up (ExlosionActivate): its tag becomes "None",
// then the blast with the rules push (each push also removes the mine at the end of that
// frame), player, enemy (30 or 50), barrel, mine, and its effect for 5 s.
//
// Test key (only with kx::Input::test_keys on): L kicks the mine twice as hard and sets it
// off 1 s later, so it blows up 1.5 s after the key.
//
// Choice of this game: a mine blows up once. It may be set off several times within its
// 0.5 s (each kick lands), but only the first of the blasts scheduled runs; the others
// find it spent, even when the mine was not removed.
#pragma once
#include <string>

#include "game/explosives/Explosive.h"

class LandMineManager : public explosives::PlantedExplosive {
 public:
  static constexpr float kFuseSeconds = 0.5f;    // from being set off to the blast
  static constexpr float kKick = 5;              // impulse up and about x when set off
  static constexpr float kTestKick = 10;         // the test key's kick
  static constexpr float kTestDelaySeconds = 1;  // from the test key to being set off

  static inline kx::Handle<LandMineManager> myScript;

  // ---- scene values, in the game's order (then Explosive's) ----
  float LandMineExp_Radius = 4;
  float LandMineExp_Effect = 500;
  float LandMineExp_Lift = 1;
  std::string LandMineExpParticle;  // template of the effect
  float LandMine_Health = 100;

  void Explosion_Call();
  void ExlosionActivate();

  void on_create() override;
  void on_update() override;
  void on_collision_enter(const kx::Collision& c) override;
  void on_trigger_enter(kx::Collider& other) override;

 private:
  void kick(float strength);
};
