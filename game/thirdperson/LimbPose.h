// LimbPose: swings the limbs of a body made of simple parts by the state its animator is in,
// where StatePose carries the whole body. The limbs are the children of its object named
// "Left Leg", "Right Leg", "Left Arm" and "Right Arm" (looked for below it, at any depth),
// each hanging from its joint: turning the part about its own origin swings the limb.
//
// Legs stride in the walking and running states (in step with the clip: one stride each
// way per clip), kneel in the crouching ones; the arms keep the rest pose that holds the gun,
// drop the left hand to the magazine while reloading, swing the right arm over the shoulder
// through a throw and fling both out when hit. Dead and unknown states take the rest pose.
// Only the look moves: the parts carry no colliders, so nothing the game reads changes.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

class LimbPose : public kx::Component {
 public:
  enum Limb { LeftLeg, RightLeg, LeftArm, RightArm, kLimbs };
  // How a state moves the limbs: the stride's amplitude (degrees each way) and whether the
  // legs kneel, the left hand reloads, the right arm throws or both arms are flung out.
  struct Motion {
    float stride = 0;
    bool kneel = false, reload = false, throw_arm = false, hit = false;
  };
  static Motion motion_of(std::string_view state);
  // The turn (Euler degrees, added to the rest pose) of `limb` in a state at clip time t.
  static kx::Vec3 turn_of(const Motion& m, Limb limb, float t);
  // The same with the stride's swing at t (swing_at(t)) worked out once for every limb.
  static kx::Vec3 turn_of(const Motion& m, Limb limb, float t, float swing);
  static float swing_at(float t);

  kx::Handle<kx::Animator> animator;
  float blend_per_second = 10;

  void on_start() override;
  void on_late_update() override;

 private:
  std::array<kx::Handle<kx::Object>, kLimbs> limbs_{};  // gone with their object
  std::array<kx::Quat, kLimbs> rest_{};
  std::array<kx::Vec3, kLimbs> turn_{};
  // The rotation last given to each limb: a limb whose turn has settled and that nobody else
  // turned since is left as it is (the same numbers would be written again).
  std::array<kx::Quat, kLimbs> set_{};
  std::array<bool, kLimbs> settled_{};
  bool started_ = false;
  // The motion of the state it last saw, worked out again only when the state changes.
  std::string motion_state_;
  Motion motion_;
  bool motion_known_ = false;
};
