#include "game/thirdperson/StatePose.h"

#include <algorithm>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/math/scalar.h"

float StatePose::lift_at(float lift, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float rise = std::min(t, 1 - t) / kLiftEdge;
  if (rise >= 1) return lift;
  return lift * rise * rise * (3 - 2 * rise);  // smoothstep up and down
}

void StatePose::on_start() {
  if (!bone) return;
  rest_position_ = bone->transform().local_position();
  rest_rotation_ = bone->transform().local_rotation();
  turn_ = kx::Quat::identity();
  have_rest_ = true;
}

namespace {

// Bit for bit: -0 is not taken for +0.
template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

const BonePose* StatePose::pose_for(const std::string& state) {
  // The last pose listed for the state, looked for again only when the state or the list
  // changes (the entry found is checked every time).
  if (!pose_known_ || state != pose_state_ || poses.data() != poses_seen_ || poses.size() != pose_count_ ||
      (pose_index_ >= 0 && poses[static_cast<size_t>(pose_index_)].state != state)) {
    pose_index_ = -1;
    for (size_t i = 0; i < poses.size(); ++i)
      if (poses[i].state == state) pose_index_ = static_cast<int>(i);
    pose_state_ = state;
    poses_seen_ = poses.data();
    pose_count_ = poses.size();
    pose_known_ = true;
  }
  return pose_index_ >= 0 ? &poses[static_cast<size_t>(pose_index_)] : nullptr;
}

void StatePose::on_late_update() {
  if (!bone || !animator || !have_rest_) return;
  const BonePose* pose = pose_for(animator->state_name());
  kx::Vec3 want_offset = pose ? pose->offset : kx::Vec3{};
  kx::Vec3 euler = pose ? pose->euler : kx::Vec3{};
  if (!turn_known_ || !same_bits(euler, turn_euler_) || (pose != nullptr) != turn_posed_) {
    want_turn_ = pose ? kx::Quat::euler(euler) : kx::Quat::identity();
    turn_euler_ = euler;
    turn_posed_ = pose != nullptr;
    turn_known_ = true;
  }
  float k = std::clamp(blend_per_second * kx::delta_time(), 0.0f, 1.0f);
  offset_ = kx::lerp(offset_, want_offset, k);
  turn_ = kx::nlerp(turn_, want_turn_, k);
  float lift = pose && pose->lift != 0 ? lift_at(pose->lift, animator->normalized_time()) : 0.0f;
  // A settled pose is left alone: setting the same values again would still mark the bone,
  // and every collider below it, as moved.
  kx::Transform& t = bone->transform();
  const kx::Vec3 p = rest_position_ + offset_ + kx::Vec3{0, lift, 0};
  const kx::Quat q = rest_rotation_ * turn_;
  if (!same_bits(p, t.local_position())) t.set_local_position(p);
  if (!same_bits(q.normalized(), t.local_rotation())) t.set_local_rotation(q);
}

KX_RECORD(BonePose) {
  t.field("state", &BonePose::state);
  t.field("offset", &BonePose::offset);
  t.field("euler", &BonePose::euler);
  t.field("lift", &BonePose::lift);
}

KX_COMPONENT(StatePose) {
  t.field("animator", &StatePose::animator);
  t.field("bone", &StatePose::bone);
  t.field("poses", &StatePose::poses);
  t.field("blend_per_second", &StatePose::blend_per_second);
}
