/*
 * Supplies the helicopter's share of the flight and crash that Rotorcraft runs, plus a contact
 * handler of its own. The base calls second_step while approaching, and crash_physics and
 * drop_marker once from CrashLand. on_collision_enter works both before and after that crash:
 * touched admits one contact, and left_wave, shared with CrashLand, keeps the helicopter from
 * leaving the wave twice.
 */
#include "game/aircraft/HelicopterManager.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/minimap.h"
#include "game/aircraft/wave_exit.h"

const Rotorcraft::Kind HelicopterManager::kKind = {
    .hit_line = "----Helicapter Shooting Player",
    .damage = 50,
    .turns_on_approach = true,
    .tracer_at_1 = true,
    .tracer_at_2 = true,
};

// Both ends of the slower band count: progress 0.35 becomes 0.3509, while 0.45 becomes 0.451.
// Unlike the drone's version, this one does not roll the aircraft.
float HelicopterManager::second_step(float progress) {
  return progress >= 0.3f && progress <= 0.4f ? 0.0009f : 0.001f;
}

// A body already on the object is reused. The centre of mass is moved before the impulses, so that
// they act on the final mass layout.
void HelicopterManager::crash_physics() {
  kx::Rigidbody* body = object().get_component<kx::Rigidbody>();
  if (!body) body = object().add_component<kx::Rigidbody>();
  body->set_center_of_mass({0, 0, 3});
  body->add_force({-10, 0, 0}, kx::ForceMode::Impulse);
  body->add_torque({0.2f, 6.8f, 2}, kx::ForceMode::Impulse);
}

void HelicopterManager::drop_marker() {
  if (auto* marker = object().get_component_in_children<kx::MinimapMarker>()) marker->set_enabled(false);
}

void HelicopterManager::on_collision_enter(const kx::Collision&) {
  if (touched) return;
  touched = true;
  // Made a child of the helicopter, so the effect moves with it during its last second.
  aircraft::spawn(CrashParticle, transform().position(), kx::Quat::identity(), &transform(), object());
  // Does nothing after a crash, as CrashLand has already set left_wave; before one, this call is
  // what takes the helicopter off the list.
  aircraft::leave_wave(object(), left_wave);
  object().destroy(kDestroyAfterContact);
}

KX_COMPONENT(HelicopterManager) {
  t.field("mAnimationCurves", &HelicopterManager::mAnimationCurves);
  t.field("Helicopter", &HelicopterManager::Body);
  t.field("PlayerPos", &HelicopterManager::PlayerPos);
  t.field("mvStartPos", &HelicopterManager::mvStartPos);
  t.field("mvTempPos", &HelicopterManager::mvTempPos);
  t.field("startPosition", &HelicopterManager::startPosition);
  t.field("currentPosition", &HelicopterManager::currentPosition);
  t.field("mfTime", &HelicopterManager::mfTime);
  t.field("mfCurvetime1", &HelicopterManager::mfCurvetime1);
  t.field("Player_Offset", &HelicopterManager::Player_Offset);
  t.field("ShootHoverspeed", &HelicopterManager::ShootHoverspeed);
  t.field("counter", &HelicopterManager::counter);
  t.field("SideHoverMovementOffset", &HelicopterManager::SideHoverMovementOffset);
  t.field("ForwardHoverMovementOffset", &HelicopterManager::ForwardHoverMovementOffset);
  t.field("HelicopterHealth", &HelicopterManager::Health);
  t.field("HelicopterStartDelay", &HelicopterManager::StartDelay);
  t.field("OffsetDistance", &HelicopterManager::OffsetDistance);
  t.field("Helicopterspeed", &HelicopterManager::Speed);
  t.field("Dist", &HelicopterManager::Dist);
  t.field("IsHelicopterShooting", &HelicopterManager::IsShooting);
  t.field("Bullet", &HelicopterManager::Bullet);
  t.field("Bullet_Pos1", &HelicopterManager::Bullet_Pos1);
  t.field("Bullet_Pos2", &HelicopterManager::Bullet_Pos2);
  t.field("Muzzle_Effect", &HelicopterManager::Muzzle_Effect);
  t.field("CrashParticle", &HelicopterManager::CrashParticle);
  t.field("crashed", &HelicopterManager::crashed);
  t.field("left_wave", &HelicopterManager::left_wave);
  t.field("touched", &HelicopterManager::touched);
  t.op("ApplyDamage", &HelicopterManager::ApplyDamage);
  t.op("DroneFly", &HelicopterManager::DroneFly);
  t.op("DroneFlywhenShoot", &HelicopterManager::DroneFlywhenShoot);
  t.op("DroneShooting", &HelicopterManager::DroneShooting);
  t.op("CrashLand", &HelicopterManager::CrashLand);
}
