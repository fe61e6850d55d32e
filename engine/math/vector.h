// 2-, 3- and 4-component vectors. Coordinates are left-handed: +X right, +Y up, +Z forward.
#pragma once
#include <cmath>

namespace kx {

// Two floats passed by value, starting at zero. The arithmetic operators return new vectors, while
// the compound ones change this one in place. The navigation code also uses it for points on the
// ground, where y holds the world z.
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Equality is exact, with no tolerance, so two results that differ by rounding compare unequal.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  // Index 0 is x and every other index is y; there is no range check.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
};

// The vector that rotations, boxes and paths are made of. It starts at zero, which normalized()
// relies on for its fallback. Vec3(1, 2, 3) * 2 gives (2, 4, 6), and the float may stand on either
// side.
struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  // Lets loops run over the axes, as the bounds code does. Any index other than 0 and 1 gives z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Skips the square root, so it is cheaper when a length is only compared; thresholds against it
  // must be squared too.
  constexpr float sqr_length() const { return x * x + y * y + z * z; }
  // The unit vector, or zero for a vector too short to have a direction.
  Vec3 normalized() const {
    float l = length();
    // The test avoids dividing by zero. Callers can detect the fallback by a squared length of 0,
    // as Quat::look_rotation() does.
    return l > 1e-5f ? *this / l : Vec3{};
  }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the arguments sets the sign: right x up is forward and up x forward is right, while
// swapping them negates the result.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Multiplies component by component, for instance a box size by an object's scale.
constexpr Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
  return (a - b).length();
}
// Linear interpolation; t is clamped to [0, 1].
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}
// Moves `from` towards `to` by at most `max_step`, never overshooting.
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  Vec3 d = to - from;
  float l = d.length();
  // Returning `to` itself avoids rounding on arrival, and the l == 0 test keeps the division below
  // from dividing by zero even for a negative step.
  if (l <= max_step || l == 0) return to;
  return from + d / l * max_step;
}
// Angle in degrees between two directions, in [0, 180].
float angle_between(Vec3 a, Vec3 b);
// Projection onto the plane with the given normal.
inline Vec3 project_on_plane(Vec3 v, Vec3 n) {
  // Dividing by the squared length means n need not be a unit vector: (1, 2, 0) with normal (0, 2,
  // 0) gives 4 / 4 = 1 and leaves (1, 0, 0). A normal close to zero defines no plane, so v comes
  // back unchanged.
  float s = n.sqr_length();
  return s < 1e-12f ? v : v - n * (dot(v, n) / s);
}

// Four floats with the same value semantics. All four start at 0, w included, and equality is
// exact.
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vec4&) const = default;
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

}  // namespace kx
