// DroneManager: the attack drone of a third-person wave, a smaller Rotorcraft. It does not
// turn toward the player while it approaches but rolls from side to side by the bands of
// kBands (it keeps the roll it has once past them), turns toward the player while it
// hovers, fires two flashes and one tracer (at the second muzzle), and a hit on the player
// costs 0 or 15. Player_Offset is 0.02 whatever the scene holds. Its crash breaks it into
// its body, tail and wings (its children 1, 2 and 10), each thrown off with a spin under a
// rigid body of its own, removes its minimap marker, and it is destroyed 3 s later. It
// has no contact handler.
#pragma once
#include "game/aircraft/Rotorcraft.h"

class DroneManager : public Rotorcraft {
 public:
  static constexpr float kPlayerOffset = 0.02f;
  static constexpr float kDestroyAfterCrash = 3.0f;
  static constexpr int kBodyChild = 1, kTailChild = 2, kWingsChild = 10;
  static const Kind kKind;

  // The roll bands of the approach: the first band whose upper bound holds the progress
  // (after the speed step) gives the second increment and the roll, in degrees per second
  // (+ right, - left, 0 none).
  struct Band {
    float up_to;
    float increment;
    int roll;
  };
  static constexpr Band kBands[] = {
      {0.1f, 0.001f, 10}, {0.2f, 0.001f, -20}, {0.3f, 0.001f, 20}, {0.4f, 0.0009f, -20},
      {0.5f, 0.001f, 20}, {0.6f, 0.001f, -20}, {0.7f, 0.001f, 10},
  };

  DroneManager() : Rotorcraft(kKind) {}

  kx::Handle<kx::Object> DroneBody, DroneTail, Dronewings;

  void DroneTiltRight(int amount);
  void DroneTiltLeft(int amount);

  void on_start() override;

 protected:
  float second_step(float progress) override;
  void crash_physics() override;
  void drop_marker() override;
};
