// TimerScript: the level's countdown clock and the time-up path.
//
// Every frame while the level runs (GameManager.CurrentGameState At_InGame) and the clock
// runs (Is_RunTimer), the time left goes down by the frame time and Text_Time shows it
// rounded up to whole seconds as two-digit minutes and seconds ("01:05" for 64.2 s), red
// below 5 s and white otherwise. At 0 the time-up offer opens
// (Tween_VideoPopUp.Show_TimePopUp), which stops the clock until the offer is accepted
// (ResetTimerFromVideo: 30 s more) or declined (Call_LFFromTimer: "Time Up!", level failed).
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

class TimerScript : public kx::Component {
 public:
  static constexpr float kRedBelow = 5.0f;    // seconds left below which the clock is red
  static constexpr float kExtraTime = 30.0f;  // seconds the accepted time-up offer gives
  static inline kx::Handle<TimerScript> myScript;

  // ---- state ----
  float TimerTimeInSec = 0;
  int min = 0;
  int sec = 0;
  bool Is_RunTimer = true;

  // ---- scene values ----
  kx::Handle<kx::Text> Text_Time;
  kx::Handle<kx::Text> Text_LF;

  void Call_LFFromTimer();
  void ResetTimerFromVideo();

  // "MM:SS" of the remaining time rounded up to a whole second (never below 00:00).
  static std::string clock_text(float seconds_left, int* min = nullptr, int* sec = nullptr);

  void on_create() override;
  void on_update() override;
};
