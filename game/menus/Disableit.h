// Disableit: switches its object off Timedelay seconds after each time it is switched on
// (the self-switching fade overlay, flashing arrows).
#pragma once
#include "engine/core/component.h"

class Disableit : public kx::Component {
 public:
  float Timedelay = 0.15f;

  void Disableobjnow();

  void on_enable() override;
};
