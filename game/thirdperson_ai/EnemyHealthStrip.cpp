#include "game/thirdperson_ai/EnemyHealthStrip.h"

#include <algorithm>

#include "engine/scene/camera.h"
#include "game/thirdperson_ai/EnemyStatus.h"

float EnemyHealthStrip::fill() const {
  const EnemyStatus* s = Status.get();
  if (!s || s->MaxHealth <= 0) return 0;
  return std::clamp(s->CurrentHealth() / s->MaxHealth, 0.0f, 1.0f);
}

void EnemyHealthStrip::on_start() {
  if (!Strip) return;
  full_scale_ = Strip->transform().local_scale();
  full_position_ = Strip->transform().local_position();
  have_full_ = true;
}

void EnemyHealthStrip::on_late_update() {
  const float f = fill();
  for (kx::Transform* child : transform().children()) child->object().set_active(f > 0);
  if (f <= 0) return;
  if (kx::Object* strip = Strip.get(); strip && have_full_) {
    strip->transform().set_local_scale({full_scale_.x * f, full_scale_.y, full_scale_.z});
    strip->transform().set_local_position(full_position_ - kx::Vec3{full_scale_.x * (1 - f) / 2, 0, 0});
  }
  if (const kx::Camera* cam = kx::Camera::main()) transform().set_rotation(cam->transform().rotation());
}

KX_COMPONENT(EnemyHealthStrip) {
  t.field("Status", &EnemyHealthStrip::Status);
  t.field("Strip", &EnemyHealthStrip::Strip);
}
