/*
 * Adds the gun truck's own part to the cycle of GroundVehicle: tyres that spin while it drives and
 * a wreck that falls apart. The flag Is_TyreRot links the two rates of work: the periodic drive
 * check and the blast set it, and the frame update reads it. After the blast, a delayed step
 * switches the loose tyres off.
 */
#include "game/vehicles/VehicleAmmoManager.h"

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"

// The ops are scheduled and cancelled by these names, so they have to match the registrations at
// the end of the file.
const GroundVehicle::Kind VehicleAmmoManager::kTruck = {
    .type = "VehicleAmmoManager",
    .noun = "truck",
    .aim_op = "VehicleAim",
    .shoot_op = "VehicleShoot",
    .shoot_log = "VehicleAmmo___SHOOTTT",
    .aim_rise = 0.07f,
    .shell_half_turn = false,
    .no_agent = "the truck fights from where it stands",
};

void VehicleAmmoManager::on_create() {
  myScript = this;
  GroundVehicle::on_create();
}

void VehicleAmmoManager::on_update() {
  // Scaling by the frame time keeps the spin independent of the frame rate: at the default 360, a
  // frame of 1/60 s turns a tyre by -6 degrees.
  if (Is_TyreRot)
    for (const auto& h : VehicleTyres)
      if (kx::Object* tyre = h.get())
        tyre->transform().rotate({-TyreRotation_Speed * kx::delta_time(), 0, 0});
  // This override replaces the base update, so the base has to be called here for its own frame
  // work to go on.
  GroundVehicle::on_update();
}

void VehicleAmmoManager::GotoNextPoint() {
  check_position();
  // Switched on at each check and off again below on arrival, so the tyres spin for as long as the
  // checks find the truck still on its way.
  Is_TyreRot = true;
  if (arrived()) {
    Is_TyreRot = false;
    start_aiming();
  }
}

void VehicleAmmoManager::BlastVehicle() {
  Is_TyreRot = false;
  halt_agent();
  // Cancelling by name leaves other scheduled steps in place, which is why a shot already on its
  // way still fires; a cancel without a name would drop it.
  cancel_invoke("GotoNextPoint");
  cancel_invoke(kTruck.aim_op);
  kx::Rigidbody* wreck = give_body(object());
  wreck->add_force(kx::Vec3::up() * kWreckLift, kx::ForceMode::Impulse);
  wreck->add_torque(kx::Vec3::right() * kWreckTurn, kx::ForceMode::Impulse);
  // The mount and the tyres get a body but no impulse of their own, unlike the truck.
  if (kx::Object* mount = GunParent.get()) give_body(*mount);
  spawn_effect(VehicleBlast_Particle, transform().position() + kx::Vec3{0, kBlastRise, 0});
  for (const auto& h : VehicleTyres)
    if (kx::Object* tyre = h.get()) give_body(*tyre);
  // The name must match the registered op. The handles stay in VehicleTyres until then, as the
  // delayed step walks the same list.
  invoke("Disable_Wheels", kWheelsSeconds);
  leave_wave();
}

void VehicleAmmoManager::Disable_Wheels() {
  for (const auto& h : VehicleTyres) kx::set_active(h, false);
}

KX_COMPONENT(VehicleAmmoManager) {
  t.static_field("myScript", &VehicleAmmoManager::myScript);
  t.field("Player", &VehicleAmmoManager::Player);
  t.field("Bullet", &VehicleAmmoManager::Bullet);
  t.field("Patrol_Points", &VehicleAmmoManager::Patrol_Points);
  t.field("Gun", &VehicleAmmoManager::Gun);
  t.field("Bullet_Pos", &VehicleAmmoManager::Bullet_Pos);
  t.field("VehicleBlast_Particle", &VehicleAmmoManager::VehicleBlast_Particle);
  t.field("Vehicle_Speed", &VehicleAmmoManager::Vehicle_Speed);
  t.field("VehicleFire_Delay", &VehicleAmmoManager::VehicleFire_Delay);
  t.field("Fire_Range", &VehicleAmmoManager::Fire_Range);
  t.field("Vehicle_Health", &VehicleAmmoManager::Vehicle_Health);
  t.field("donePercentage", &VehicleAmmoManager::donePercentage);
  t.field("ShootAngle", &VehicleAmmoManager::ShootAngle);
  t.field("TimetoAim", &VehicleAmmoManager::TimetoAim);
  t.field("Shoot_Direction", &VehicleAmmoManager::Shoot_Direction);
  t.field("AimDirection", &VehicleAmmoManager::AimDirection);
  t.field("DestPoint", &VehicleAmmoManager::DestPoint);
  t.field("agent", &VehicleAmmoManager::agent);
  t.property("Agent", &VehicleAmmoManager::agent_handle);
  t.field("DistanceTo", &VehicleAmmoManager::DistanceTo);
  t.field("Is_Aim", &VehicleAmmoManager::Is_Aim);
  t.field("Muzzle_Effect", &VehicleAmmoManager::Muzzle_Effect);
  t.field("GunParent", &VehicleAmmoManager::GunParent);
  t.field("VehicleTyres", &VehicleAmmoManager::VehicleTyres);
  t.field("TyreRotation_Speed", &VehicleAmmoManager::TyreRotation_Speed);
  t.field("Is_TyreRot", &VehicleAmmoManager::Is_TyreRot);
  t.op("ApplyDamage", &VehicleAmmoManager::ApplyDamage);
  t.op("GotoNextPoint", &VehicleAmmoManager::GotoNextPoint);
  t.op("VehicleAim", &VehicleAmmoManager::VehicleAim);
  t.op("VehicleShoot", &VehicleAmmoManager::VehicleShoot);
  t.op("Disable_Wheels", &VehicleAmmoManager::Disable_Wheels);
  t.op("BlastVehicle", &VehicleAmmoManager::BlastVehicle);
}
