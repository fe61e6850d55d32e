/*
 * Fires the weapon carried by a separate gun object and counts the shots; SniperFire does not test
 * Is_SniperFire itself, so that check is the caller's.
 */
#include "game/thirdperson/SniperManager.h"

#include "game/mission/WeaponManger.h"

void SniperManager::on_create() {
  myScript = this;
}

void SniperManager::SniperActivate() {
  Is_SniperFire = true;
}

void SniperManager::SniperDeactivate() {
  Is_SniperFire = true;
}

void SniperManager::SniperFire() {
  WeaponManger* gun = SniperGun ? SniperGun->get_component<WeaponManger>() : nullptr;
  // A call while the weapon is not ready is dropped and not counted, so a held fire control may
  // call this every frame.
  if (!gun || !gun->Is_ReadyToFire) return;
  gun->Firing();
  ++Shots;
}

void SniperManager::SniperFireOut() {}

KX_COMPONENT(SniperManager) {
  t.static_field("myScript", &SniperManager::myScript);
  t.field("SniperGun", &SniperManager::SniperGun);
  t.field("Is_SniperFire", &SniperManager::Is_SniperFire);
  t.field("Shots", &SniperManager::Shots);
  t.op("SniperActivate", &SniperManager::SniperActivate);
  t.op("SniperDeactivate", &SniperManager::SniperDeactivate);
  t.op("SniperFire", &SniperManager::SniperFire);
  t.op("SniperFireOut", &SniperManager::SniperFireOut);
}
