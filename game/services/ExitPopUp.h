// ExitPopUp: the answer to the device's back key (Escape on a desktop), polled every
// frame in every scene. With the network reachable and an exit page configured
// (AdManager.ExitLink), the key goes to the web view's exit page; otherwise it opens and
// closes the game's own exit dialog (ExitInNoNet), whose Yes quits and No stays. While an
// advertisement covers the game the key is the advertisement's, as on a phone.
#pragma once
#include "engine/core/component.h"

class ExitPopUp : public kx::Component {
 public:
  static constexpr float kButtonpopseconds = 0.5f;
  static constexpr float kYesdelay = 0.4f;
  static constexpr float kNodelay = 0.5f;

  static inline kx::Handle<ExitPopUp> instance;

  kx::Handle<kx::Object> ExitInNoNet;
  kx::Handle<kx::Object> PopUp;
  kx::Handle<kx::Object> YesBtn, NoBtn;

  bool isNativeExtiOpened = false;

  void YesClick();
  void NoClick();
  // What one press of the back key does.
  void Backkey();

  void on_create() override;
  void on_update() override;
};
