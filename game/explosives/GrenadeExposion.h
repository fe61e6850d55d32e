// GrenadeExposion: the blast of the player's grenade, on the grenade template (each thrown
// copy has its own). Explosion_Call, at the end of the flight, runs the blast with the rules
// push, enemy (80 or 100), barrel, mine, player, tank and gun truck (20 or 30), leaves a copy
// of GrenadeExpParticle for 5 s, sets GrenadeManager.Is_GrenadeReady again and removes the
// grenade 1 s later, so its trail can fade.
//
// Choice of this game: a copy blows up once; a second call finds it spent.
#pragma once
#include <string>

#include "engine/core/component.h"

class GrenadeExposion : public kx::Component {
 public:
  static constexpr float kEffectSeconds = 5;
  static constexpr float kRemoveSeconds = 1;
  static constexpr float kEnemyDamageLow = 80, kEnemyDamageHigh = 100;
  static constexpr float kVehicleDamageLow = 20, kVehicleDamageHigh = 30;

  static inline kx::Handle<GrenadeExposion> myScript;

  // ---- scene values, in the game's order ----
  float GrenadeExp_Radius = 5;
  float GrenadeExp_Effect = 700;
  float GrenadeExp_Lift = 1;
  float GrenadeExp_Delay = 0;
  std::string GrenadeExpParticle;  // template of the effect
  float DistanceFromPlayer = 0;

  bool Is_Exploded = false;

  void Explosion_Call();

  void on_create() override;
};
