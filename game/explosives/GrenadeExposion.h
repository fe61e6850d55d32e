// GrenadeExposion: the blast of the player's grenade, on the grenade template (each thrown
// copy has its own). Explosion_Call, at the end of the flight, runs the blast with the rules
// push, enemy (80 or 100), barrel, mine, player, tank and gun truck (20 or 30), leaves a copy
// of GrenadeExpParticle for 5 s, sets GrenadeManager.Is_GrenadeReady again and removes the
// grenade 1 s later, so its trail can fade.
//
// Choice of this game: a copy blows up once; a second call finds it spent.
#pragma once
#include "game/explosives/Explosive.h"

class GrenadeExposion : public explosives::GrenadeBlast {
 public:
  static constexpr float kEffectSeconds = 5;
  static constexpr float kRemoveSeconds = 1;
  static constexpr float kEnemyDamageLow = 80, kEnemyDamageHigh = 100;
  static constexpr float kVehicleDamageLow = 20, kVehicleDamageHigh = 30;

  static inline kx::Handle<GrenadeExposion> myScript;

  // Scene values: GrenadeBlast's (radius 5, force 700), then Explosive's.
  GrenadeExposion() : GrenadeBlast(5, 700) {}

  void Explosion_Call();

  void on_create() override;
};
