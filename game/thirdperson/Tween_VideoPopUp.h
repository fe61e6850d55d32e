// Tween_VideoPopUp: the two offers that stop a third-person level: extra time when the
// clock runs out (Show_TimePopUp) and an extra life when the player's health reaches 0
// (Show_LifePopUp). At most one shows at a time (Is_OnlyOnce); showing one grows its
// panel to full size and stops the level clock, which also makes the player immune to
// damage while it shows. Hide_PopUps shrinks both panels to nothing at once.
//
// The offers' buttons are bound in the scene: extra time accept
// TimerScript.ResetTimerFromVideo (or PlayAreaManager.Call_ResumeGamePlay), decline
// TimerScript.Call_LFFromTimer; extra life accept PlayerManager.ResetGameFromVideo (or
// Call_ResumeGamePlay), decline PlayerManager.PlayerDieCallHold.
#pragma once
#include "engine/core/component.h"

class Tween_VideoPopUp : public kx::Component {
 public:
  static constexpr float kShowSeconds = 0.75f;

  static inline kx::Handle<Tween_VideoPopUp> myScript;

  kx::Handle<kx::Object> Panel_TimePopUp;
  kx::Handle<kx::Object> Panel_LifePopUp;
  bool Is_OnlyOnce = false;

  void Show_TimePopUp();
  void Show_LifePopUp();
  void Hide_PopUps();

  void on_create() override;
  void on_start() override;

 private:
  void Show(const kx::Handle<kx::Object>& panel);
};
