/*
 * Opens a door once, by a tween started from the trigger callback, with Is_Rotate barring a second
 * start.
 */
#include "game/aircraft/DoorRotate.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"

void DoorRotate::on_create() {
  myScript = this;
}

void DoorRotate::on_trigger_enter(kx::Collider& other) {
  if (!other.object().compare_tag("Player") || Is_Rotate) return;
  kx::log_info("Entered---");
  // Set before the check below, so a missing Rotate_obj is logged once and not at each entry.
  Is_Rotate = true;
  if (!Rotate_obj) {
    kx::log_error(object().path() + ": DoorRotate.Rotate_obj is not set");
    return;
  }
  const kx::Vec3 e = Rotate_obj->transform().euler_angles();
  kx::Tween::rotate_to(Rotate_obj, {e.x, e.y, kOpenZ}, kSeconds, {.ease = "linear", .delay = kDelay});
}

KX_COMPONENT(DoorRotate) {
  t.static_field("myScript", &DoorRotate::myScript);
  t.field("Rotate_obj", &DoorRotate::Rotate_obj);
  t.field("Is_Rotate", &DoorRotate::Is_Rotate);
}
