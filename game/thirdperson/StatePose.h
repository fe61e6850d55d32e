// StatePose: stands in for animation clips on a body made of simple parts. For the state
// its animator is in, it carries one bone (the hips, say) to that state's pose: an offset
// from where the bone rests, a turn, and a lift that rises and falls over the state's clip
// (quickly up over the first 15 % of the clip, held, and down over the last 15 %). Crouch
// states lower the body, the vaults lift it over the obstacle (and with it the body
// collider that rides on the spine), the death lays it down. States without a pose return
// the bone to rest.
//
// Offsets and turns ease in at `blend_per_second` (a fraction of the way per second); the
// lift follows the clip's time exactly, so that a vault clears its obstacle on time.
#pragma once
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

struct BonePose {
  std::string state;
  kx::Vec3 offset;
  kx::Vec3 euler;
  float lift = 0;
};

class StatePose : public kx::Component {
 public:
  static constexpr float kLiftEdge = 0.15f;  // fraction of the clip spent rising (and falling)

  kx::Handle<kx::Animator> animator;
  kx::Handle<kx::Object> bone;
  std::vector<BonePose> poses;
  float blend_per_second = 12;

  // The lift at normalised clip time t (0 to 1) of a pose lifting `lift`.
  static float lift_at(float lift, float t);

  void on_start() override;
  void on_late_update() override;

 private:
  kx::Vec3 rest_position_;
  kx::Quat rest_rotation_;
  kx::Vec3 offset_;
  kx::Quat turn_;
  bool have_rest_ = false;
  // The pose of the state last seen, and the turn its angles make.
  const BonePose* pose_for(const std::string& state);
  std::string pose_state_;
  const BonePose* poses_seen_ = nullptr;
  size_t pose_count_ = 0;
  int pose_index_ = -1;
  bool pose_known_ = false;
  kx::Vec3 turn_euler_;
  kx::Quat want_turn_;
  bool turn_posed_ = false, turn_known_ = false;
};
