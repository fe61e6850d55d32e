// AlphaScript: the fader of the level-complete screen's circle, a twin of the menu's
// AlphaScriptIsFrom with the same fields. AlphFade fades the picture's (or, with IsText,
// the text's) alpha from its current value to AlphaValue over TimeInSec seconds after
// Delay, linearly; the complete screen sets AlphaValue and TimeInSec before each fade.
#pragma once
#include "game/menus/AlphaScriptIsFrom.h"

class AlphaScript : public AlphaScriptIsFrom {
 public:
  void AlphFade();
  // The current alpha of the faded text or picture (1 without either).
  float current_alpha() const;

  void on_create() override {}
};
