/*
 * Redraws the bar late in each frame from the soldier's health. It scales from the size and place
 * recorded in on_start, not from the current ones, so the shrinking does not add up from frame to
 * frame.
 */
#include "game/thirdperson_ai/EnemyHealthStrip.h"

#include <algorithm>

#include "engine/scene/camera.h"
#include "game/thirdperson_ai/EnemyStatus.h"

namespace {
// The main camera, kept while it stays on: looking for it goes over the whole world, and
// every bar needs it every frame.
const kx::Camera* main_camera() {
  static kx::Handle<kx::Camera> camera;
  if (!camera || !camera->is_active_and_enabled()) camera = kx::Camera::main();
  return camera.get();
}
}  // namespace

float EnemyHealthStrip::fill() const {
  const EnemyStatus* s = status.get();
  // A missing soldier or a MaxHealth of 0 counts as empty, which avoids the division and hides the
  // bar.
  if (!s || s->MaxHealth <= 0) return 0;
  return std::clamp(s->CurrentHealth() / s->MaxHealth, 0.0f, 1.0f);
}

void EnemyHealthStrip::on_start() {
  if (!strip) return;
  full_scale_ = strip->transform().local_scale();
  full_position_ = strip->transform().local_position();
  have_full_ = true;
}

void EnemyHealthStrip::on_late_update() {
  const float f = fill();
  // The children are switched, not this object, so this method keeps running and can show them
  // again.
  for (kx::Transform* child : transform().children()) child->object().set_active(f > 0);
  if (f <= 0) return;
  if (kx::Object* bar = strip.get(); bar && have_full_) {
    bar->transform().set_local_scale({full_scale_.x * f, full_scale_.y, full_scale_.z});
    // Scaling works about the strip's middle, so it moves left by half the lost width. With a full
    // scale of 2 and a fill of 0.25 the scale is 0.5 and the shift 2 * 0.75 / 2 = 0.75, which
    // keeps the left end of a one-unit-wide strip in place.
    bar->transform().set_local_position(full_position_ - kx::Vec3{full_scale_.x * (1 - f) / 2, 0, 0});
  }
  if (const kx::Camera* cam = main_camera()) transform().set_rotation(cam->transform().rotation());
}

KX_COMPONENT(EnemyHealthStrip) {
  t.field("status", &EnemyHealthStrip::status);
  t.field("strip", &EnemyHealthStrip::strip);
}
