/*
 * Describes the grenade to HandThrow, which does the throwing: kind_ names the store key, the
 * message and the blast, and points at the fields that the base class reads and writes.
 */
#include "game/explosives/GrenadeManager.h"

#include "game/explosives/GrenadeExposion.h"
#include "game/progress/MyGamePrefs.h"

GrenadeManager::GrenadeManager() {
  // Because these are addresses of this object's members, the manager must not be copied or moved
  // once built. release_op is called by name, so it has to match the registered
  // CheckGrenadeDestination.
  kind_ = {.count_key = &MyGamePrefs::TotalGrenades,
           .none_left = "No grenades left",
           .release_op = "CheckGrenadeDestination",
           .ready = &Is_GrenadeReady,
           .model = &GrenadeObj,
           .at = &GrenadePos,
           .hand = &GrenadeParent,
           .copy = &CloneGrenadeObj,
           .blow_up = &blow_up_with<GrenadeExposion>};
}

void GrenadeManager::on_create() {
  myScript = this;
  // Overriding hides the base version, which seeds the store's count.
  HandThrow::on_create();
}

KX_COMPONENT(GrenadeManager) {
  t.static_field("myScript", &GrenadeManager::myScript);
  t.field("Is_GrenadeReady", &GrenadeManager::Is_GrenadeReady);
  t.field("GrenadeObj", &GrenadeManager::GrenadeObj);
  t.field("GrenadePos", &GrenadeManager::GrenadePos);
  t.field("GrenadeParent", &GrenadeManager::GrenadeParent);
  t.field("CloneGrenadeObj", &GrenadeManager::CloneGrenadeObj);
  explosives::HandThrow::add_fields(t);
  t.op("GrenadeActivate", &GrenadeManager::GrenadeActivate);
  t.op("CheckGrenadeDestination", &GrenadeManager::CheckGrenadeDestination);
  t.routine("SimulateProjectile", &GrenadeManager::SimulateProjectile);
}
