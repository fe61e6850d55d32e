// The input system: owns the running engine's Input and applies what the sources fed at
// the frame's input slot, before the user interface reads it.
#pragma once
#include "engine/core/system.h"
#include "engine/input/input.h"

namespace kx {

class InputSystem : public System {
 public:
  Input state;
  void input() override;
  // First in the input slot: the user interface and touch controls read what it applied.
  int order() const override { return -100; }
};

}  // namespace kx
