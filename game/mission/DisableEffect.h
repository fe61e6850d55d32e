// DisableEffect: lets a pooled effect retire itself. Each time its object is switched on
// it waits lifetime seconds of game time and switches the object off again, which hands
// it back to the pool (body hits, impact marks, grenade explosions, shot effects).
#pragma once
#include "engine/core/component.h"

class DisableEffect : public kx::Component {
 public:
  float lifetime = 1;

  void disable_now();

  void on_enable() override;
};
