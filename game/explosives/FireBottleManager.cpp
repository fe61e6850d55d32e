/*
 * Sets up HandThrow for fire bottles: the constructor fills kind_ with the store key, the message,
 * the blast to call and pointers to this object's own fields, and the base class runs the throw
 * through them.
 */
#include "game/explosives/FireBottleManager.h"

#include "game/explosives/FireBottleExposion.h"
#include "game/progress/MyGamePrefs.h"

FireBottleManager::FireBottleManager() {
  // The pointers stay tied to this very object, so a copied manager would still act on the
  // original's fields. release_op must equal an op name registered below.
  kind_ = {.count_key = &MyGamePrefs::TotalFireBottles,
           .none_left = "No fire bottles left",
           .release_op = "CheckFireBottleDestination",
           .ready = &Is_FireBottleReady,
           .model = &FireBottleObj,
           .at = &FireBottlePos,
           .hand = &FireBottleParent,
           .copy = &CloneFireBottleObj,
           .blow_up = &blow_up_with<FireBottleExposion>};
}

void FireBottleManager::on_create() {
  myScript = this;
  // Needed for the starting count in the store.
  HandThrow::on_create();
}

KX_COMPONENT(FireBottleManager) {
  t.static_field("myScript", &FireBottleManager::myScript);
  t.field("Is_FireBottleReady", &FireBottleManager::Is_FireBottleReady);
  t.field("FireBottleObj", &FireBottleManager::FireBottleObj);
  t.field("FireBottlePos", &FireBottleManager::FireBottlePos);
  t.field("FireBottleParent", &FireBottleManager::FireBottleParent);
  t.field("CloneFireBottleObj", &FireBottleManager::CloneFireBottleObj);
  explosives::HandThrow::add_fields(t);
  t.op("FireBottleActivate", &FireBottleManager::FireBottleActivate);
  t.op("CheckFireBottleDestination", &FireBottleManager::CheckFireBottleDestination);
  t.routine("SimulateProjectile", &FireBottleManager::SimulateProjectile);
}
