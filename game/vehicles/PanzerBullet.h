// PanzerBullet: the tank's shell (see VehicleShot for its flight along the muzzle point's
// -Z axis). On its first contact with a body it explodes: the effect Explosion_Part where it
// is, then a blast of radius Exp_Radius that sets off the barrels ("Barrel_Exp") and mines
// ("LandMine_Exp") in range and hurts the player by (Exp_Radius - d) * 20, d the distance
// from the shell to the player's object ("Player Got Effect"); it does not hurt enemies,
// tanks or trucks. Then the shell is gone.
#pragma once
#include <string>

#include "game/vehicles/VehicleShot.h"

class PanzerBullet : public VehicleShot {
 public:
  static constexpr float kPlayerFactor = 20;  // player damage per unit inside the radius
  static constexpr float kEffectSeconds = 5;

  static inline kx::Handle<PanzerBullet> myScript;

  std::string Explosion_Part;
  float Exp_Radius = 3;
  float DistanceFromPlayer = 0;

  float out() const override { return -1; }
  void hit(kx::Collider& other) override;
  // The shell's blast where it stands now.
  void Explode();

  void on_create() override;
};
