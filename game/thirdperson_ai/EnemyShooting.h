// EnemyShooting: the per-frame driver of an enemy soldier (EnemyStatus). Every frame, in
// this order, it
//   1. starts a throw timer for a thrower in G_StndFire once the last one has ended, while
//      the player was more than 10 units away at the previous frame;
//   2. measures the distance to the player (Dist_bw_Player);
//   3. notices a change of CurrentEnemyState since the previous frame: TempState takes the
//      previous state and the new state's entry actions run (several changes within one
//      frame count as one);
//   4. keeps a dead soldier inert: every pending call of the three components cancelled,
//      the agent halted where it lies, firing and every routine stopped;
//   5. copies the state number to the animator integer "AnimCount";
//   6. in StandandFire and G_StndFire cancels the route stepping;
//   7. in IdleWalk looks for the player (Investigate): within Sight_Distance, inside the
//      cone of half-angle Enemy_DetectAngle ahead, and with a clear line at eye height
//      (Height_Damp) through the layers "Guns", "Enemy" and "Barrier", on which the first
//      collider met is the player's; seeing the player alerts the whole wave;
//   8. in the states that fire or hold (StandandFire, CrouchFire, Crouch, StandFireforFR,
//      G_StndFire, G_Throw) turns to face the player across the ground.
//
// Entry actions:
//   death states    leave the wave list, Level_Info.checkEnemies(), and alert the wave in
//                   play (a wave brought in by this death) if any of it walks or idles
//   Alert           halt; after AlertTime every soldier of the wave takes its own
//                   NextEnemyState and this one moves again
//   StandandFire, CrouchFire, CrouchHit   hold position, halt, fire, stop the route stepping
//   G_Run           look for the first crouch point every 0.01 s; there: G_StndFire
//   G_StndFire      fire, start a throw timer, halt, hold position
//   StandFireforFR  fire             FiretoRun   stop firing
//   Run             stop firing; look for a crouch point every 0.01 s; there: CrouchFire
//   G_Throw         halt, hold position, stop firing; 2 s later G_StndFire
// Firing: after ShootInitialDelay, one shot every interval drawn once from
// Time_Btwn_Shots_Minval to Time_Btwn_Shots_Maxval, in the firing states only. A shot is one
// ray towards the player's body (1 unit above the player's origin), its origin moved along
// the world's x axis by a draw from -Player_Offset to +Player_Offset. A ray that meets the
// player hurts it (PlayerManager.PlayerDamage, HurtValue, 25 more when nearer than
// DamageHighRange) unless the player crouches in cover, and a hit that leaves the player
// without health opens the extra-life offer. Every shot shows the muzzle effect
// (Fire_Particle) and a bullet trail (the live WeaponManger's BulletLine) flying to where
// the ray ended, and takes a round from the magazine; an empty magazine reloads for
// ReloadTime (StandReload, CrouchReload or StandReloadforFR) and refills to 10, except a
// thrower's in G_StndFire, which refills at once. A thrower's throw timer waits
// Throw_Delay and throws (G_Throw, Enemy_GranedeManager.Enemy_GrenadeActivate) when the
// player is between Min_ThrowDist and Max_ThrowDist away, both bounds excluded.
//
// Choices of this game, where the rules would shoot the soldier's own feet:
// - A shot leaves at the height of the muzzle (Bullet_Pos) above the soldier's position,
//   not at its feet: from the feet a soldier crouched behind cover would hit the cover
//   every time. The soldier's own body zones never stop its shots, and trigger zones
//   (crouch points) stop no shot and no sight line.
// - A running soldier picks its crouch point once, at the first look after it starts to
//   run, and keeps it until it gets there; picking afresh every 0.01 s among several points
//   would leave it wavering between them.
// - Copies of the muzzle effect and the trail are removed a little after they are done
//   (kMuzzleLifetime, kTrailLifetime); a trail that meets nothing flies 100 units on.
// - A state number outside the enumeration (a scene value, a NextEnemyState) is reported
//   with the soldier's path and becomes StandandFire: the soldier stands and fights where
//   it is.
#pragma once
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

