// FireBottleExposion: the blast of the player's fire bottle, on the fire-bottle template.
// Explosion_Call, at the end of the flight, runs the blast with the rules push, enemy
// (always 100), barrel, tank and gun truck (20 or 30): it neither hurts the player nor sets
// off mines. It leaves a copy of FireBottleExpParticle (the fire) for 10 s, sets
// FireBottleManager.Is_FireBottleReady again and removes the bottle 1 s later.
//
// Choice of this game: a copy blows up once; a second call finds it spent.
#pragma once
#include <string>

#include "engine/core/component.h"

class FireBottleExposion : public kx::Component {
 public:
  static constexpr float kEffectSeconds = 10;
  static constexpr float kRemoveSeconds = 1;
  static constexpr float kEnemyDamage = 100;
  static constexpr float kVehicleDamageLow = 20, kVehicleDamageHigh = 30;

  static inline kx::Handle<FireBottleExposion> myScript;

  // ---- scene values, in the game's order ----
  float FireBottleExp_Radius = 4;
  float FireBottleExp_Effect = 300;
  float FireBottleExp_Lift = 0.5f;
  float FireBottleExp_Delay = 0;
  std::string FireBottleExpParticle;  // template of the fire

  bool Is_Exploded = false;

  void Explosion_Call();

  void on_create() override;
};
