// Rotations as unit quaternions. Euler angles are degrees applied about Z (roll), then X
// (pitch), then Y (heading), and read back in [0, 360).
#pragma once
#include "engine/math/vector.h"

namespace kx {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  static Quat euler(float pitch_x, float heading_y, float roll_z);
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  static Quat angle_axis(float degrees, Vec3 axis);
  // The rotation whose forward (+Z) is `forward` and whose up is as close to `up` as it can be.
  static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());
  // The shortest rotation taking direction `from` to direction `to`.
  static Quat from_to(Vec3 from, Vec3 to);

  Vec3 euler_angles() const;
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  // Both products are written out here so that callers in any library inline them.
  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
  }
  bool operator==(const Quat&) const = default;
};

float dot(Quat a, Quat b);
// Angle in degrees between two rotations, in [0, 180].
float angle_between(Quat a, Quat b);
// Normalised linear interpolation; t clamped to [0, 1].
Quat nlerp(Quat a, Quat b, float t);
// Spherical interpolation; t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
// Rotates from `from` towards `to` by at most `max_degrees`.
Quat rotate_towards(Quat from, Quat to, float max_degrees);

}  // namespace kx
