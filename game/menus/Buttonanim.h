// Buttonanim: pops its object in each time it is switched on, growing x and y from 0 to
// the object's scale over 0.5 s with an overshoot ("easeoutback"), after delayvalue
// seconds. Switched off, it stops the pop-in and puts the scale back to (1, 1, 1), so the
// next pop-in grows to the full size again.
#pragma once
#include "engine/core/component.h"

class Buttonanim : public kx::Component {
 public:
  float delayvalue = 1;

  void on_enable() override;
  void on_disable() override;
};
