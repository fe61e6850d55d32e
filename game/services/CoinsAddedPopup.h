// CoinsAddedPopup: "+N coins" and what they were for, over every scene, after a reward is
// paid (AdCallbacks.AddCoins). It hides itself when created and when its close button is
// tapped.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "game/services/AdManager.h"

class CoinsAddedPopup : public kx::Component {
 public:
  static inline kx::Handle<CoinsAddedPopup> instance;

  // ---- scene values ----
  kx::Handle<kx::Object> PopUp;
  kx::Handle<kx::Text> CoinsText, DescText;

  // ---- working state ----
  int Coins = 0;
  AdManager::RewardDescType Desc = AdManager::RewardDescType::Other;

  void Open(int coins, AdManager::RewardDescType desc);
  void Close();
  // The line under the amount for each reward description.
  static std::string Descriptiontext(AdManager::RewardDescType desc);

  void on_create() override;
};
