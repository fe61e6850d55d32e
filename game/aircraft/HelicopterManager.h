// HelicopterManager: the enemy attack helicopter of a third-person wave (see Rotorcraft for
// the flight, the shots and the crash they share). It turns toward the player on every
// tick, fires a tracer and a flash from each of its two guns, and a hit on the player costs
// 0 or 50. Its crash gives it a rigid body whose centre of mass sits 3 units forward,
// flung sideways and spun; its minimap marker is switched off. It is destroyed 1 s after it
// first touches another body (after the crash, the ground).
//
// Choices of this game:
// - A contact before the crash (something with a body running into the flying helicopter)
//   also takes it out of the wave's live list, once, as it is then destroyed without
//   crashing; otherwise the wave could never end.
// - Only the first contact counts: one more crash particle and one 1 s timer, however many
//   bodies the falling wreck touches.
#pragma once
#include "game/aircraft/Rotorcraft.h"

class HelicopterManager : public Rotorcraft {
 public:
  static constexpr float kDestroyAfterContact = 1.0f;
  static const Kind kKind;

  HelicopterManager() : Rotorcraft(kKind) {}

  bool touched = false;  // its first contact has been handled

  void on_collision_enter(const kx::Collision& c) override;

 protected:
  float second_step(float progress) override;
  void crash_physics() override;
  void drop_marker() override;
};
