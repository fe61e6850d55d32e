// VehicleAmmoBullet: the gun truck's bullet (see VehicleShot for its flight along the muzzle
// point's +Z axis). It does not explode: on contact it is gone, and only the body it hit is
// affected: a barrel ("Barrel_Exp") or mine ("LandMine_Exp") is set off, and the player
// ("Player"), while their health is above 0, loses 0 or 1 point, with equal chance
// ("----GunTruck Shooting Player").
#pragma once
#include "game/vehicles/VehicleShot.h"

class VehicleAmmoBullet : public VehicleShot {
 public:
  static inline kx::Handle<VehicleAmmoBullet> myScript;

  float out() const override { return 1; }
  void hit(kx::Collider& other) override;

  void on_create() override;
};
