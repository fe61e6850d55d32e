// Animation curves: keyframes with in and out tangents, evaluated by cubic Hermite
// interpolation between neighbouring keys and held constant outside them.
#pragma once
#include <vector>

namespace kx {

struct Keyframe {
  float time = 0;
  float value = 0;
  float in_tangent = 0;
  float out_tangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve constant(float t0, float t1, float v);
  static AnimationCurve ease_in_out(float t0, float v0, float t1, float v1);

  float evaluate(float t) const;
  void add_key(Keyframe k);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool operator==(const AnimationCurve&) const;

 private:
  std::vector<Keyframe> keys_;  // kept sorted by time
};

}  // namespace kx
