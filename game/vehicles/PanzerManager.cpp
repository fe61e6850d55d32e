/*
 * Adds the tank's own part to the cycle of GroundVehicle: two animated tracks that follow the
 * drive, and the wreck that is left when it blows up. on_start looks up the track components once,
 * and the later steps change their gear and speed through the stored handles, passing over a track
 * that was not found. The periodic drive check ends either by cancelling the schedule or by
 * handing over to the aim step.
 */
#include "game/vehicles/PanzerManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicles/MoveTrackTest.h"

// The two op names have to match the ops registered at the end of the file. Designated
// initialisers must also stay in the order in which Kind declares its members.
const GroundVehicle::Kind PanzerManager::kTank = {
    .type = "PanzerManager",
    .noun = "tank",
    .aim_op = "PanzerAim",
    .shoot_op = "PanzerShoot",
    .shoot_log = "PANZERSHOOTTT",
    .aim_rise = 0.09f,
    .shell_half_turn = true,
    .no_agent = "the tank stays where it is and holds its fire",
};

namespace {
// The object at `path`: from a root as the engine finds paths, else below the tank's parent
// (a tank inside a wave's object is no root).
kx::Object* find_near(const kx::Object& tank, const std::string& path) {
  if (kx::Object* o = kx::engine().find(path)) return o;
  if (const kx::Transform* parent = tank.transform().parent())
    if (kx::Transform* t = parent->find(path)) return &t->object();
  return nullptr;
}
}  // namespace

void PanzerManager::on_create() {
  myScript = this;
  GroundVehicle::on_create();
}

void PanzerManager::on_start() {
  // The pairs hold the addresses of the handles, so one loop body can fill both members through
  // *track.
  for (auto [track, side] : {std::pair{&leftTrack, "/Lefttrack"}, std::pair{&rightTrack, "/Righttrack"}}) {
    const std::string path = object().name() + side;
    // For a tank named "T1" the first path is "T1/Lefttrack".
    kx::Object* o = find_near(object(), path);
    *track = o ? o->get_component<MoveTrackTest>() : nullptr;
    if (!*track) kx::log_error(who() + ": no MoveTrackTest at \"" + path + "\"; that track does not turn");
  }
  // The tracks roll forward from the start, before the first drive check has run.
  set_gears(1);
}

void PanzerManager::set_gears(int status) {
  for (auto* track : {&leftTrack, &rightTrack})
    if (MoveTrackTest* t = track->get()) t->GearStatus = status;
}

void PanzerManager::GotoNextPoint() {
  check_position();
  // The agent's speed is read as km/h by the track: a speed of 2 gives 4 / 55.6, about 0.072 s per
  // texture. It is copied on each check so that a change of pace shows on the tracks.
  for (auto* track : {&leftTrack, &rightTrack})
    if (MoveTrackTest* t = track->get()) t->speed = agent ? agent->speed : 0;
  // Set before the arrival test below, which puts the gear back to 0 in the same call when the
  // tank has arrived.
  set_gears(1);
  if (!agent) {
    cancel_invoke();
    return;
  }
  // The health test keeps a tank with no health left from starting to aim.
  if (arrived() && Panzer_Health > 0) {
    set_gears(0);
    start_aiming();
  }
}

void PanzerManager::BlastVehicle() {
  set_gears(0);
  const kx::Vec3 at = transform().position();
  spawn_effect(PanzerBlast_Particle, at + kx::Vec3{0, kBlastRise, 0});
  // The agent stops steering before the hull gets its rigid body, so navigation and physics do not
  // both move it.
  halt_agent();
  cancel_invoke();
  kx::Rigidbody* hull = give_body(object());
  hull->add_force(kx::Vec3::up() * kHullLift, kx::ForceMode::Impulse);
  hull->add_torque(kx::Vec3::right() * kHullTurn, kx::ForceMode::Impulse);
  // A tank with no turret assigned still wrecks its hull and leaves the wave.
  if (kx::Object* turret = Turret.get())
    give_body(*turret)->add_force(kx::Vec3::right() * kTurretFling, kx::ForceMode::Impulse);
  leave_wave();
}

KX_COMPONENT(PanzerManager) {
  t.static_field("myScript", &PanzerManager::myScript);
  t.field("Player", &PanzerManager::Player);
  t.field("Bullet", &PanzerManager::Bullet);
  t.field("Patrol_Points", &PanzerManager::Patrol_Points);
  t.field("Turret", &PanzerManager::Turret);
  t.field("Bullet_Pos", &PanzerManager::Bullet_Pos);
  t.field("PanzerBlast_Particle", &PanzerManager::PanzerBlast_Particle);
  t.field("Panzer_Speed", &PanzerManager::Panzer_Speed);
  t.field("PanzerFire_Delay", &PanzerManager::PanzerFire_Delay);
  t.field("Fire_Range", &PanzerManager::Fire_Range);
  t.field("Panzer_Health", &PanzerManager::Panzer_Health);
  t.field("donePercentage", &PanzerManager::donePercentage);
  t.field("ShootAngle", &PanzerManager::ShootAngle);
  t.field("TimetoAim", &PanzerManager::TimetoAim);
  t.field("Shoot_Direction", &PanzerManager::Shoot_Direction);
  t.field("AimDirection", &PanzerManager::AimDirection);
  t.field("DestPoint", &PanzerManager::DestPoint);
  t.field("agent", &PanzerManager::agent);
  t.property("Agent", &PanzerManager::agent_handle);
  t.field("DistanceTo", &PanzerManager::DistanceTo);
  t.field("Is_Aim", &PanzerManager::Is_Aim);
  t.field("leftTrack", &PanzerManager::leftTrack);
  t.field("rightTrack", &PanzerManager::rightTrack);
  t.field("Muzzle_Effect", &PanzerManager::Muzzle_Effect);
  t.op("ApplyDamage", &PanzerManager::ApplyDamage);
  t.op("GotoNextPoint", &PanzerManager::GotoNextPoint);
  t.op("PanzerAim", &PanzerManager::PanzerAim);
  t.op("PanzerShoot", &PanzerManager::PanzerShoot);
  t.op("BlastVehicle", &PanzerManager::BlastVehicle);
}
