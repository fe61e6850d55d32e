/*
 * Counts the level's remaining seconds down once a frame and, when they are spent, hands over to
 * the time-up offer. The offer and this clock reach each other through their myScript handles:
 * opening the offer clears Is_RunTimer here, and the answer comes back through one of the two
 * calls registered at the end.
 */
#include "game/thirdperson/TimerScript.h"

#include <cmath>
#include <cstdio>

#include "engine/core/clock.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/Tween_VideoPopUp.h"

std::string TimerScript::clock_text(float seconds_left, int* min_out, int* sec_out) {
  int n = static_cast<int>(std::ceil(seconds_left));
  if (n < 0) n = 0;
  int m = n / 60, s = n % 60;
  if (min_out) *min_out = m;
  if (sec_out) *sec_out = s;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", m, s);
  return buf;
}

void TimerScript::on_create() {
  myScript = this;
  Is_RunTimer = true;
}

void TimerScript::on_update() {
  GameManager* gm = GameManager::myScript.get();
  if (!gm || gm->CurrentGameState != GameManager::GameStates::At_InGame || !Is_RunTimer) return;
  // The last counting frame may land below 0, for example 0.01 - 0.016 = -0.006; clock_text shows
  // that as 00:00 and the next frame takes the offer branch.
  if (TimerTimeInSec > 0) {
    TimerTimeInSec -= kx::delta_time();
    std::string shown = clock_text(TimerTimeInSec, &min, &sec);
    if (kx::Text* label = Text_Time.get()) {
      label->text = std::move(shown);
      label->color = TimerTimeInSec < kRedBelow ? kx::Color{1, 0, 0, 1} : kx::Color{1, 1, 1, 1};
    }
  } else if (Tween_VideoPopUp* offers = Tween_VideoPopUp::myScript.get()) {
    offers->Show_TimePopUp();
  }
}

void TimerScript::Call_LFFromTimer() {
  if (Text_LF) Text_LF->text = "Time Up!";
  if (GameManager* gm = GameManager::myScript.get()) gm->LevelFail_Call();
}

void TimerScript::ResetTimerFromVideo() {
  // Added rather than assigned, so a small overshoot below 0 is carried along: -0.006 becomes
  // 29.994.
  TimerTimeInSec += kExtraTime;
  if (Tween_VideoPopUp* offers = Tween_VideoPopUp::myScript.get()) offers->Hide_PopUps();
  // Hide_PopUps leaves the clock stopped, so it has to be started again here.
  Is_RunTimer = true;
}

KX_COMPONENT(TimerScript) {
  t.static_field("myScript", &TimerScript::myScript);
  t.field("TimerTimeInSec", &TimerScript::TimerTimeInSec);
  t.field("min", &TimerScript::min);
  t.field("sec", &TimerScript::sec);
  t.field("Text_Time", &TimerScript::Text_Time);
  t.field("Text_LF", &TimerScript::Text_LF);
  t.field("Is_RunTimer", &TimerScript::Is_RunTimer);
  t.op("Call_LFFromTimer", &TimerScript::Call_LFFromTimer);
  t.op("ResetTimerFromVideo", &TimerScript::ResetTimerFromVideo);
}
