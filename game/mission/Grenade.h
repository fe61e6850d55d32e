// Grenade: a thrown grenade, the player's and the soldiers'. It goes off `delay` seconds
// after it is switched on: it takes the explosion object from pool entry 15 (which does
// the damage and the alert, see Checkexplosion and CheckAIalertnow), pushes every rigid
// body within `radius`, and switches itself off. The grenade itself hurts no one.
//
// The fuse keeps the game time at which it ends (explode_time) and goes off on the first
// frame that reaches it; `countdown` shows the time left. Summing frame times into the
// countdown instead rounded, and the grenade went off a frame late.
#pragma once
#include "engine/core/component.h"

class Grenade : public kx::Component {
 public:
  float delay = 3;
  float radius = 5;
  float force = 500;

  float countdown = 3;
  double explode_time = 0;  // game time at which the fuse ends
  bool hasExploded = false;
  kx::Handle<kx::Object> Expolsionobj;

  void Explode();
  void Disableit();

  void on_enable() override;
  void on_update() override;
};
