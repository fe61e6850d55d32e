/*
 * Spends a medical kit to refill the player's health and shows the stock. The store holds the true
 * count; MedKitCount is a copy for the label, refreshed at start and after each kit used.
 */
#include "game/thirdperson/MedKitManager.h"

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/progress/MyGamePrefs.h"
#include "game/thirdperson/PlayerManager.h"

void MedKitManager::on_start() {
  MedKitCount = kx::prefs().get_int(MyGamePrefs::TotalMedKit);
}

void MedKitManager::on_update() {
  if (Text_MedKitCount) Text_MedKitCount->text = std::to_string(MedKitCount);
}

void MedKitManager::CheckMedKit() {
  kx::Store& store = kx::prefs();
  // Read from the store rather than from MedKitCount, which may lag behind a change made
  // elsewhere.
  const int kits = store.get_int(MyGamePrefs::TotalMedKit);
  if (kits <= 0) {
    kx::log_info("No Med Kits");
    return;
  }
  PlayerManager* player = PlayerManager::myScript.get();
  // Tested before the stock is written, so no kit is lost without a player or at full health.
  if (!player || player->PlayerHealth >= kFullHealth) return;
  store.set_int(MyGamePrefs::TotalMedKit, kits - 1);
  MedKitCount = store.get_int(MyGamePrefs::TotalMedKit);
  player->PlayerHealth = kFullHealth;
}

KX_COMPONENT(MedKitManager) {
  t.field("MedKitCount", &MedKitManager::MedKitCount);
  t.field("Text_MedKitCount", &MedKitManager::Text_MedKitCount);
  t.op("CheckMedKit", &MedKitManager::CheckMedKit);
}
