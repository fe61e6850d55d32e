// AircraftTest: the enemy bomber of a third-person wave, making bombing runs over the
// player's soldier until it is shot down.
//
// A run: after Start_Delay (the first run) or 0.01 s, an approach step every 0.01 s
// (GotoTarget) levels the aircraft and moves it, keeping its height, a fixed share of the
// horizontal gap to the player (the gap times Aircraft_Speed times the frame's duration);
// whenever the gap is within 0.2 past a multiple of 5 it looks at the point 10 above the
// player. Once the player is no longer ahead of it, or within 20 units, it flies on to
// TargetPoint at Aircraft_Speed units a step (GotoTargetOffset); there it waits 1 s
// (GotoBase), reappears at SpawnPoints, level, and starts the next run. Every Bomb_Delay
// seconds, through every phase, a bomb drops 2 units below it if the player is within 40
// units horizontally.
//
// Damage counts while Plane_Health is above 0; the blow that takes it to 0 or below
// crashes it once: the crash particle burns on it, it falls under a rigid body with a
// spin, every step of its flight stops. It leaves the wave's live list when it first
// touches anything (an explosion where it touched, then it is gone).
//
// Choices of this game:
// - A crashed bomber whose 5 s run out before it has touched anything (it came down on
//   nothing) also leaves the wave's live list then, once; otherwise the wave could never
//   end.
// - Without TargetPoint the run turns back to the base at once instead of flying out;
//   without SpawnPoints it starts the next run from where it is. Each is reported once,
//   with the object's path.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class AircraftTest : public kx::Component {
 public:
  static constexpr float kStep = 0.01f;            // seconds between flight steps
  static constexpr float kDropReach = 40.0f;       // bombs fall only this near, horizontally
  static constexpr float kTurnAwayWithin = 20.0f;  // the approach ends this near
  static constexpr float kLookEvery = 5.0f;        // looks at the player at each 5 units of gap
  static constexpr float kLookWindow = 0.2f;
  static constexpr float kLookAbove = 10.0f;
  static constexpr float kBombBelow = 2.0f;
  static constexpr float kAtExit = 1.0f;      // units: the exit point is reached
  static constexpr float kWaitAtExit = 1.0f;  // seconds
  static constexpr float kDestroyAfterCrash = 5.0f;

  static inline kx::Handle<AircraftTest> myScript;

  // ---- scene values and state, in the game's order ----
  kx::Handle<kx::Object> SpawnPoints;
  kx::Handle<kx::Object> TargetPoint;
  std::string Bomb;
  std::string CrashParticle;
  std::string ExplosionTemplate;
  kx::Handle<kx::Object> Player;
  float Plane_Health = 100;
  float Bomb_Delay = 1;
  float Aircraft_Speed = 0.3f;
  float Distance = 0;
  kx::Vec3 Aircraft_Direction;
  float Start_Delay = 2;

  bool crashed = false;
  bool left_wave = false;
  int runs = 0;  // runs begun (the first included)

  void GotoTarget();
  void GotoTargetOffset();
  void DropBomb();
  kx::Routine GotoBase();
  void ApplyDamage(int DamageValue);
  void CrashLand();
  // The end of the wreck: out of the wave's live list (if a contact has not done that) and
  // gone.
  void destroy_wreck();

  void on_create() override;
  void on_start() override;
  void on_collision_enter(const kx::Collision& c) override;

 private:
  float horizontal_gap() const;
  bool told_no_exit_ = false, told_no_base_ = false;
};
