/*
 * Runs the drive, aim and fire cycle of a ground vehicle, with the differences supplied by kind()
 * and the other virtual methods. on_create sends the agent off and starts the repeating drive
 * check; start_aiming replaces that check with aim_step, which schedules the shot, and shoot
 * starts aim_step again. Separately, on_update sets Is_Aim, without which aim_step does nothing.
 * The steps are started and cancelled by op name, so each kind must register the names its table
 * gives, and GotoNextPoint too.
 */
#include "game/vehicles/GroundVehicle.h"

#include <algorithm>
#include <exception>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/value.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/minimap.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/TPS_Controls.h"

namespace {
std::string at(kx::Vec3 p) {
  return kx::Value::of(p).to_string();
}
}  // namespace

std::string GroundVehicle::who() const {
  return object().path() + ":" + kind().type;
}

void GroundVehicle::on_create() {
  Player = kx::engine().find_with_tag("Player");
  agent = object().get_component<kx::NavMeshAgent>();
  // Starts as the vehicle's own position, so a missing patrol point still leaves a valid
  // destination. check_position later compares it with where the agent can really go.
  wanted_ = transform().position();
  const kx::Object* point = Patrol_Points.empty() ? nullptr : Patrol_Points[0].get();
  if (point)
    wanted_ = point->transform().position();
  else
    kx::log_error(who() + ".Patrol_Points has no point 0; the " + kind().noun +
                  " fights from where it stands, " + at(wanted_));
  if (kx::NavMeshAgent* a = agent.get()) {
    a->speed = drive_speed();
    a->auto_braking = true;
    a->set_destination(wanted_);
  } else {
    kx::log_error(who() + " has no NavMeshAgent on its object; " + kind().no_agent);
  }
  invoke_repeating("GotoNextPoint", kDriveCheckSeconds, kDriveCheckSeconds);
}

void GroundVehicle::on_update() {
  const kx::Object* player = Player.get();
  if (!player) {
    if (!warned_no_player_) kx::log_error(who() + ": no object tagged \"Player\"; nothing to aim at");
    warned_no_player_ = true;
    return;
  }
  DistanceTo = kx::distance(transform().position(), player->transform().position());
  // Set here and not cleared when the player moves away again, so the range decides only when
  // aiming begins.
  if (DistanceTo <= Fire_Range) Is_Aim = true;
}

void GroundVehicle::check_position() {
  // The mesh is built when the level starts, after the vehicles of its first wave are made:
  // the first drive check is the first moment the agent's place on it is known.
  if (position_checked_) return;
  position_checked_ = true;
  const kx::NavMeshAgent* a = agent.get();
  if (!a) return;
  if (!a->is_on_nav_mesh()) {
    kx::log_error(who() + ": the " + kind().noun + " at " + at(transform().position()) +
                  " is off the navigation mesh; it fights from where it stands");
    return;
  }
  // Height is left out, so a patrol point placed above or below the mesh is not reported for that
  // alone.
  auto across = [](kx::Vec3 a, kx::Vec3 b) {
    kx::Vec3 gap = a - b;
    gap.y = 0;
    return gap.length();
  };
  // Having no path is normal for a vehicle already at its point, so only a gap above
  // kOffMeshReport is logged.
  if (!a->has_path()) {
    if (across(wanted_, transform().position()) > kOffMeshReport)
      kx::log_error(who() + ".Patrol_Points[0] at " + at(wanted_) + " is off the navigation mesh; the " +
                    kind().noun + " fights from where it stands, " + at(transform().position()));
  } else if (across(wanted_, a->path_end()) > kOffMeshReport) {
    // With the point at (10, 0, 0) and the path ending at (8.5, 0, 0), the gap of 1.5 exceeds 1.0
    // and is logged; a path ending at (9.4, 0, 0) is accepted.
    kx::log_error(who() + ".Patrol_Points[0] at " + at(wanted_) + " is off the navigation mesh; the " +
                  kind().noun + " drives as near as it can, to " + at(a->path_end()));
  }
}

bool GroundVehicle::arrived() const {
  const kx::NavMeshAgent* a = agent.get();
  // A missing or switched-off agent counts as arrived, and it is tested first so that no distance
  // is asked of it.
  return !a || !a->is_active_and_enabled() || a->remaining_distance() <= 0;
}

void GroundVehicle::start_aiming() {
  invoke_repeating(kind().aim_op, kFirstAimSeconds, kAimStepSeconds);
  cancel_invoke("GotoNextPoint");
}

