/*
 * Supplies the drone's share of the flight and crash that Rotorcraft runs. The base calls
 * second_step on each approach tick that moves the body, and crash_physics and then drop_marker
 * once from CrashLand. on_start finds the body, wings and tail by child index, and crash_physics
 * later uses those handles, so the order of the children in the scene matters. The registration at
 * the end gives the shared members their drone names.
 */
#include "game/aircraft/DroneManager.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/minimap.h"

const Rotorcraft::Kind DroneManager::kKind = {
    .hit_line = "----DRONEEE Shooting Player",
    .damage = 15,
    .turns_on_approach = false,
    .tracer_at_1 = false,
    .tracer_at_2 = true,
};

// The base start runs first, then the scene's Player_Offset is overwritten. A drone needs at least
// eleven children, as the wings are child 10; a missing one is logged and its handle stays empty.
void DroneManager::on_start() {
  Rotorcraft::on_start();
  Player_Offset = kPlayerOffset;
  kx::Transform& t = transform();
  auto child = [&](int i) -> kx::Object* {
    if (i < t.child_count()) return &t.child(i).object();
    kx::log_error(object().path() + ": a drone needs a child " + std::to_string(i) + " (it has " +
                  std::to_string(t.child_count()) + ")");
    return nullptr;
  };
  DroneBody = child(kBodyChild);
  Dronewings = child(kWingsChild);
  DroneTail = child(kTailChild);
}

// Rolls this component's own transform, not Body, by amount degrees per second: 20 over a 0.025 s
// frame gives 0.5 degrees.
void DroneManager::DroneTiltRight(int amount) {
  transform().rotate({0, 0, static_cast<float>(amount) * kx::delta_time()});
}

void DroneManager::DroneTiltLeft(int amount) {
  transform().rotate({0, 0, -static_cast<float>(amount) * kx::delta_time()});
}

// Progress 0.35 passes the bands up to 0.1, 0.2 and 0.3 and stops at 0.4, which rolls left at 20
// and adds 0.0009. A bound belongs to its own band, as only a greater progress moves on.
float DroneManager::second_step(float progress) {
  for (const Band& b : kBands) {
    if (progress > b.up_to) continue;
    if (b.roll > 0) DroneTiltRight(b.roll);
    if (b.roll < 0) DroneTiltLeft(-b.roll);
    return b.increment;
  }
  return 0.001f;  // past the bands: no roll, the roll so far is kept
}

// A missing part is skipped, so a drone with fewer children still crashes. The parent gets a body
// without a push, while the parts carry the impulses.
void DroneManager::crash_physics() {
  auto give_body = [this](kx::Object* o, kx::Vec3 torque, kx::Vec3 force) {
    if (!o) return;
    kx::Rigidbody* body = o->get_component<kx::Rigidbody>();
    if (!body) body = o->add_component<kx::Rigidbody>();
    // The parts of one wreck do not knock each other apart.
    body->set_collision_group(&object());
    body->add_torque(torque, kx::ForceMode::Impulse);
    body->add_force(force, kx::ForceMode::Impulse);
  };
  kx::Rigidbody* own = object().get_component<kx::Rigidbody>();
  if (!own) own = object().add_component<kx::Rigidbody>();
  own->set_collision_group(&object());
  give_body(DroneTail.get(), {1.8f, 0.8f, 0}, {0, 0, 5});
  give_body(DroneBody.get(), {0.8f, 0.8f, 0}, {0, 0, 8});
  give_body(Dronewings.get(), {0.8f, 0.8f, 0}, {0, 0, 5});
  object().destroy(kDestroyAfterCrash);
}

void DroneManager::drop_marker() {
  if (auto* marker = object().get_component_in_children<kx::MinimapMarker>()) marker->destroy();
}

KX_COMPONENT(DroneManager) {
  t.field("mAnimationCurves", &DroneManager::mAnimationCurves);
  t.field("Drone", &DroneManager::Body);
  t.field("PlayerPos", &DroneManager::PlayerPos);
  t.field("mvStartPos", &DroneManager::mvStartPos);
  t.field("mvTempPos", &DroneManager::mvTempPos);
  t.field("startPosition", &DroneManager::startPosition);
  t.field("currentPosition", &DroneManager::currentPosition);
  t.field("mfTime", &DroneManager::mfTime);
  t.field("mfCurvetime1", &DroneManager::mfCurvetime1);
  t.field("Player_Offset", &DroneManager::Player_Offset);
  t.field("ShootHoverspeed", &DroneManager::ShootHoverspeed);
  t.field("counter", &DroneManager::counter);
  t.field("SideHoverMovementOffset", &DroneManager::SideHoverMovementOffset);
  t.field("ForwardHoverMovementOffset", &DroneManager::ForwardHoverMovementOffset);
  t.field("DroneHealth", &DroneManager::Health);
  t.field("DroneStartDelay", &DroneManager::StartDelay);
  t.field("OffsetDistance", &DroneManager::OffsetDistance);
  t.field("Dronespeed", &DroneManager::Speed);
  t.field("Dist", &DroneManager::Dist);
  t.field("IsDroneShooting", &DroneManager::IsShooting);
  t.field("Bullet", &DroneManager::Bullet);
  t.field("Bullet_Pos1", &DroneManager::Bullet_Pos1);
  t.field("Bullet_Pos2", &DroneManager::Bullet_Pos2);
  t.field("Muzzle_Effect", &DroneManager::Muzzle_Effect);
  t.field("CrashParticle", &DroneManager::CrashParticle);
  t.field("DroneBody", &DroneManager::DroneBody);
  t.field("DroneTail", &DroneManager::DroneTail);
  t.field("Dronewings", &DroneManager::Dronewings);
  t.field("crashed", &DroneManager::crashed);
  t.field("left_wave", &DroneManager::left_wave);
  t.op("ApplyDamage", &DroneManager::ApplyDamage);
  // Rotorcraft starts and stops its repeating steps by the strings DroneFly, DroneFlywhenShoot and
  // DroneShooting, so both kinds register these under the same names.
  t.op("DroneFly", &DroneManager::DroneFly);
  t.op("DroneFlywhenShoot", &DroneManager::DroneFlywhenShoot);
  t.op("DroneShooting", &DroneManager::DroneShooting);
  t.op("CrashLand", &DroneManager::CrashLand);
  t.op("DroneTiltRight", &DroneManager::DroneTiltRight);
  t.op("DroneTiltLeft", &DroneManager::DroneTiltLeft);
}
