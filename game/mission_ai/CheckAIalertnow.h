// CheckAIalertnow: the alert trigger, on objects switched on where the player makes noise
// (the player's shot effects, grenade explosions). 0.1 s after each switching-on it
// alerts every listed soldier within 25 units; since one alert alerts the whole mission,
// it ends the quiet phase. Switched on again before it has checked, it checks once, 0.1 s
// after the last switching-on.
#pragma once
#include "engine/core/component.h"

class CheckAIalertnow : public kx::Component {
 public:
  static constexpr float kDelay = 0.1f;    // lets whoever switched it on move it into place
  static constexpr float kRadius = 25.0f;  // soldiers strictly nearer are alerted

  void Checknow();

  void on_enable() override;
};
