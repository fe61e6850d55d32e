/*
 * Moves a shot along its muzzle's local Z axis until its first solid contact, with hit_ as the
 * latch that ends both movement and further contacts.
 */
#include "game/vehicles/VehicleShot.h"

#include "engine/core/clock.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

void VehicleShot::on_update() {
  if (hit_) return;
  kx::Transform& t = transform();
  t.set_local_position(
      kx::move_towards(t.local_position(), {0, 0, out() * BulletRange}, BulletSpeed * kx::delta_time()));
}

void VehicleShot::on_trigger_enter(kx::Collider& other) {
  if (hit_ || other.is_trigger()) return;
  // Set before hit runs, so a contact that arrives meanwhile is ignored.
  hit_ = true;
  hit(other);
}

void VehicleShot::Disable_Bullet() {
  hit_ = true;
  object().destroy();
}