void GroundVehicle::aim_step() {
  kx::Object* part = aimed_part();
  const kx::Object* player = Player.get();
  // Returns without cancelling the repeat, so the step keeps polling until the player has come
  // within range.
  if (!Is_Aim || health() <= 0 || !part || !player) return;
  kx::Transform& turret = part->transform();
  Shoot_Direction = (player->transform().position() - turret.position()).normalized();
  // Limits how steeply the gun may point. With an aim_rise of 0.1, (0.8, 0.6, 0) becomes (0.8,
  // 0.1, 0), about 7 degrees up instead of 37.
  Shoot_Direction.y = kx::clamp(Shoot_Direction.y, -kind().aim_rise, kind().aim_rise);
  AimDirection = kx::Quat::look_rotation(Shoot_Direction);
  ShootAngle = kx::angle_between(turret.rotation(), AimDirection);
  // Makes the turn per step independent of the angle left: at 90 degrees this is 9, a frame of
  // 0.02 s gives a share of 0.02 / 9, and that share of 90 is 0.2 degrees.
  TimetoAim = ShootAngle / kTurnDegreesPerSecondShare;
  // A turn of no angle arrives at once.
  donePercentage = TimetoAim > 0 ? std::min(1.0f, kx::delta_time() / TimetoAim) : 1.0f;
  turret.set_rotation(kx::slerp(turret.rotation(), AimDirection, donePercentage));
  // The exact comparison works because both the cap and the zero-angle case yield exactly 1.0f.
  if (donePercentage == 1.0f) {
    kx::log_info("CALLING TIMES" + std::to_string(1));
    // The repeat must end before the shot is scheduled, or further aim steps would schedule more
    // shots during the delay.
    cancel_invoke(kind().aim_op);
    invoke(kind().shoot_op, fire_delay());
    donePercentage = 0;
  }
}

bool GroundVehicle::shoot() {
  GameManager* gm = GameManager::myScript.get();
  TPS_Controls* controls = TPS_Controls::Obj.get();
  if (!gm || gm->CurrentGameState != GameManager::GameStates::At_InGame) return false;
  if (!controls || controls->PlayerState == TPS_Controls::PlayerStates::Dead) return false;
  kx::log_info(kind().shoot_log);
  spawn_at_muzzle(Bullet, true);
  spawn_at_muzzle(Muzzle_Effect, false);
  // Restarts the aim that aim_step cancelled. The early returns above skip this, which is what
  // ends the cycle.
  invoke_repeating(kind().aim_op, kAimStepSeconds, kAimStepSeconds);
  return true;
}

void GroundVehicle::spawn_at_muzzle(const std::string& name, bool as_bullet) {
  kx::Object* muzzle = Bullet_Pos.get();
  if (name.empty()) return;
  if (!muzzle) {
    kx::log_error(who() + ".Bullet_Pos names nothing; no \"" + name + "\" is fired");
    return;
  }
  kx::Transform& m = muzzle->transform();
  kx::Object* copy = nullptr;
  // A template that cannot be made is logged and dropped here, so shoot still goes on to restart
  // the aim.
  try {
    // The truck's bullet keeps the rotation its template has; everything else starts with none.
    if (as_bullet && !kind().shell_half_turn)
      copy = kx::engine().instantiate_template(name, &m);
    else
      copy = kx::engine().instantiate_template(name, m.position(), kx::Quat::identity(), &m);
  } catch (const std::exception& e) {
    kx::log_error(who() + ": \"" + name + "\" cannot be made: " + e.what());
    return;
  }
  kx::Transform& t = copy->transform();
  if (as_bullet && !kind().shell_half_turn) {
    // Read before the rotation is overwritten: the template's local value is then applied in world
    // space, so the muzzle's own rotation does not add to it.
    const kx::Quat own = t.local_rotation();
    t.set_local_position({});
    t.set_rotation(own);  // as a world rotation, as the template gives it
  } else {
    t.set_local_position({});
    // For a kind with shell_half_turn this branch handles the muzzle flash as well as the bullet,
    // so both get the half turn.
    t.set_local_rotation(kind().shell_half_turn ? kx::Quat::angle_axis(180, kx::Vec3::up())
                                                : kx::Quat::identity());
  }
}

void GroundVehicle::spawn_effect(const std::string& name, kx::Vec3 at) {
  if (name.empty()) return;
  try {
    kx::engine().instantiate_template(name, at, kx::Quat::identity());
  } catch (const std::exception& e) {
    kx::log_error(who() + ": \"" + name + "\" cannot be made: " + e.what());
  }
}

void GroundVehicle::ApplyDamage(int DamageValue) {
  // Keeps BlastVehicle to a single run: with 30 health, a hit of 50 leaves -20 and blasts, and the
  // next hit stops here. health() returns a reference, so the subtraction lands in the kind's own
  // field.
  if (health() <= 0) return;
  health() -= static_cast<float>(DamageValue);
  if (health() <= 0) BlastVehicle();
}

void GroundVehicle::halt_agent() {
  if (kx::NavMeshAgent* a = agent.get()) {
    a->is_stopped = true;
    a->set_destination(transform().position());
    // Comes last, after the agent has its final orders. From then on arrived() is true, because
    // the agent is no longer enabled.
    a->set_enabled(false);
  }
}

// Reuses a body the part already has. The vehicle object is the group key for each part, which is
// what keeps the parts of one wreck from colliding with each other.
kx::Rigidbody* GroundVehicle::give_body(kx::Object& o) {
  kx::Rigidbody* body = o.get_component<kx::Rigidbody>();
  if (!body) body = o.add_component<kx::Rigidbody>();
  body->set_collision_group(&object());
  return body;
}

void GroundVehicle::leave_wave() {
  // Without a Level_Info only the markers are removed.
  if (Level_Info* waves = Level_Info::myScript.get()) waves->remove_enemy(&object());
  for (kx::MinimapMarker* marker : object().get_components_in_children<kx::MinimapMarker>(true))
    marker->destroy();
}
