// Checkexplosion: the damage of a grenade explosion, on the explosion object of pool entry
// 15. 0.01 s after each switching-on (once the grenade has placed it) it hurts whoever is
// near, 30 damage each, not reduced by distance nor stopped by walls:
//   the third-person player within 11 units, the sniper player within 8,
//   every soldier listed when the check begins within 10 (none of them pushed).
#pragma once
#include "engine/core/component.h"

class Checkexplosion : public kx::Component {
 public:
  static constexpr float kDelay = 0.01f;
  static constexpr int kDamage = 30;
  static constexpr float kThirdPersonRange = 11.0f;
  static constexpr float kSniperRange = 8.0f;
  static constexpr float kSoldierRange = 10.0f;

  float dist = 0;

  void CheckPlayer();

  void on_enable() override;
};
