// EnemyHealthBar: the health bar shown for an enemy vehicle hit by an explosion.
// ShowBarPercentage(v), v from 0 to 1: the bar is v full, and its background shows only
// while v > 0.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/image.h"

class EnemyHealthBar : public kx::Component {
 public:
  static inline kx::Handle<EnemyHealthBar> myScript;

  kx::Handle<kx::Image> HealthBar;
  kx::Handle<kx::Image> HealthBarBG;

  void ShowBarPercentage(float Value);

  void on_create() override;
};
