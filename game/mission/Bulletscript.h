// Bulletscript: the enemy bullet, a pooled object (pool entry 2) that soldiers and the
// helicopter place at a muzzle. Every physics step while switched on it moves kStep
// units along its forward direction and looks kReach units further ahead; the first
// thing it sees ends its flight: the player ("Player") takes 1 damage, anything else gets
// an impact mark (pool entry 1) facing along its surface. Then it switches itself off,
// back to the pool. A bullet that never sees anything flies on and keeps its slot, which
// is why mission levels are closed by colliders all round.
//
// The first bullet to step in a physics step steps every flying bullet: all the rays are
// cast before any bullet moves. Bullets have no colliders, so no ray can tell the order;
// casting them together spares the physics world a resync of every moved body per bullet.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/queries.h"

class Bulletscript : public kx::Component {
 public:
  static constexpr float kStep = 2.0f;   // units per physics step
  static constexpr float kReach = 5.0f;  // look-ahead ray, units
  static constexpr int kDamage = 1;

  kx::RaycastHit hit;  // the last ray hit

  void on_start() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void on_fixed_update() override;

 private:
  void arrive();  // acts on what the last ray met, and retires
  bool started_ = false;
  bool met_ = false;
  static inline std::vector<Bulletscript*> flying_;
  static inline std::vector<Bulletscript*> step_list_;
  bool stepped_ = false;  // stepped this physics step by another bullet's pass
};
