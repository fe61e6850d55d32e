// Disableeffect: lets a pooled effect retire itself. Each time its object is switched on
// it waits Lifetime seconds of game time and switches the object off again, which hands
// it back to the pool (body hits, impact marks, grenade explosions, shot effects).
#pragma once
#include "engine/core/component.h"

class Disableeffect : public kx::Component {
 public:
  float Lifetime = 1;

  void Disablenow();

  void on_enable() override;
};
