// AdCallbacks: the services' one way of paying coins. It adds the coins to the balance
// (Upgradepage::Addcash) and, unless the reward is the welcome gift or a "watch again"
// video, opens the coins-added popup with the amount and what it was for. It sits on the
// ad placement manager's object, kept across scene loads, reached through `instance`.
#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/services/AdManager.h"

class AdCallbacks : public kx::Component {
 public:
  static inline kx::Handle<AdCallbacks> instance;

  void AddCoins(int coins, AdManager::RewardDescType rewardDescType, AdManager::RewardType rewardType);
  // Waits `waitTime` seconds of game time, then adds the coins with reward type Coins.
  kx::Routine AddCoinsWithDelay(float waitTime, int coins, AdManager::RewardDescType TypeofDesc);
  // The rewards of rating, sharing and following: `coins` 2 s from now when there are any
  // and the callbacks object runs.
  static constexpr float kRewarddelay = 2;
  static void Paylater(int coins, AdManager::RewardDescType TypeofDesc);

  void on_create() override;
};
