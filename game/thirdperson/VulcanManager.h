// VulcanManager: a mounted rotary gun, on the parent of its mount point (the object tagged
// "VulcanGun_Point" that TPS_Controls mounts, TempVulcanGun). Mounting (ActivateVulcan)
// switches to the gun's own camera, shows the working gun instead of its idle model and hides
// the play area's reload, fire-bottle and grenade buttons; leaving (DeactivateVulcan) undoes
// that and spins the barrels down.
//
// Each frame the fire control is held while manned, VulcanFire takes one firing step: the
// spin ValueInc goes down by 5 to at most -1200, and once it is below -100 (the 21st step
// from rest) the gun's weapon fires (it keeps its own rate), the animator's "Is_Firing" is
// set and the heat starts counting; any spin-down in progress stops. Releasing fire runs the
// spin-down, 15 back every 0.025 s until 0 (2 s from full spin). Once the gun has fired, the
// heat HeatTime counts down every frame for the rest of the level, held or not; when it runs
// out the gun cannot fire for CoolDownTime seconds (it spins down), then has 15 s of heat
// again.
//
// Choice of this game: the heat runs out when it reaches 0, not only below it; a frame that
// brought it to exactly 0 would otherwise leave the gun hot for good with no cool-down.
#pragma once
#include "engine/core/component.h"

class VulcanManager : public kx::Component {
 public:
  static constexpr float kSpinStep = 5;       // spin added per firing step
  static constexpr float kSpinMax = -1200;    // full spin
  static constexpr float kSpinToFire = -100;  // the gun shoots below this spin
  static constexpr float kSpinDownStep = 15;  // spin taken back per spin-down step
  static constexpr float kSpinDownSeconds = 0.025f;
  static constexpr float kHeatAfterCooling = 15;

  static inline kx::Handle<VulcanManager> myScript;

  // ---- scene values and state, in the game's order ----
  kx::Handle<kx::Object> Vulcan_Gun;  // its weapon (WeaponManger) and an animator with "Is_Firing"
  kx::Handle<kx::Object> Vulcan_GunDummy;
  kx::Handle<kx::Object> Vulcan_Camera;
  bool Is_VulcanActive = false;
  float HeatTime = 15;
  float CoolDownTime = 5;
  bool Is_VulcanCanFire = true;
  bool Is_VulcanFiring = false;
  float ValueInc = 0;

  int Shots = 0;  // times the gun's weapon was asked to fire

  void ActivateVulcan();
  void DeactivateVulcan();
  void VulcanFire();
  void GunDownRotate();
  void MakeTrueVulcanFire();
  void MakeFalseVulcanFire();

  void on_create() override;
  void on_update() override;

 private:
  void set_firing_flag(bool on);
  void show_buttons(bool on);
};
