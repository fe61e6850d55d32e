#include "game/thirdperson/StatePose.h"

#include <algorithm>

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

void StatePose::on_late_update() {
  if (!bone || !animator || !have_rest_) return;
  const std::string& state = animator->state_name();
  const BonePose* pose = nullptr;
  for (const BonePose& p : poses)
    if (p.state == state) pose = &p;
  kx::Vec3 want_offset = pose ? pose->offset : kx::Vec3{};
  kx::Quat want_turn = pose ? kx::Quat::euler(pose->euler) : kx::Quat::identity();
  float k = std::clamp(blend_per_second * kx::delta_time(), 0.0f, 1.0f);
  offset_ = kx::lerp(offset_, want_offset, k);
  turn_ = kx::nlerp(turn_, want_turn, k);
  float lift = pose && pose->lift != 0 ? lift_at(pose->lift, animator->normalized_time()) : 0.0f;
  // A settled pose is left alone: setting the same values again would still mark the bone,
  // and every collider below it, as moved.
  kx::Transform& t = bone->transform();
  const kx::Vec3 p = rest_position_ + offset_ + kx::Vec3{0, lift, 0};
  const kx::Quat q = rest_rotation_ * turn_;
  if (p != t.local_position()) t.set_local_position(p);
  if (q.normalized() != t.local_rotation()) t.set_local_rotation(q);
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
