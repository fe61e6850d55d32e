/*
 * Tracks which cameras are switched on, picks the main one, and converts between screen pixels and
 * world space. on_enable() and on_disable() maintain the list that main() searches. The
 * conversions share one model: a pixel maps to -1..1 across the screen, is scaled by the tangent
 * of half the field of view (and by the aspect ratio for x), then is turned and moved by the
 * camera's transform. world_to_screen_point() runs those steps backwards.
 */
#include "engine/scene/camera.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"

namespace kx {

KX_COMPONENT(Camera) {
  t.field("fieldOfView", &Camera::field_of_view);
  t.field("nearClipPlane", &Camera::near_clip_plane);
  t.field("farClipPlane", &Camera::far_clip_plane);
  t.field("cullingMask", &Camera::culling_mask);
  t.field("depth", &Camera::depth);
  t.field("backgroundColor", &Camera::background_color);
  t.field("skybox", &Camera::skybox);
  t.field("fogDistance", &Camera::fog_distance);
  t.field("fogColor", &Camera::fog_color);
  t.field("hiddenLayers", &Camera::hidden_layers);
}

namespace {
// A width or height of zero or less counts as 1, so that aspect() and the conversions below do not
// divide by zero.
Vec2 screen() {
  Vec2 s = input().screen_size();
  return {s.x > 0 ? s.x : 1, s.y > 0 ? s.y : 1};
}

// The cameras switched on (enabled on an active object), in the order they were.
std::vector<Camera*>& switched_on() {
  static std::vector<Camera*> list;
  return list;
}

}  // namespace

void Camera::on_enable() {
  switched_on().push_back(this);
}

void Camera::on_disable() {
  std::erase(switched_on(), this);
}

Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : switched_on()) {
    const Object& o = c->object();
    if (!c->is_active_and_enabled() || o.tag() != "MainCamera" || o.destroying()) continue;
    // The list is in switch-on order, so scene order has to be compared here.
    if (!first || before_in_scene(o, first->object())) {
      first = c;
    } else if (&o == &first->object()) {  // two on one object: the earlier component
      for (auto& comp : o.components()) {
        if (comp.get() == first) break;
        if (comp.get() == c) {
          first = c;
          break;
        }
      }
    }
  }
  return first;
}

Vec3 Camera::forward() const {
  return transform().forward();
}

float Camera::aspect() const {
  Vec2 s = screen();
  return s.x / s.y;
}

CameraRay Camera::screen_point_to_ray(Vec2 pixel) const {
  Vec2 s = screen();
  float tan_half = std::tan(field_of_view * 0.5f * kDeg2Rad);
  // The point at depth 1. On an 800x600 screen with a 90 degree field of view, pixel (800, 300)
  // gives (1.333, 0, 1).
  Vec3 local{(2 * pixel.x / s.x - 1) * tan_half * aspect(), (2 * pixel.y / s.y - 1) * tan_half, 1};
  Quat r = transform().rotation();
  CameraRay ray;
  ray.direction = (r * local).normalized();
  // Uses local before normalizing: its z is 1, so the origin lies on the near plane for off-centre
  // pixels too.
  ray.origin = transform().position() + r * (local * near_clip_plane);
  return ray;
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
  Vec2 s = screen();
  Vec3 local = transform().rotation().inverse() * (world - transform().position());
  float tan_half = std::tan(field_of_view * 0.5f * kDeg2Rad);
  if (std::fabs(local.z) < 1e-6f) return {0, 0, local.z};  // on the camera's plane: no projection
  float x = local.x / (local.z * tan_half * aspect());
  float y = local.y / (local.z * tan_half);
  return {(x + 1) * 0.5f * s.x, (y + 1) * 0.5f * s.y, local.z};
}

Vec3 Camera::screen_to_world_point(Vec3 p) const {
  Vec2 s = screen();
  float tan_half = std::tan(field_of_view * 0.5f * kDeg2Rad);
  // Multiplying by the depth p.z undoes the division in world_to_screen_point().
  Vec3 local{(2 * p.x / s.x - 1) * tan_half * aspect() * p.z, (2 * p.y / s.y - 1) * tan_half * p.z, p.z};
  return transform().position() + transform().rotation() * local;
}

}  // namespace kx
