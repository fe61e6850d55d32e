// Exact ray and sphere tests against the three collider shapes, in the shape's own frame
// (centred at the origin, unrotated). The world's broadphase finds the candidates; these
// decide. Internal to the physics module.
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/math/vector.h"

namespace kx::shape_tests {

// Slack for "touching at the surface", in world units: float rounding of poses is about
// 1e-6 at the scales of a level, so this keeps exact contacts counted without admitting
// visible gaps.
inline constexpr float kTouchSlack = 1e-5f;

// A capsule in its frame is the segment from (0, -half, 0) to (0, half, 0) swept by
// `radius`; `axis` maps the collider's direction onto that frame's Y.
inline Vec3 to_capsule_frame(Vec3 v, int axis) {
  if (axis == 0) return {v.y, v.x, v.z};
  if (axis == 2) return {v.x, v.z, v.y};
  return v;
}
inline Vec3 from_capsule_frame(Vec3 v, int axis) {
  return to_capsule_frame(v, axis);
}

// Rays: `o` the origin, `d` a unit direction, [0, tmax] the range. A ray whose origin is
// strictly inside the shape misses it. On a hit, t and the outward normal are set.
inline bool ray_sphere(Vec3 o, Vec3 d, float r, float tmax, float& t, Vec3& n) {
  float c = dot(o, o) - r * r;
  if (c < 0) return false;  // starts inside
  float b = dot(o, d);
  if (b > 0) return false;  // outside (or on the surface) and pointing away
  float disc = b * b - c;
  if (disc < 0) return false;
  float hit = -b - std::sqrt(disc);
  if (hit > tmax) return false;
  t = hit;
  n = (o + d * hit).normalized();
  return true;
}

inline bool ray_box(Vec3 o, Vec3 d, Vec3 half, float tmax, float& t, Vec3& n) {
  if (std::fabs(o.x) < half.x && std::fabs(o.y) < half.y && std::fabs(o.z) < half.z) return false;
  float tnear = -INFINITY, tfar = INFINITY;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > half[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tnear) {
      tnear = t1;
      axis = i;
    }
    tfar = std::min(tfar, t2);
  }
  if (axis < 0 || tnear > tfar || tfar <= 0) return false;
  if (tnear < 0) tnear = 0;  // the origin lies on the surface
  if (tnear > tmax) return false;
  t = tnear;
  n = Vec3{};
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

inline bool ray_capsule(Vec3 o, Vec3 d, float r, float half, float tmax, float& t, Vec3& n) {
  float cy = std::clamp(o.y, -half, half);
  Vec3 rel{o.x, o.y - cy, o.z};
  if (dot(rel, rel) < r * r) return false;  // starts inside
  bool found = false;
  float best = tmax;
  float a = d.x * d.x + d.z * d.z;
  if (a > 1e-12f) {
    float b = o.x * d.x + o.z * d.z;
    float c = o.x * o.x + o.z * o.z - r * r;
    float disc = b * b - a * c;
    if (disc >= 0) {
      float hit = (-b - std::sqrt(disc)) / a;
      if (hit >= 0 && hit <= best) {
        float y = o.y + d.y * hit;
        if (y >= -half && y <= half) {
          best = hit;
          n = Vec3{o.x + d.x * hit, 0, o.z + d.z * hit}.normalized();
          found = true;
        }
      }
    }
  }
  for (float end : {-half, half}) {
    float th;
    Vec3 nh;
    if (ray_sphere(o - Vec3{0, end, 0}, d, r, best, th, nh) && (!found || th < best)) {
      best = th;
      n = nh;
      found = true;
    }
  }
  if (found) t = best;
  return found;
}

// Spheres: is the sphere at `p` with radius `r` touching the shape?
inline bool sphere_sphere(Vec3 p, float r, float shape_r) {
  float s = r + shape_r + kTouchSlack;
  return dot(p, p) <= s * s;
}
inline bool sphere_box(Vec3 p, float r, Vec3 half) {
  Vec3 q{std::clamp(p.x, -half.x, half.x), std::clamp(p.y, -half.y, half.y),
         std::clamp(p.z, -half.z, half.z)};
  Vec3 d = p - q;
  float s = r + kTouchSlack;
  return dot(d, d) <= s * s;
}
inline bool sphere_capsule(Vec3 p, float r, float shape_r, float half) {
  Vec3 d{p.x, p.y - std::clamp(p.y, -half, half), p.z};
  float s = r + shape_r + kTouchSlack;
  return dot(d, d) <= s * s;
}

}  // namespace kx::shape_tests
