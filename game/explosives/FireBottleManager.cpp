#include "game/explosives/FireBottleManager.h"

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/explosives/FireBottleExposion.h"
#include "game/explosives/Throw.h"
#include "game/progress/MyGamePrefs.h"

void FireBottleManager::on_create() {
  myScript = this;
  kx::Store& store = kx::prefs();
  if (!store.has(MyGamePrefs::TotalFireBottles)) store.set_int(MyGamePrefs::TotalFireBottles, kStartingCount);
}

void FireBottleManager::FireBottleActivate() {
  kx::Store& store = kx::prefs();
  const int left = store.get_int(MyGamePrefs::TotalFireBottles);
  if (left <= 0) {
    kx::log_info("No fire bottles left");
    return;
  }
  kx::Object* copy = explosives::copy_into_hand(FireBottleObj, FireBottlePos.get(), FireBottleParent.get());
  if (!copy) return;
  Is_FireBottleReady = false;
  store.set_int(MyGamePrefs::TotalFireBottles, left - 1);
  ++Throws;
  CloneFireBottleObj = copy;
  invoke("CheckFireBottleDestination", kReleaseSeconds);
}

void FireBottleManager::CheckFireBottleDestination() {
  kx::Object* copy = CloneFireBottleObj.get();
  if (!copy) {
    Is_FireBottleReady = true;
    return;
  }
  explosives::release(*copy);
  myTransform = copy;
  Target = explosives::camera_aim_point(Target, kAimRay);
  explosives::set_trail_time(*copy, kTrailSeconds);
  start_routine(SimulateProjectile(), "SimulateProjectile");
}

kx::Routine FireBottleManager::SimulateProjectile() {
  return explosives::fly({.copy = &CloneFireBottleObj,
                          .aim = [this] { return Target; },
                          .range = RangeValue,
                          .angle = firingAngle,
                          .gravity = gravity,
                          .distance_flown = &DistNew,
                          .lost = [this] { Is_FireBottleReady = true; },
                          .land =
                              [](kx::Object& copy) {
                                if (FireBottleExposion* blast = copy.get_component<FireBottleExposion>())
                                  blast->Explosion_Call();
                                else
                                  kx::log_error(copy.path() + " has no FireBottleExposion to blow up with");
                              }});
}

KX_COMPONENT(FireBottleManager) {
  t.static_field("myScript", &FireBottleManager::myScript);
  t.field("Is_FireBottleReady", &FireBottleManager::Is_FireBottleReady);
  t.field("FireBottleObj", &FireBottleManager::FireBottleObj);
  t.field("FireBottlePos", &FireBottleManager::FireBottlePos);
  t.field("FireBottleParent", &FireBottleManager::FireBottleParent);
  t.field("CloneFireBottleObj", &FireBottleManager::CloneFireBottleObj);
  t.field("TargetObj", &FireBottleManager::TargetObj);
  t.field("Target", &FireBottleManager::Target);
  t.field("myTransform", &FireBottleManager::myTransform);
  t.field("firingAngle", &FireBottleManager::firingAngle);
  t.field("gravity", &FireBottleManager::gravity);
  t.field("RangeValue", &FireBottleManager::RangeValue);
  t.field("DistNew", &FireBottleManager::DistNew);
  t.field("Throws", &FireBottleManager::Throws);
  t.op("FireBottleActivate", &FireBottleManager::FireBottleActivate);
  t.op("CheckFireBottleDestination", &FireBottleManager::CheckFireBottleDestination);
  t.routine("SimulateProjectile", &FireBottleManager::SimulateProjectile);
}
