/*
 * Runs the player's throw for either kind through the pointers in kind_: activate takes one from
 * the store and hangs the copy, release_copy aims it and starts the flight, and landing calls the
 * kind's blast.
 */
#include "game/explosives/HandThrow.h"

#include "engine/store/store.h"
#include "game/explosives/Throw.h"

namespace explosives {

void HandThrow::on_create() {
  kx::Store& store = kx::prefs();
  if (!store.has(*kind_.count_key)) store.set_int(*kind_.count_key, kStartingCount);
}

void HandThrow::activate() {
  kx::Store& store = kx::prefs();
  const int left = store.get_int(*kind_.count_key);
  if (left <= 0) {
    kx::log_info(kind_.none_left);
    return;
  }
  kx::Object* copy = copy_into_hand(*kind_.model, kind_.at->get(), kind_.hand->get());
  // Leaves before flag and store change, so a failed copy costs nothing.
  if (!copy) return;
  *kind_.ready = false;
  store.set_int(*kind_.count_key, left - 1);
  ++Throws;
  *kind_.copy = copy;
  invoke(kind_.release_op, kReleaseSeconds);
}

void HandThrow::release_copy() {
  kx::Object* copy = kind_.copy->get();
  // The copy vanished in the hand: the flag is set again to allow another throw, but the count is
  // not given back.
  if (!copy) {
    *kind_.ready = true;
    return;
  }
  explosives::release(*copy);
  myTransform = copy;
  Target = camera_aim_point(Target, kAimRay);
  set_trail_time(*copy, kTrailSeconds);
  start_routine(SimulateProjectile(), "SimulateProjectile");
}

kx::Routine HandThrow::SimulateProjectile() {
  return fly({.copy = kind_.copy,
              .aim = [this] { return Target; },
              .range = RangeValue,
              .angle = firingAngle,
              .gravity = gravity,
              .distance_flown = &DistNew,
              .lost = [this] { *kind_.ready = true; },
              .land = kind_.blow_up});
}

}  // namespace explosives
