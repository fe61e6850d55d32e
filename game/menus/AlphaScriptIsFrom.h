// AlphaScriptIsFrom: fades the alpha of its object's text (IsText) or picture from IsFrom
// to AlphaValue over TimeInSec seconds, linearly, after Delay seconds, each time the
// object is switched on (when IsOnStart). At the end the alpha is AlphaValue; a picture
// fade with IsNeedImageFalse switches the object off first.
#pragma once
#include "engine/core/component.h"

class AlphaScriptIsFrom : public kx::Component {
 public:
  static inline kx::Handle<AlphaScriptIsFrom> myScript;

  bool IsText = false;
  float AlphaValue = 1;
  float TimeInSec = 1;
  float Delay = 0;
  bool IsOnStart = true;
  bool IsNeedImageFalse = false;
  float IsFrom = 0;

  // The fade's update and completion, called by its tween.
  void apply_alpha(float value);
  void fade_complete();

  void on_create() override;
  void on_enable() override;
};