class EnemyStatus;
class EnemyPatrol;

class EnemyShooting : public kx::Component {
 public:
  static constexpr float kRayLength = 100.0f;
  static constexpr float kAimHeight = 1.0f;                // shots aim this far above the player's origin
  static constexpr int kMagazine = 10;                     // rounds after a reload
  static constexpr int kCloseRangeBonus = 25;              // damage added nearer than DamageHighRange
  static constexpr float kCoverCheckSeconds = 0.01f;       // how often a running soldier looks for cover
  static constexpr float kThrowRecover = 2.0f;             // seconds in G_Throw
  static constexpr float kThrowMinPlayerDistance = 10.0f;  // the per-frame throw timer needs more
  static constexpr float kDefaultMinThrow = 10.0f, kDefaultMaxThrow = 30.0f;
  static constexpr float kEffectOffSeconds = 1.0f;  // the muzzle effect is switched off then
  static constexpr float kMuzzleLifetime = 1.5f;    // and removed then
  static constexpr float kTrailSeconds = 0.1f;      // the trail's flight
  static constexpr float kTrailLifetime = 0.6f;
  static constexpr const char* kAnimCount = "AnimCount";

  static inline kx::Handle<EnemyShooting> myScript;

  // ---- scene values and state, in the game's order ----
  std::string Fire_Particle;  // template of the muzzle effect
  kx::Handle<kx::Object> player;
  kx::Handle<kx::Object> LookAt_Obj;
  kx::Handle<kx::Object> Bullet_Pos;
  kx::Handle<EnemyStatus> EnemyStatus_Script;
  kx::Handle<EnemyPatrol> EnemyPatrol_Script;
  kx::Handle<kx::Component> EnemyG_Script;  // the thrower's Enemy_GranedeManager, if any
  float Sight_Distance = 30;
  float Height_Damp = 1.6f;
  float ReloadTime = 2;
  float CrouchTime = 0;
  float AlertTime = 1;
  float ShootInitialDelay = 0.5f;
  float Time_Btwn_Shots_Minval = 0.8f, Time_Btwn_Shots_Maxval = 1.4f;
  float Throw_Delay = 4;
  float Enemy_FOV_Angle = 0;
  float Enemy_DetectAngle = 60;
  float Enemy_Player_Dist = 0;
  float Normval = 0, Minvel = 0, Maxvel = 1;
  int Layer_mask = 0;
  int BeforeHurtstate = 0;
  int Counter = 2;
  kx::Vec3 TargetDir;
  kx::Handle<kx::Animator> EnemyAnimator;
  bool Is_Throw = true;
  int HurtValue = 5;
  kx::Handle<kx::Object> _obj;
  float Player_Offset = 0.5f;
  float Min_ThrowDist = 0, Max_ThrowDist = 0;
  float Dist_bw_Player = 0;
  bool onceflag = true;
  float DamageHighRange = 5;

  // ---- working state of this game ----
  int crouch_point_choice = -1;  // the crouch point a running soldier heads for, -1 for none yet
  int shots_fired = 0;

  void CancelShootInvoke();
  void Investigate();
  void ShootPlayer();
  void Disable_ShootEffect();
  void CheckCrouchpoints();
  void CheckCrouchpoints_for_G_Run();
  kx::Routine AlertWaitTime();
  kx::Routine EnemyReloadGun();
  kx::Routine ChngetoG_Thow();
  kx::Routine DelayForG_StndFire();

  void on_create() override;
  void on_update() override;
  void on_late_update() override;

 private:
  void entry_actions(int state);
  void start_firing();
  void dead_step();
  void face_player();
  void show_shot(kx::Vec3 end);
  void check_state_number();
  void copy_anim_count();
  kx::Vec3 player_position() const;
  bool own_collider(const kx::Object* o) const;
  void throw_now();

  // What the last turn toward the player started from and gave: the same turn again is
  // not made (it would change nothing, yet mark every collider of the soldier as moved).
  struct Facing {
    kx::Vec3 from, at;
    kx::Quat parent, result;
  };
  Facing faced_;
  bool have_faced_ = false;
};
