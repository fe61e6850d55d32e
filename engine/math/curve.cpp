/*
 * Builds keyframe curves and samples them. The constructor and add_key() both keep the keys in
 * time order, which the binary search in evaluate() depends on.
 */
#include "engine/math/curve.h"

#include <algorithm>

namespace kx {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A stable sort leaves keys with equal times in the order given, just as add_key() puts a new
  // key after its equals.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // With both tangents equal to the slope the cubic becomes a straight line.
  float s = t1 == t0 ? 0 : (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::add_key(Keyframe k) {
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                             [](float t, const Keyframe& e) { return t < e.time; });
  keys_.insert(it, k);
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // For a numeric t the returns above leave it strictly between the first and last key, so hi has
  // a key before it and is not the end.
  auto hi =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& e) { return v < e.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, hence the factor dt. Easing from (0, 0) to (2, 10) at t
  // = 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value + h11 * dt * b.in_tangent;
}

bool AnimationCurve::operator==(const AnimationCurve& o) const {
  if (keys_.size() != o.keys_.size()) return false;
  for (size_t i = 0; i < keys_.size(); ++i) {
    const Keyframe &a = keys_[i], &b = o.keys_[i];
    if (a.time != b.time || a.value != b.value || a.in_tangent != b.in_tangent ||
        a.out_tangent != b.out_tangent)
      return false;
  }
  return true;
}

}  // namespace kx
