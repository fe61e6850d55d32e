// FallenBody: the fallen body of an enemy soldier (model variant 2 of EnemyStatus.EnemyMeshs)
// as a jointed ragdoll. Its bones are dynamic bodies joined to the torso (ConeTwistJoint),
// waiting in the soldier's rest pose while the body is hidden. When EnemyStatus shows it at
// death:
//   - it takes the pose the hips have at that moment (standing, crouched, leaning);
//   - its bones stop colliding with each other, and the soldier's body zones turn into
//     triggers (shots and blasts still find them; the body no longer lands on them);
//   - the gun model the soldier held (`heldGun`) is hidden: the body carries a copy of it
//     that falls with the torso;
//   - a frame later the upper body (the torso and the bones above its origin) is pushed at
//     `pushSpeed` along the ground, away from the player (backwards when there is no
//     player), so the body trips over its legs and falls as one.
// The bones sleep once at rest and freeze (engine/physics/rigidbody.h), so a body lying
// still costs nothing until the fade removes the soldier. Shown again, it is left as it lies.
#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"

class FallenBody : public kx::Component {
 public:
  kx::Handle<kx::Object> hips;      // where the body starts
  kx::Handle<kx::Rigidbody> torso;  // the upper body's bone
  kx::Handle<kx::Object> heldGun;   // the living soldier's gun model
  float pushSpeed = 3;              // metres per second, given to the upper body

  void on_enable() override;
  kx::Routine Push(kx::Vec3 v);

 private:
  bool fallen_ = false;
};
