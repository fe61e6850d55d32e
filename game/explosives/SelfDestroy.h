// SelfDestroy: removes its object `m_time` seconds after its first frame.
#pragma once
#include "engine/core/component.h"

class SelfDestroy : public kx::Component {
 public:
  float m_time = 1;

  void on_start() override;
};
