/*
 * Poses four limbs on top of their rest rotations, driven by the animator's state name and clip
 * time. on_start finds the limbs and records their rest pose; on_late_update turns the state name
 * into a Motion, works out a target turn for each limb, blends toward it and writes the rotation.
 * The name is parsed again only when the state changes, and a limb that has settled is not
 * rewritten.
 */
#include "game/thirdperson/LimbPose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/object.h"
#include "engine/math/scalar.h"

namespace {

// The order must match the Limb enum, because on_start uses the same index for the name, the limb
// and its rest pose.
constexpr std::string_view kNames[LimbPose::kLimbs] = {"Left Leg", "Right Leg", "Left Arm", "Right Arm"};

bool has(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// Depth first: a child's whole subtree is searched before its next sibling, and the first match
// wins.
kx::Transform* find_below(kx::Transform& t, std::string_view name) {
  for (kx::Transform* c : t.children()) {
    if (c->object().name() == name) return c;
    if (kx::Transform* f = find_below(*c, name)) return f;
  }
  return nullptr;
}

// Bit for bit: a turn of -0 is not taken for one of +0.
template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Quat::euler(turn); a swing about X alone (strides, kneels, most arm poses) is one turn.
kx::Quat rotation_of(kx::Vec3 turn) {
  if (turn.y == 0 && turn.z == 0) return kx::Quat::angle_axis(turn.x, kx::Vec3::right());
  return kx::Quat::euler(turn);
}

}  // namespace

LimbPose::Motion LimbPose::motion_of(std::string_view s) {
  Motion m;
  // Tested first, so a name that also contains "Run" or "Hit" still gives the rest pose.
  if (has(s, "Death") || has(s, "Dead") || has(s, "Headshot")) return m;
  m.kneel = has(s, "Crouch");
  m.reload = has(s, "Reload");
  m.throw_arm = has(s, "Throw") || s == "Grenade";
  m.hit = has(s, "Hit") || s == "Hurt";
  // Kneeling or being hit rules out a stride, so a name with both "Crouch" and "Walk" kneels with
  // still legs.
  if (!m.kneel && !m.hit) {
    if (has(s, "Run"))
      m.stride = 38;
    else if (has(s, "Walk"))
      m.stride = 22;
  }
  return m;
}

kx::Vec3 LimbPose::turn_of(const Motion& m, Limb limb, float t) {
  return turn_of(m, limb, t, swing_at(t));
}

float LimbPose::swing_at(float t) {
  return std::sin(2 * kx::kPi * t);
}

kx::Vec3 LimbPose::turn_of(const Motion& m, Limb limb, float t, float swing) {
  const bool leg = limb == LeftLeg || limb == RightLeg;
  if (leg) {
    // A turn about X with a negative angle brings the foot forward.
    if (m.kneel) return {limb == LeftLeg ? -80.0f : 25.0f, 0, 0};
    const float side = limb == LeftLeg ? 1.0f : -1.0f;
    // Running at t = 0.25 the swing is 1, so the left leg turns 38 degrees and the right leg -38.
    return {m.stride * swing * side, 0, 0};
  }
  // The order ranks the arm poses: a hit overrides reloading and throwing, and it moves both arms.
  if (m.hit) return {35, 0, limb == LeftArm ? -30.0f : 30.0f};
  if (m.reload && limb == LeftArm) return {45, -20, 0};
  if (m.throw_arm && limb == RightArm) {
    // Back over the shoulder, then through toward the target.
    const float up = t < 0.5f ? t / 0.5f : 1 - (t - 0.5f) / 0.5f * 1.4f;
    // At t = 0.25 up is 0.5 and the arm is at -55 degrees, at 0.5 it reaches -110, and near 1 up
    // nears -0.4, is held at -0.3 and gives 33.
    return {-110 * std::clamp(up, -0.3f, 1.0f), 0, 0};
  }
  // Arms swing a little against the legs while they run with the gun held.
  return {m.stride * 0.15f * swing * (limb == LeftArm ? -1.0f : 1.0f), 0, 0};
}

void LimbPose::on_start() {
  for (int i = 0; i < kLimbs; ++i) {
    kx::Transform* t = find_below(transform(), kNames[i]);
    // A limb that is not found stays null and is skipped in every update.
    limbs_[i] = t ? &t->object() : nullptr;
    if (t) rest_[i] = t->local_rotation();
  }
  started_ = true;
}

void LimbPose::on_late_update() {
  if (!started_ || !animator) return;
  // motion_known_ forces the first evaluation, even if the state name equals the initially empty
  // motion_state_.
  if (const std::string& state = animator->state_name(); !motion_known_ || state != motion_state_) {
    motion_state_ = state;
    motion_ = motion_of(state);
    motion_known_ = true;
  }
  const Motion m = motion_;
  float t = animator->normalized_time();
  // Keeps the fraction of the clip time, so 2.25 becomes 0.25 and looping clips repeat the same
  // swing.
  t -= std::floor(t);
  // At 10 per second a frame of 0.02 s covers 0.2 of the remaining turn; from 0.1 s up the limb
  // takes the target at once.
  const float k = std::clamp(blend_per_second * kx::delta_time(), 0.0f, 1.0f);
  const float swing = swing_at(t);
  for (int i = 0; i < kLimbs; ++i) {
    if (!limbs_[i]) continue;
    const kx::Vec3 turn = kx::lerp(turn_[i], turn_of(m, static_cast<Limb>(i), t, swing), k);
    kx::Transform& limb = limbs_[i]->transform();
    if (settled_[i] && same_bits(turn, turn_[i]) && same_bits(limb.local_rotation(), set_[i])) continue;
    turn_[i] = turn;
    limb.set_local_rotation(rotation_of(turn) * rest_[i]);
    // Read back from the transform, so the bitwise test above compares with what the transform
    // really holds.
    set_[i] = limb.local_rotation();
    settled_[i] = true;
  }
}

KX_COMPONENT(LimbPose) {
  t.field("animator", &LimbPose::animator);
  t.field("blend_per_second", &LimbPose::blend_per_second);
}
