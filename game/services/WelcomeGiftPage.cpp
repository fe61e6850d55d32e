/*
 * Shows the gift amount, pays it on a claim and hands control back to the manager. Close is the
 * common way out: claimBtnClick ends in it too, so LoadFirstScene is reached with or without a
 * claim.
 */
#include "game/services/WelcomeGiftPage.h"

#include "engine/core/log.h"
#include "game/services/AdCallbacks.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

void WelcomeGiftPage::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  object().set_active(false);
}

void WelcomeGiftPage::Open() {
  kx::log_info("----------- welcomegift open");
  object().set_active(true);
  // A WelcomeGiftReward of 500 reads "500 COINS".
  if (AdManager* ad = AdManager::instance.get())
    if (Desc) Desc->text = std::to_string(ad->WelcomeGiftReward) + " COINS";
  Serviceshelpers::Playentrance(PopUp);
}

void WelcomeGiftPage::claimBtnClick() {
  AdManager* ad = AdManager::instance.get();
  if (ad)
    if (AdCallbacks* cb = AdCallbacks::instance.get())
      cb->AddCoins(ad->WelcomeGiftReward, AdManager::RewardDescType::WelcomeGift,
                   AdManager::RewardType::WelcomeGift);
  // Keeps a second tap from paying again; nothing in this class turns the button back on.
  if (ClaimBtn) ClaimBtn->interactable = false;
  Close();
}

void WelcomeGiftPage::Close() {
  object().set_active(false);
  if (AdManager* ad = AdManager::instance.get()) ad->LoadFirstScene();
}

// XMLReader asks this before it opens the menu, so that the menu does not replace a gift still on
// screen.
bool WelcomeGiftPage::Isshowing() const {
  return object().active_in_hierarchy();
}

KX_COMPONENT(WelcomeGiftPage) {
  t.static_field("instance", &WelcomeGiftPage::instance);
  t.field("PopUp", &WelcomeGiftPage::PopUp);
  t.field("ClaimBtn", &WelcomeGiftPage::ClaimBtn);
  t.field("Desc", &WelcomeGiftPage::Desc);
  t.op("Open", &WelcomeGiftPage::Open);
  t.op("claimBtnClick", &WelcomeGiftPage::claimBtnClick);
  t.op("Close", &WelcomeGiftPage::Close);
  t.property("Isshowing", &WelcomeGiftPage::Isshowing);
}
