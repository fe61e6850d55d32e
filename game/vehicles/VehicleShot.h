// VehicleShot: what the tank's shell (PanzerBullet) and the gun truck's bullet
// (VehicleAmmoBullet) share. The shot is a child of its vehicle's muzzle point and flies in
// that point's axes: every frame its local position moves toward (0, 0, out * BulletRange)
// by at most BulletSpeed * frame time, so it follows the gun while it flies and stops at the
// end of its path when it meets nothing.
//
// It meets things through a trigger collider on a kinematic rigid body: its first contact
// with a solid collider is its hit (trigger zones, such as crouch points, are not bodies and
// do not stop it). After the hit it is destroyed (Disable_Bullet) and meets nothing more.
#pragma once
#include "engine/core/component.h"

namespace kx {
class Collider;
}

class VehicleShot : public kx::Component {
 public:
  float BulletSpeed = 20;
  float BulletRange = 60;

  // +1 when the muzzle point's +Z points out of the gun, -1 for -Z.
  virtual float out() const = 0;
  // The shot meets the solid collider `other` (once).
  virtual void hit(kx::Collider& other) = 0;

  void Disable_Bullet();

  void on_update() override;
  void on_trigger_enter(kx::Collider& other) override;

 private:
  bool hit_ = false;
};
