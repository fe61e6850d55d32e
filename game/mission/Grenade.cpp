/*
 * Runs a fuse against game time and turns its end into a blast. on_enable fixes the end time,
 * on_update compares the clock with it, and Explode places the pooled effect, pushes nearby bodies
 * and finishes with Disableit.
 */
#include "game/mission/Grenade.h"

#include "engine/core/clock.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/queries.h"
#include "engine/physics/rigidbody.h"
#include "game/mission/Poolmanager.h"

void Grenade::on_enable() {
  countdown = delay;
  explode_time = kx::game_time() + delay;
}

void Grenade::on_update() {
  countdown = static_cast<float>(explode_time - kx::game_time());
  if (kx::time_reached(explode_time) && !hasExploded) {
    Explode();
    hasExploded = true;
  }
}

void Grenade::Explode() {
  kx::Vec3 at = transform().position();
  // Without a pool the handle is empty; the blast still pushes bodies and the grenade still
  // switches off.
  Expolsionobj = Poolmanager::Obj ? Poolmanager::Obj->GetPoolobject(Poolmanager::kGrenadeExplosion)
                                  : kx::Handle<kx::Object>();
  if (Expolsionobj) Expolsionobj->transform().set_position(at);
  for (kx::Collider* c : kx::physics::overlap_sphere(at, radius))
    if (kx::Rigidbody* rb = c->attached_rigidbody()) rb->add_explosion_force(force, at, radius);
  Disableit();
}

void Grenade::Disableit() {
  object().set_active(false);
  // Both velocities are cleared so that the old motion does not carry over if the object is used
  // again.
  if (kx::Rigidbody* rb = object().get_component<kx::Rigidbody>()) {
    rb->set_velocity({});
    rb->set_angular_velocity({});
  }
}

KX_COMPONENT(Grenade) {
  t.field("delay", &Grenade::delay);
  t.field("radius", &Grenade::radius);
  t.field("force", &Grenade::force);
  t.field("countdown", &Grenade::countdown);
  t.field("explode_time", &Grenade::explode_time);
  t.field("hasExploded", &Grenade::hasExploded);
  t.field("Expolsionobj", &Grenade::Expolsionobj);
  t.op("Explode", &Grenade::Explode);
  t.op("Disableit", &Grenade::Disableit);
}
