#include "engine/math/scalar.h"

namespace kx {

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
  // A critically damped spring, integrated exactly for the step with a rational
  // approximation of exp(-omega * dt) that is stable for any step.
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original_to = target;
  float max_change = max_speed * smooth_time;
  change = clamp(change, -max_change, max_change);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  if ((original_to - current > 0.0f) == (out > original_to)) {
    out = original_to;
    velocity = dt > 0 ? (out - original_to) / dt : 0;
  }
  return out;
}

float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt,
                        float max_speed) {
  target = current + delta_angle(current, target);
  return smooth_damp(current, target, velocity, smooth_time, dt, max_speed);
}

}  // namespace kx
