/*
 * Grows the object to whatever local scale on_enable finds, which is why on_disable must leave a
 * full scale behind.
 */
#include "game/menus/Buttonanim.h"

#include "engine/tween/tween.h"

void Buttonanim::on_enable() {
  kx::Vec3 scale = transform().local_scale();
  kx::Tween::scale_from(object(), {0, 0, scale.z}, 0.5f, {.ease = "easeoutback", .delay = delayvalue});
}

void Buttonanim::on_disable() {
  transform().set_local_scale({1, 1, 1});
  kx::Tween::stop(object());
}

KX_COMPONENT(Buttonanim) {
  t.field("delayvalue", &Buttonanim::delayvalue);
}
