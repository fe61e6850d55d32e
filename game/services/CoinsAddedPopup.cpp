/*
 * Fills in and shows the popup for a paid reward. Open stores the amount and reason, writes both
 * texts, then activates the object and plays the entrance; Close only deactivates it, so the last
 * values remain.
 */
#include "game/services/CoinsAddedPopup.h"

#include "game/services/Serviceshelpers.h"

void CoinsAddedPopup::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  // Hidden only after the instance is claimed, so Open can still reach it through `instance`.
  object().set_active(false);
}

std::string CoinsAddedPopup::Descriptiontext(AdManager::RewardDescType desc) {
  using D = AdManager::RewardDescType;
  switch (desc) {
    case D::WelcomeGift:
      return "Your welcome gift";
    case D::WatchVideo:
      return "For watching the video";
    case D::Sharing:
      return "For sharing the game";
    case D::Rating:
      return "For rating the game";
    case D::Notification:
      return "Your reminder reward";
    case D::Other:
      break;
  }
  // Reached by Other and by a number outside the enum.
  return "Your reward";
}

void CoinsAddedPopup::Open(int coins, AdManager::RewardDescType desc) {
  Coins = coins;
  Desc = desc;
  // Each text is optional; 50 coins read "+50 COINS".
  if (CoinsText) CoinsText->text = "+" + std::to_string(coins) + " COINS";
  if (DescText) DescText->text = Descriptiontext(desc);
  object().set_active(true);
  Serviceshelpers::Playentrance(PopUp);
}

void CoinsAddedPopup::Close() {
  object().set_active(false);
}

KX_COMPONENT(CoinsAddedPopup) {
  t.static_field("instance", &CoinsAddedPopup::instance);
  t.field("PopUp", &CoinsAddedPopup::PopUp);
  t.field("CoinsText", &CoinsAddedPopup::CoinsText);
  t.field("DescText", &CoinsAddedPopup::DescText);
  t.field("Coins", &CoinsAddedPopup::Coins);
  t.field("Desc", &CoinsAddedPopup::Desc);
  t.op("Open", &CoinsAddedPopup::Open);
  t.op("Close", &CoinsAddedPopup::Close);
}
