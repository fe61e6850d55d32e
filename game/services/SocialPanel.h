// SocialPanel: the buttons that open the game's pages on four social services
// (AdManager.ShowSocialBtns / HideSocialBtns; the menu's "follow" button opens it). Each
// button pays Followcoins the first time only: once the service's follow key is "true"
// (AdManager's YoutubeUsed, TwitterUsed, FacebookUsed, InstagramUsed) it opens the page
// without a reward, so the coins cannot be collected again and again. The reward line of a
// button that has paid is hidden.
#pragma once
#include "engine/core/component.h"

class AdManager;

class SocialPanel : public kx::Component {
 public:
  static inline kx::Handle<SocialPanel> instance;

  int Followcoins = 0;
  kx::Handle<kx::Object> PopUp;
  kx::Handle<kx::Object> YoutubeReward, TwitterReward, FacebookReward, InstagramReward;

  void Open();
  void Close();
  void Youtube();
  void Twitter();
  void Facebook();
  void Instagram();

  void on_create() override;

 private:
  void Refresh();
  // One follow button: the manager's operation, paid while the service's key is not "true".
  void Follow(void (AdManager::*follow)(int), const char* key);
};
