// PanzerManager: an enemy tank of a third-person wave (see GroundVehicle for the cycle it
// shares with the gun truck). Its colliders are tagged "Panzer", by which the player's blasts
// find it; its two tracks are the MoveTrackTest components of the objects found by the tank's
// name followed by "/Lefttrack" and "/Righttrack".
//
//   GotoNextPoint (every 0.25 s)  both tracks run forward at the agent's speed; without a
//                                 navigation agent any more every scheduled step ends; on
//                                 arrival with health above 0 the tracks stop and the aim
//                                 step PanzerAim repeats every 0.01 s
//   PanzerAim                     the turret turns, its aim at most 0.09 steep
//   PanzerShoot                   "PANZERSHOOTTT": the shell (PanzerBullet) and the muzzle
//                                 flash under Bullet_Pos, a half turn about Y; the muzzle
//                                 point's -Z points out of the barrel
//   BlastVehicle                  tracks stop, the blast effect 0.5 above the tank, every
//                                 scheduled step ends (a pending shot too), the agent halts
//                                 and is switched off; the hull under physics, thrown up by
//                                 an impulse of 5 and turned by 2.5 about the world's X
//                                 axis, the turret flung by 2 along it; the tank leaves the
//                                 wave list and the minimap. The tank object stays.
//
// A tank whose track objects are missing drives and fights with no track animation (logged).
#pragma once
#include "game/vehicles/GroundVehicle.h"

class MoveTrackTest;

class PanzerManager : public GroundVehicle {
 public:
  static constexpr float kBlastRise = 0.5f;  // the blast effect above the tank's origin
  static constexpr float kHullLift = 5;      // impulse up
  static constexpr float kHullTurn = 2.5f;   // impulse torque about the world's X axis
  static constexpr float kTurretFling = 2;   // impulse along the world's X axis

  static inline kx::Handle<PanzerManager> myScript;
  static const Kind kTank;

  kx::Handle<kx::Object> Turret;
  std::string PanzerBlast_Particle;
  float Panzer_Speed = 2;
  float PanzerFire_Delay = 3;
  float Panzer_Health = 100;
  kx::Handle<MoveTrackTest> leftTrack, rightTrack;

  const Kind& kind() const override { return kTank; }
  kx::Object* aimed_part() const override { return Turret.get(); }
  float& health() override { return Panzer_Health; }
  float drive_speed() const override { return Panzer_Speed; }
  float fire_delay() const override { return PanzerFire_Delay; }

  void GotoNextPoint();
  void PanzerAim() { aim_step(); }
  void PanzerShoot() { shoot(); }
  void BlastVehicle() override;

  void on_create() override;
  void on_start() override;

 private:
  void set_gears(int status);
};
