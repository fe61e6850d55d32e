// BarrelManager: an explosive barrel of a third-person level, on the barrel's object, which
// carries a collider (and a rigid body if it is to be pushed) and a tag that contains
// "Barrel_Exp". It blows up at once (Explosion_Call) when a blast whose rules include
// barrels, a vehicle's bullet or the air-strike bomb reaches it: its tag becomes "None",
// then the blast with the rules player, enemy (30 or 50), barrel, mine, push (each push
// also removes the barrel at the end of that frame), and its effect for 5 s. A barrel set off
// by another blast runs its whole blast inside the other's loop, so a row of barrels goes
// up in one frame, each once.
//
// Test key (only with kx::Input::test_keys on): T blows it up.
//
// Choice of this game: a barrel blows up once; a later call (the test key, a vehicle's
// bullet on a barrel that no blast removed) finds it spent.
#pragma once
#include <string>

#include "game/explosives/Explosive.h"

class BarrelManager : public explosives::PlantedExplosive {
 public:
  static inline kx::Handle<BarrelManager> myScript;

  // ---- scene values, in the game's order (then Explosive's) ----
  float BarrelExp_Radius = 5;
  float BarrelExp_Effect = 600;
  float BarrelExp_Lift = 1;
  std::string BarrelExpParticle;  // template of the effect
  float Barrel_Health = 100;

  void Explosion_Call();

  void on_create() override;
  void on_update() override;
};
