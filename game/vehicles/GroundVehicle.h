// GroundVehicle: what the enemy tank (PanzerManager) and the gun truck (VehicleAmmoManager)
// share. Both are wave enemies of third-person levels that drive on the navigation mesh to
// the first of their patrol points, turn their gun toward the player once the player has
// come within Fire_Range, fire after a delay, turn and fire again while the level is in
// play and the player lives, take damage from the player's grenade and fire-bottle blasts
// and, at zero health, are blown up under physics and leave the wave list.
//
// The cycle, on the game clock:
//   creation        player by tag "Player", the agent at the vehicle's speed with automatic
//                   braking, heading for Patrol_Points[0]; GotoNextPoint every 0.25 s
//   GotoNextPoint   the kind's own drive check (tracks or wheels); on arrival (remaining
//                   distance 0) the aim step repeats every 0.01 s and the drive check ends
//   every frame     DistanceTo the player; within Fire_Range Is_Aim becomes true for good
//   aim step        while Is_Aim and health above 0: the direction to the player with its
//                   vertical part clamped to +-aim_rise (not normalised again), the turn
//                   toward it by min(1, frame time / (angle / 10)) of the way; a turn that
//                   arrives logs "CALLING TIMES1", ends the aim and schedules the shot
//                   fire_delay seconds later
//   shot            nothing, for good, unless the level is in play and the player is not
//                   dead; else the bullet and the muzzle flash as children of Bullet_Pos
//                   at its origin, and the aim step again every 0.01 s
//   ApplyDamage     while health is above 0: health minus the damage; at 0 or below the
//                   kind's BlastVehicle, once
//
// Kind by kind (the table below): the aim op names, how steep the aim may be, the shot's
// log line and the bullet's rotation under the muzzle point.
//
// Bad scene values (choices of this game, each logged once with the vehicle's path): no
// patrol point 0 makes the vehicle's own position its firing position; a vehicle or patrol
// point off the navigation mesh drives as near as the mesh allows (or not at all) and fights
// from there; no player leaves it waiting in position. A tank without a navigation agent
// ends all its steps at its first drive check, as its drive check says; a truck without one
// fights from where it stands.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace kx {
class Rigidbody;
}

class GroundVehicle : public kx::Component {
 public:
  static constexpr float kDriveCheckSeconds = 0.25f;
  static constexpr float kAimStepSeconds = 0.01f;
  static constexpr float kFirstAimSeconds = 0.001f;        // the first aim step after arrival
  static constexpr float kTurnDegreesPerSecondShare = 10;  // TimetoAim = ShootAngle / 10
  // A patrol point farther than this (units, across the ground) from where the mesh lets the
  // vehicle go is reported as off the mesh.
  static constexpr float kOffMeshReport = 1.0f;

  struct Kind {
    const char* type;       // "PanzerManager"
    const char* noun;       // "tank", for the log
    const char* aim_op;     // the repeating aim step
    const char* shoot_op;   // the shot
    const char* shoot_log;  // written as the shot goes
    float aim_rise;         // the most the aim's vertical part may be, either way
    bool shell_half_turn;   // the bullet's local rotation: a half turn about Y (else its own)
    const char* no_agent;   // what a vehicle without a navigation agent does, for the log
  };

  // ---- scene values and state the kinds share, in the game's order ----
  kx::Handle<kx::Object> Player;
  std::string Bullet;  // template of the bullet
  std::vector<kx::Handle<kx::Object>> Patrol_Points;
  kx::Handle<kx::Object> Bullet_Pos;
  float Fire_Range = 30;
  float donePercentage = 0;
  float ShootAngle = 0;
  float TimetoAim = 0;
  kx::Vec3 Shoot_Direction;
  kx::Quat AimDirection;
  int DestPoint = 0;
  kx::Handle<kx::NavMeshAgent> agent;
  float DistanceTo = 0;
  bool Is_Aim = false;
  std::string Muzzle_Effect;  // template of the muzzle flash

  kx::NavMeshAgent* Agent() const { return agent.get(); }
  kx::Handle<kx::NavMeshAgent> agent_handle() const { return agent; }

  // The turret or gun that turns toward the player, the health, the navigation speed and
  // the delay from an aim to its shot, under each kind's own names.
  virtual const Kind& kind() const = 0;
  virtual kx::Object* aimed_part() const = 0;
  virtual float& health() = 0;
  virtual float drive_speed() const = 0;
  virtual float fire_delay() const = 0;
  virtual void BlastVehicle() = 0;

  void ApplyDamage(int DamageValue);
  void on_create() override;
  void on_update() override;

 protected:
  // Logs, once per vehicle, what is wrong with its scene values.
  void check_position();
  // Remaining distance 0: arrived (a vehicle without a usable agent stands where it is).
  bool arrived() const;
  // Arrival: the aim step starts repeating and the drive check ends.
  void start_aiming();
  void aim_step();
  // The shot; false when the level is not in play or the player is dead.
  bool shoot();
  // The agent halts with the vehicle's own position as its destination and is switched off.
  void halt_agent();
  // A new rigid body on `o`, one of the wreck's parts (which do not push each other apart).
  kx::Rigidbody* give_body(kx::Object& o);
  // Out of Level_Info.Enemies_in_Wave (checkEnemies follows), its minimap markers gone.
  void leave_wave();
  std::string who() const;
  // A copy of the template `name` at `at` with no rotation (none for an empty name).
  void spawn_effect(const std::string& name, kx::Vec3 at);

 private:
  void spawn_at_muzzle(const std::string& name, bool as_bullet);
  kx::Vec3 wanted_;  // the firing position asked for
  bool position_checked_ = false;
  bool warned_no_player_ = false;
};
