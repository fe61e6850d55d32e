// Scalar helpers on floats. Angles are degrees.
#pragma once
#include <algorithm>
#include <cmath>

namespace kx {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clamp01(float v) {
  return clamp(v, 0.0f, 1.0f);
}
// Linear interpolation with the factor clamped to [0, 1].
constexpr float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float inverse_lerp(float a, float b, float v) {
  return a == b ? 0.0f : clamp01((v - a) / (b - a));
}
inline float move_towards(float from, float to, float max_step) {
  if (std::fabs(to - from) <= max_step) return to;
  return from + (to > from ? max_step : -max_step);
}
// Wraps an angle into [0, 360).
inline float wrap_angle_360(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  return r >= 360.0f ? 0.0f : r;
}
// Wraps an angle into (-180, 180].
inline float wrap_angle_180(float a) {
  float r = wrap_angle_360(a);
  return r > 180.0f ? r - 360.0f : r;
}
// The shortest signed difference from angle a to angle b, in (-180, 180].
inline float delta_angle(float a, float b) {
  return wrap_angle_180(b - a);
}
// Clamps an angle given in any winding into [lo, hi] read as signed degrees.
inline float clamp_angle(float a, float lo, float hi) {
  return clamp(wrap_angle_180(a), lo, hi);
}
// Critically damped smoothing towards `target`: `velocity` is the caller's state,
// `smooth_time` roughly the time to reach the target, `dt` the step.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = INFINITY);
// The same on angles, taking the short way round.
float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt,
                        float max_speed = INFINITY);
// Ping-pong of t between 0 and length.
inline float ping_pong(float t, float length) {
  if (length <= 0) return 0;
  float r = std::fmod(std::fabs(t), 2 * length);
  return length - std::fabs(r - length);
}
inline bool approximately(float a, float b, float eps = 1e-5f) {
  return std::fabs(a - b) <= eps;
}

}  // namespace kx
