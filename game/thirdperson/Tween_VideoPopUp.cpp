/*
 * Opens either offer through one shared method, guarded by one flag, and stops the level clock as
 * it does so. Hiding releases the flag but leaves the clock stopped, so the code that accepts an
 * offer has to set Is_RunTimer again, as TimerScript::ResetTimerFromVideo does.
 */
#include "game/thirdperson/Tween_VideoPopUp.h"

#include "engine/tween/tween.h"
#include "game/thirdperson/TimerScript.h"

void Tween_VideoPopUp::on_create() {
  myScript = this;
}

void Tween_VideoPopUp::on_start() {
  Is_OnlyOnce = false;
}

void Tween_VideoPopUp::Show(const kx::Handle<kx::Object>& panel) {
  // The flag covers both panels: a life offer asked for while the time offer is up is dropped, not
  // queued.
  if (Is_OnlyOnce) return;
  kx::Tween::scale_to(panel, {1, 1, 1}, kShowSeconds, {.ease = "easeOutElastic", .local = true});
  Is_OnlyOnce = true;
  if (TimerScript* clock = TimerScript::myScript.get()) clock->Is_RunTimer = false;
}

void Tween_VideoPopUp::Show_TimePopUp() {
  Show(Panel_TimePopUp);
}

void Tween_VideoPopUp::Show_LifePopUp() {
  Show(Panel_LifePopUp);
}

void Tween_VideoPopUp::Hide_PopUps() {
  // Both panels are shrunk, so the caller need not know which one was open.
  kx::Tween::scale_to(Panel_TimePopUp, {0, 0, 0}, 0, {.ease = "easeOutElastic", .local = true});
  kx::Tween::scale_to(Panel_LifePopUp, {0, 0, 0}, 0, {.ease = "easeOutElastic", .local = true});
  Is_OnlyOnce = false;
}

KX_COMPONENT(Tween_VideoPopUp) {
  t.static_field("myScript", &Tween_VideoPopUp::myScript);
  t.field("Panel_TimePopUp", &Tween_VideoPopUp::Panel_TimePopUp);
  t.field("Panel_LifePopUp", &Tween_VideoPopUp::Panel_LifePopUp);
  t.field("Is_OnlyOnce", &Tween_VideoPopUp::Is_OnlyOnce);
  t.op("Show_TimePopUp", &Tween_VideoPopUp::Show_TimePopUp);
  t.op("Show_LifePopUp", &Tween_VideoPopUp::Show_LifePopUp);
  t.op("Hide_PopUps", &Tween_VideoPopUp::Hide_PopUps);
}
