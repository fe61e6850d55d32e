// Hitbox: one body zone of an enemy soldier (head, chest, a limb). The player's shot on
// the zone reaches its soldier with the zone's damage multiplier; when the soldier dies
// of that shot the zone's bone is pushed along the shot, one frame after the ragdoll has
// become physical.
#pragma once
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"

class AIbehaviour;

class Hitbox : public kx::Component {
 public:
  static constexpr float kPushScale = 50.0f;  // impulse per unit of shot direction

  kx::Handle<AIbehaviour> _CurrentAIbehaviour;
  int Multiplier = 1;

  // `hitobject` is the rigid body the shot met, or none; the zone's own body wins.
  void Applydamage(int damagevalue, kx::Vec3 dir, kx::Handle<kx::Rigidbody> hitobject);
  // A routine: one frame later the zone's body gets an impulse of fv x kPushScale.
  kx::Routine AddForceVector(kx::Vec3 fv);
  // The zone belongs to a soldier who is already dead (a zone of no soldier is not).
  bool is_on_dead_soldier() const;
};
