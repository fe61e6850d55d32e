/*
 * Turns the waiting ragdoll into a falling body the first time it is enabled. on_enable aligns it
 * with the hips, changes what may collide, then works out a level push and hands it to the Push
 * routine. The push direction is measured from the position just taken from the hips, so the
 * alignment must come first.
 */
#include "game/thirdperson_ai/FallenBody.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

void FallenBody::on_enable() {
  if (fallen_) return;
  fallen_ = true;
  if (kx::Object* h = hips.get()) {
    transform().set_position(h->transform().position());
    transform().set_rotation(h->transform().rotation());
  }
  if (kx::Object* gun = heldGun.get()) gun->set_active(false);
  // Only the direct parent is taken as the soldier, so the body must sit immediately under it.
  const kx::Object* soldier = transform().parent() ? &transform().parent()->object() : &object();
  for (kx::Rigidbody* bone : object().get_components_in_children<kx::Rigidbody>())
    bone->set_collision_group(soldier);
  // Colliders of the ragdoll are skipped, since the bones must stay solid to land on the ground.
  for (kx::Collider* zone : soldier->get_components_in_children<kx::Collider>())
    if (!zone->attached_rigidbody() && !zone->transform().is_child_of(transform())) zone->set_trigger(true);
  kx::Rigidbody* push = torso.get();
  if (!push) return;
  kx::Vec3 away = -transform().forward();
  if (const kx::Object* player = kx::engine().find_with_tag("Player")) {
    kx::Vec3 d = transform().position() - player->transform().position();
    d.y = 0;
    // An offset of (4, 0, 3) from the player normalises to (0.8, 0, 0.6), which a pushSpeed of 3
    // makes (2.4, 0, 1.8). A player at almost the same spot leaves the backward direction in
    // place.
    if (d.sqr_length() > 1e-6f) away = d;
  }
  away.y = 0;
  if (away.sqr_length() < 1e-12f) return;
  start_routine(Push(away.normalized() * pushSpeed), "Push");
}

// A frame later, once the bones are in the world where the hips were: the torso and every
// bone hung above its origin (head, arms), so the legs trip the body over.
kx::Routine FallenBody::Push(kx::Vec3 v) {
  co_await kx::next_frame();
  const kx::Rigidbody* t = torso.get();
  if (!t) co_return;
  const float waist = t->transform().position().y;
  // The torso needs its own test because it is not above its own height. Each pushed bone keeps
  // its vertical speed.
  for (kx::Rigidbody* bone : object().get_components_in_children<kx::Rigidbody>())
    if (bone == t || bone->transform().position().y > waist)
      bone->set_velocity(v + kx::Vec3{0, bone->velocity().y, 0});
}

KX_COMPONENT(FallenBody) {
  t.field("hips", &FallenBody::hips);
  t.field("torso", &FallenBody::torso);
  t.field("heldGun", &FallenBody::heldGun);
  t.field("pushSpeed", &FallenBody::pushSpeed);
  t.routine("Push", &FallenBody::Push);
}
