// VehicleAmmoManager: an enemy gun truck of a third-person wave (see GroundVehicle for the
// cycle it shares with the tank). Its colliders are tagged "GunTruck_Ammo", by which the
// player's blasts find it.
//
//   every frame               while the truck drives its wheels turn about their own X
//                             axes by -TyreRotation_Speed degrees a second
//   GotoNextPoint (0.25 s)    the wheels turn; on arrival they stop and the aim step
//                             VehicleAim repeats every 0.01 s
//   VehicleAim                the gun turns, its aim at most 0.07 steep
//   VehicleShoot              "VehicleAmmo___SHOOTTT": the bullet (VehicleAmmoBullet), with
//                             its template's rotation, and the muzzle flash under
//                             Bullet_Pos; the muzzle point's +Z points out of the gun
//   BlastVehicle              the wheels stop, the agent halts and is switched off, the
//                             drive check and the aim step end (a shot already scheduled
//                             still fires, once); the truck under physics (an impulse of 0.1
//                             up and a turn of 0.1 about the world's X axis), the gun's mount
//                             and every wheel loose, the blast effect 0.8 above the truck;
//                             the wheels are switched off 2 s later (Disable_Wheels); the
//                             truck leaves the wave list and the minimap
#pragma once
#include "game/vehicles/GroundVehicle.h"

class VehicleAmmoManager : public GroundVehicle {
 public:
  static constexpr float kBlastRise = 0.8f;
  static constexpr float kWreckLift = 0.1f;
  static constexpr float kWreckTurn = 0.1f;
  static constexpr float kWheelsSeconds = 2;  // from the blast to the wheels' switching off

  static inline kx::Handle<VehicleAmmoManager> myScript;
  static const Kind kTruck;

  kx::Handle<kx::Object> Gun;
  std::string VehicleBlast_Particle;
  float Vehicle_Speed = 1;
  float VehicleFire_Delay = 2;
  float Vehicle_Health = 100;
  kx::Handle<kx::Object> GunParent;
  std::vector<kx::Handle<kx::Object>> VehicleTyres;
  float TyreRotation_Speed = 360;
  bool Is_TyreRot = false;

  const Kind& kind() const override { return kTruck; }
  kx::Object* aimed_part() const override { return Gun.get(); }
  float& health() override { return Vehicle_Health; }
  float drive_speed() const override { return Vehicle_Speed; }
  float fire_delay() const override { return VehicleFire_Delay; }

  void GotoNextPoint();
  void VehicleAim() { aim_step(); }
  void VehicleShoot() { shoot(); }
  void Disable_Wheels();
  void BlastVehicle() override;

  void on_create() override;
  void on_update() override;
};
