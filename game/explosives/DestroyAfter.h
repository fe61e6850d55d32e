// DestroyAfter: each time its object is switched on, switches it off again `destroyAfter`
// seconds later (Setfalse); the object stays and can be switched on again.
#pragma once
#include "engine/core/component.h"

class DestroyAfter : public kx::Component {
 public:
  float destroyAfter = 0.15f;

  void Setfalse();

  void on_enable() override;
};
