// EnemyHealthStrip: the health bar over an enemy soldier's head. Its strip is as wide as
// the soldier's health over MaxHealth (it shrinks towards its left end), the bar turns to
// face the main camera every frame, and it hides once the soldier's health is gone.
#pragma once
#include "engine/core/component.h"
#include "engine/math/vector.h"

class EnemyStatus;

class EnemyHealthStrip : public kx::Component {
 public:
  kx::Handle<EnemyStatus> status;
  kx::Handle<kx::Object> strip;  // the coloured part, scaled along its x axis

  // The part of the bar that is full: health over MaxHealth, within 0 and 1.
  float fill() const;

  void on_start() override;
  void on_late_update() override;

 private:
  kx::Vec3 full_scale_;
  kx::Vec3 full_position_;
  bool have_full_ = false;
};
