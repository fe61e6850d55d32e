#include "game/explosives/GrenadeManager.h"

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/explosives/GrenadeExposion.h"
#include "game/explosives/Throw.h"
#include "game/progress/MyGamePrefs.h"

void GrenadeManager::on_create() {
  myScript = this;
  kx::Store& store = kx::prefs();
  if (!store.has(MyGamePrefs::TotalGrenades)) store.set_int(MyGamePrefs::TotalGrenades, kStartingCount);
}

void GrenadeManager::GrenadeActivate() {
  kx::Store& store = kx::prefs();
  const int left = store.get_int(MyGamePrefs::TotalGrenades);
  if (left <= 0) {
    kx::log_info("No grenades left");
    return;
  }
  kx::Object* copy = explosives::copy_into_hand(GrenadeObj, GrenadePos.get(), GrenadeParent.get());
  if (!copy) return;
  Is_GrenadeReady = false;
  store.set_int(MyGamePrefs::TotalGrenades, left - 1);
  ++Throws;
  CloneGrenadeObj = copy;
  invoke("CheckGrenadeDestination", kReleaseSeconds);
}

void GrenadeManager::CheckGrenadeDestination() {
  kx::Object* copy = CloneGrenadeObj.get();
  if (!copy) {
    Is_GrenadeReady = true;
    return;
  }
  explosives::release(*copy);
  myTransform = copy;
  Target = explosives::camera_aim_point(Target, kAimRay);
  explosives::set_trail_time(*copy, kTrailSeconds);
  start_routine(SimulateProjectile(), "SimulateProjectile");
}

kx::Routine GrenadeManager::SimulateProjectile() {
  return explosives::fly({.copy = &CloneGrenadeObj,
                          .aim = [this] { return Target; },
                          .range = RangeValue,
                          .angle = firingAngle,
                          .gravity = gravity,
                          .distance_flown = &DistNew,
                          .lost = [this] { Is_GrenadeReady = true; },
                          .land =
                              [](kx::Object& copy) {
                                if (GrenadeExposion* blast = copy.get_component<GrenadeExposion>())
                                  blast->Explosion_Call();
                                else
                                  kx::log_error(copy.path() + " has no GrenadeExposion to blow up with");
                              }});
}

KX_COMPONENT(GrenadeManager) {
  t.static_field("myScript", &GrenadeManager::myScript);
  t.field("Is_GrenadeReady", &GrenadeManager::Is_GrenadeReady);
  t.field("GrenadeObj", &GrenadeManager::GrenadeObj);
  t.field("GrenadePos", &GrenadeManager::GrenadePos);
  t.field("GrenadeParent", &GrenadeManager::GrenadeParent);
  t.field("CloneGrenadeObj", &GrenadeManager::CloneGrenadeObj);
  t.field("TargetObj", &GrenadeManager::TargetObj);
  t.field("Target", &GrenadeManager::Target);
  t.field("myTransform", &GrenadeManager::myTransform);
  t.field("firingAngle", &GrenadeManager::firingAngle);
  t.field("gravity", &GrenadeManager::gravity);
  t.field("RangeValue", &GrenadeManager::RangeValue);
  t.field("DistNew", &GrenadeManager::DistNew);
  t.field("Throws", &GrenadeManager::Throws);
  t.op("GrenadeActivate", &GrenadeManager::GrenadeActivate);
  t.op("CheckGrenadeDestination", &GrenadeManager::CheckGrenadeDestination);
  t.routine("SimulateProjectile", &GrenadeManager::SimulateProjectile);
}
