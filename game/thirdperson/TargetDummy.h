// TargetDummy: a stand-in enemy for third-person waves: a figure on a post that takes the
// player's gunfire through ApplyDamage(amount, ValueFrom) exactly as an enemy soldier
// does (ValueFrom 1: a head-shot) and, when it has a line of sight, takes pot shots at the
// player. At 0 health it counts the kill (and the head-shot) in GameManager, leaves the
// wave (Level_Info.remove_enemy), tips over and is removed 3 s later.
//
// Its shots: every fire_interval seconds while the player is within range and can be seen
// (nothing on the line from muzzle to the player's body but the player), PlayerDamage with
// damage, unless the player is in cover (TPS_Controls Crouch). A shot that leaves the
// player without health opens the extra-life offer, as the enemy soldiers' do.
#pragma once
#include "engine/core/component.h"

class TargetDummy : public kx::Component {
 public:
  static constexpr float kRemoveAfter = 3.0f;
  static constexpr float kFallSeconds = 0.6f;

  // ---- scene values ----
  float health = 100;
  float fire_interval = 2.0f;
  float range = 30;
  int damage = 5;
  kx::Handle<kx::Object> muzzle;  // where its shots leave; the object itself when none

  // ---- state ----
  bool is_dead = false;
  int shots_fired = 0;

  void ApplyDamage(float amount, int ValueFrom);
  void shoot_player();

  void on_start() override;
  void on_disable() override;
};
