#include "engine/scene/camera.h"

#include <cmath>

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
}

namespace {
Vec2 screen() {
  Vec2 s = input().screen_size();
  return {s.x > 0 ? s.x : 1, s.y > 0 ? s.y : 1};
}
}  // namespace

Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  for (Object* o : Engine::get().find_all_with_tag("MainCamera"))
    for (Camera* c : o->get_components<Camera>())
      if (c->is_active_and_enabled()) return c;
  return nullptr;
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
  Vec3 local{(2 * pixel.x / s.x - 1) * tan_half * aspect(), (2 * pixel.y / s.y - 1) * tan_half, 1};
  Quat r = transform().rotation();
  CameraRay ray;
  ray.direction = (r * local).normalized();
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
  Vec3 local{(2 * p.x / s.x - 1) * tan_half * aspect() * p.z, (2 * p.y / s.y - 1) * tan_half * p.z, p.z};
  return transform().position() + transform().rotation() * local;
}

}  // namespace kx
