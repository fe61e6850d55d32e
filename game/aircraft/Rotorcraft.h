// Rotorcraft: what the enemy helicopter (HelicopterManager) and the attack drone
// (DroneManager) of the third-person waves share. Each kind registers these members under
// its own field names (HelicopterHealth or DroneHealth, Helicopter or Drone, ...) and
// states what differs in its Kind.
//
// Its life: a wait of StartDelay after set-up, then the approach, a tick every 0.025 s
// (DroneFly) that moves Body along the straight line from where it started toward where the
// player stands now, by Speed of the way per tick, with a sideways and a vertical sway read
// from the two curves of mAnimationCurves; once the way is done or the player is within
// OffsetDistance, hovering (DroneFlywhenShoot, every 0.1 s) on half an ellipse on the +z
// side of the last approach point, and a shot every second (DroneShooting): a ray 100 units
// along the component's own forward direction from a point shifted sideways by up to
// Player_Offset; on a hit the tracers and muzzle flashes show at the muzzles, and a hit on
// the player (while the player has health) costs 0 or the kind's damage, with equal chance.
// Damage (ApplyDamage) counts only while Health is above 0; the first blow that takes it to
// 0 or below crashes the aircraft once (CrashLand): every step stops, the crash particle
// burns on it, it falls under physics as the kind says, and it leaves the wave's live list
// at once, so the wave can end while the wreck still falls.
//
// Choices of this game:
// - mvTempPos starts at the start point, so an approach that ends before its first move
//   (a Speed above 1) hovers where it is instead of round the world's origin.
// - A hover swing of no width (SideHoverMovementOffset 0) stays at the hover centre
//   instead of dividing by zero.
// - Fewer than two sway curves are reported once (object path) and sway nothing.
// - The shot's ray passes through the layer "Enemy" (the aircraft's own parts and its
//   wave's soldiers) and through triggers.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/physics/queries.h"

class Rotorcraft : public kx::Component {
 public:
  static constexpr float kFlyTick = 0.025f;    // seconds between approach ticks
  static constexpr float kHoverTick = 0.1f;    // seconds between hover ticks
  static constexpr float kShotEvery = 1.0f;    // seconds between shots
  static constexpr float kShotReach = 100.0f;  // units of the shot's ray
  static constexpr float kSwayScale = 5.0f;    // units of sway per unit of curve value
  static constexpr float kCurveStep = 0.001f;  // curve time added per approach tick

  // What tells the two kinds apart.
  struct Kind {
    const char* hit_line;  // the log line of a hit on the player
    int damage;            // a hit costs 0 or this, with equal chance
    bool turns_on_approach;
    // Which muzzles show a tracer (the muzzle flash shows at both).
    bool tracer_at_1, tracer_at_2;
  };

  // ---- scene values and state, in the game's order (see each kind for its names) ----
  kx::RaycastHit hit;
  std::vector<kx::AnimationCurve> mAnimationCurves;
  kx::Handle<kx::Object> Body;
  kx::Handle<kx::Object> PlayerPos;
  kx::Vec3 mvStartPos, mvTempPos, startPosition, currentPosition;
  float mfTime = 0;
  float mfCurvetime1 = 0;
  float Player_Offset = 0.5f;
  float ShootHoverspeed = 1;
  float counter = 0;
  float SideHoverMovementOffset = 6;
  float ForwardHoverMovementOffset = 2;
  float Health = 100;
  float StartDelay = 1;
  float OffsetDistance = 20;
  float Speed = 0.005f;
  float Dist = 0;
  bool IsShooting = true;
  std::string Bullet;
  kx::Handle<kx::Object> Bullet_Pos1, Bullet_Pos2;
  std::string Muzzle_Effect;
  std::string CrashParticle;

  bool crashed = false;    // CrashLand has run
  bool left_wave = false;  // out of the wave's live list

  void ApplyDamage(int DamageValue);
  void DroneFly();
  void DroneFlywhenShoot();
  void DroneShooting();
  void CrashLand();
  static kx::Vec3 LinearMove(kx::Vec3 pStart, kx::Vec3 pEnd, float pTime);

  void on_start() override;

 protected:
  explicit Rotorcraft(const Kind& kind) : kind_(kind) {}
  // The kind's part of the crash, after the particle and before the wave list.
  virtual void crash_physics() = 0;
  // The kind's minimap marker: switched off (helicopter) or removed (drone).
  virtual void drop_marker() = 0;
  // The second increment of mfTime for the progress after the speed step; a drone also
  // rolls by its band here.
  virtual float second_step(float progress) = 0;

 private:
  kx::Transform* body() const;
  float sway(size_t curve) const;
  void show_at(const kx::Handle<kx::Object>& muzzle, bool tracer);

  const Kind& kind_;
  bool told_curves_ = false;
};
