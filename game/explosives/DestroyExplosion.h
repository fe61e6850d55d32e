// DestroyExplosion: removes its object `lifetime` seconds after its first frame. (Asked
// every frame, the earliest request would win all the same; one request is kept instead of
// hundreds.)
#pragma once
#include "engine/core/component.h"

class DestroyExplosion : public kx::Component {
 public:
  int lifetime = 5;

  void on_start() override;
};
