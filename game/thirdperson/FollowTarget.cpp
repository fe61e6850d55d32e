/*
 * Keeps a target for the camera rig, calls Follow from the physics step, and finds the rig's
 * camera and tilt joint at creation.
 */
#include "game/thirdperson/FollowTarget.h"

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/camera.h"

void FollowTarget::find_player() {
  // A failed search leaves the old target in place.
  if (kx::Object* p = kx::engine().find_with_tag("Player")) target = p;
}

void FollowTarget::on_start() {
  if (autoTargetPlayer && !target) find_player();
}

void FollowTarget::on_fixed_update() {
  if (autoTargetPlayer && (!target || !target->active_in_hierarchy())) find_player();
  if (!target) return;
  if (kx::Rigidbody* body = target->get_component<kx::Rigidbody>(); body && !body->is_kinematic())
    Follow(kx::fixed_delta_time());
}

void Pivot::on_create() {
  if (kx::Camera* c = object().get_component_in_children<kx::Camera>(true)) {
    cam = &c->object();
    // For rig > joint > holder > camera, this picks the joint.
    if (kx::Object* holder = c->object().parent_object()) pivot = holder->parent_object();
  }
}
