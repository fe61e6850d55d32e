/*
 * Pays coin rewards into the stored total, at once through AddCoins or after a wait through
 * Paylater, which runs AddCoinsWithDelay on the instance claimed in on_create.
 */
#include "game/services/AdCallbacks.h"

#include "engine/core/log.h"
#include "game/progress/Upgradepage.h"
#include "game/services/CoinsAddedPopup.h"
#include "game/services/Serviceshelpers.h"

void AdCallbacks::on_create() {
  Serviceshelpers::Claiminstance(instance, *this);
}

void AdCallbacks::AddCoins(int coins, AdManager::RewardDescType rewardDescType,
                           AdManager::RewardType rewardType) {
  // Paid before the popup is looked for, so a missing popup costs the player only the message.
  Upgradepage::Addcash(coins);
  if (rewardType == AdManager::RewardType::WelcomeGift ||
      rewardType == AdManager::RewardType::WatchVideoAgain)
    return;
  if (CoinsAddedPopup* popup = CoinsAddedPopup::instance.get())
    popup->Open(coins, rewardDescType);
  else
    kx::log_warning("AdCallbacks.AddCoins: no coins-added popup; " + std::to_string(coins) + " coins added");
}

kx::Routine AdCallbacks::AddCoinsWithDelay(float waitTime, int coins, AdManager::RewardDescType TypeofDesc) {
  co_await kx::wait_seconds(waitTime);
  // The Coins type is not one of those AddCoins pays silently, so a delayed reward goes on to the
  // popup.
  AddCoins(coins, TypeofDesc, AdManager::RewardType::Coins);
}

// An amount of zero or less, or the lack of a live instance, ends here with nothing paid.
void AdCallbacks::Paylater(int coins, AdManager::RewardDescType TypeofDesc) {
  if (coins <= 0) return;
  if (AdCallbacks* cb = instance.get())
    cb->start_routine(cb->AddCoinsWithDelay(kRewarddelay, coins, TypeofDesc), "AddCoinsWithDelay");
}

KX_COMPONENT(AdCallbacks) {
  t.static_field("instance", &AdCallbacks::instance);
  t.op("AddCoins", &AdCallbacks::AddCoins);
  t.routine("AddCoinsWithDelay", &AdCallbacks::AddCoinsWithDelay);
}
