// DisableAirCraftBomb: a bomb dropped by the bomber (AircraftTest). It falls under its
// rigid body and goes off at its first contact with any body: its explosion shows at the
// contact point, up along the contact normal; the bomb is gone at the end of that frame
// (tagged "None" at once); and every collider within BombExp_Radius of it feels the
// blast: the player takes (BombExp_Radius - distance) x 10, enemy soldiers 30 or 50,
// barrels and mines go off, loose bodies are pushed (BombExp_Effect, lifted by
// Bomb_ExpLift). Bombs do not hurt tanks, trucks or aircraft.
#pragma once
#include <string>

#include "engine/core/component.h"

class DisableAirCraftBomb : public kx::Component {
 public:
  static constexpr float kPlayerFactor = 10;
  static constexpr float kEnemyDamageLow = 30, kEnemyDamageHigh = 50;
  static constexpr float kEffectSeconds = 4;  // the explosion's copy is removed this much later

  std::string ExplosionTemplate;
  float DistanceFromPlayer = 0;
  float BombExp_Radius = 6;
  float BombExp_Effect = 600;
  float Bomb_ExpLift = 1;

  bool exploded = false;

  void on_collision_enter(const kx::Collision& c) override;
};
