// WelcomeGiftPage: the welcome gift at the very first start (AdManager.LoadFirstScene
// opens it instead of the menu). Claiming pays AdManager.WelcomeGiftReward without the
// coins-added popup and closes the page; closing hands back to LoadFirstScene, which now
// opens the menu. The page hides itself when created.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class WelcomeGiftPage : public kx::Component {
 public:
  static inline kx::Handle<WelcomeGiftPage> instance;

  kx::Handle<kx::Object> PopUp;
  kx::Handle<kx::Button> ClaimBtn;
  kx::Handle<kx::Text> Desc;

  void Open();
  void claimBtnClick();
  void Close();
  bool Isshowing() const;

  void on_create() override;
};
