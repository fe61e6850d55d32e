// SniperManager: the scoped gun of a sniper-type third-person level. Entering the scope
// view (the play area's sniper button) calls SniperActivate, which lets the fire control
// fire this gun (Is_SniperFire); from then on every press and hold of the fire control
// calls SniperFire, which fires the gun's weapon whenever it is ready. Leaving the scope
// view (SniperDeactivate) sets the flag as well: the controller hides the fire control
// instead. A scene with a sniper manager fires only this gun.
#pragma once
#include "engine/core/component.h"

class SniperManager : public kx::Component {
 public:
  static inline kx::Handle<SniperManager> myScript;

  kx::Handle<kx::Object> SniperGun;  // carries the sniper weapon (WeaponManger)
  bool Is_SniperFire = false;

  int Shots = 0;  // shots fired through this manager

  void SniperActivate();
  void SniperDeactivate();
  void SniperFire();
  void SniperFireOut();

  void on_create() override;
};
