/*
 * Builds rotations from angles, axes and directions, reads them back as angles, and blends between
 * them. The blending functions rely on q and -q being the same rotation, and the builders have a
 * separate branch for inputs that leave the axis undefined.
 */
#include "engine/math/rotation.h"

#include <cmath>

#include "engine/math/scalar.h"

namespace kx {

Quat Quat::angle_axis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  // A quaternion stores half the angle: 90 degrees about up gives y = w = 0.7071.
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float pitch_x, float heading_y, float roll_z) {
  // Applied to a vector: first Z, then X, then Y; as a product that is Y * X * Z.
  return angle_axis(heading_y, Vec3::up()) * angle_axis(pitch_x, Vec3::right()) *
         angle_axis(roll_z, Vec3::forward());
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-8f) return identity();
  return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::euler_angles() const {
  // Rotation matrix entries of R = Ry * Rx * Rz.
  float m12 = 2 * (y * z - w * x);  // row 1, column 2
  // Rounding can push the entry just past 1, where asin gives NaN.
  float sx = clamp(-m12, -1.0f, 1.0f);
  float pitch = std::asin(sx);
  float heading, roll;
  // The terms below all shrink with the cosine of the pitch, so close to straight up or down they
  // no longer tell heading from roll.
  if (std::fabs(sx) < 0.99999f) {
    float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
    float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
    heading = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Gimbal lock: put all of the turn into the heading.
    float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
    heading = std::atan2(-m20, m00);
    roll = 0;
  }
  return {wrap_angle_360(pitch * kRad2Deg), wrap_angle_360(heading * kRad2Deg),
          wrap_angle_360(roll * kRad2Deg)};
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqr_length() == 0) return identity();
  Vec3 r = cross(up, f);
  // When up is parallel to forward their cross product vanishes, so another axis that cannot be
  // parallel to f stands in.
  if (r.sqr_length() < 1e-10f) r = cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch solves first for a component that is well away from zero, since s is four times
  // that component and divides the others. A half turn about up has trace -1 and takes the m11
  // branch: s = 4 and y = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::from_to(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d > 0.999999f) return identity();
  // Opposite directions have no unique axis, so one perpendicular to a is used; right fails when a
  // lies along X, and up takes over.
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.sqr_length() < 1e-6f) axis = cross(Vec3::up(), a);
    return angle_axis(180, axis);
  }
  Vec3 c = cross(a, b);
  // The sine and 1 + cosine of an angle are in the same ratio as the sine and cosine of its half,
  // so normalising halves the angle. A zero input gives identity.
  return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

float dot(Quat a, Quat b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float angle_between(Quat a, Quat b) {
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  return 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quat nlerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  // Negating b keeps the rotation but takes the shorter way round.
  if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(th) approaches 0 and would spoil the division below.
  if (d > 0.9995f) return nlerp(a, b, t);
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
  float angle = angle_between(from, to);
  // Returning `to` itself makes repeated steps land exactly. With 90 degrees left and a limit of
  // 30, t is 1/3.
  if (angle <= max_degrees || angle == 0) return to;
  return slerp(from, to, max_degrees / angle);
}

float angle_between(Vec3 a, Vec3 b) {
  float l = std::sqrt(a.sqr_length() * b.sqr_length());
  if (l < 1e-15f) return 0;
  return std::acos(clamp(dot(a, b) / l, -1.0f, 1.0f)) * kRad2Deg;
}

}  // namespace kx
