/*
 * Passes a hit on a body zone to its soldier with scaled damage, and pushes the zone's body when
 * asked.
 */
#include "game/mission/Hitbox.h"

#include "engine/core/object.h"
#include "game/mission_ai/AIbehaviour.h"

void Hitbox::Applydamage(int damagevalue, kx::Vec3 dir, kx::Handle<kx::Rigidbody> hitobject) {
  if (kx::Rigidbody* own = object().get_component<kx::Rigidbody>()) hitobject = own;
  if (AIbehaviour* soldier = _CurrentAIbehaviour.get())
    soldier->CheckDamage(damagevalue * Multiplier, dir, hitobject);
}

bool Hitbox::is_on_dead_soldier() const {
  const AIbehaviour* soldier = _CurrentAIbehaviour.get();
  return soldier && soldier->IsDead;
}

kx::Routine Hitbox::AddForceVector(kx::Vec3 fv) {
  // The body is looked up after the wait, not before it.
  co_await kx::next_frame();
  if (kx::Rigidbody* rb = object().get_component<kx::Rigidbody>())
    rb->add_force(fv * kPushScale, kx::ForceMode::Impulse);
}

KX_COMPONENT(Hitbox) {
  t.field("_CurrentAIbehaviour", &Hitbox::_CurrentAIbehaviour);
  t.field("Multiplier", &Hitbox::Multiplier);
  t.op("Applydamage", &Hitbox::Applydamage);
  t.routine("AddForceVector", &Hitbox::AddForceVector);
}
