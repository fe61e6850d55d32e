/*
 * The tweens take the object's current pose as their end, so each helper sets the resting pose
 * before it starts one; a null handle is ignored.
 */
#include "game/services/Serviceshelpers.h"

#include "engine/tween/tween.h"

namespace Serviceshelpers {

void Playentrance(const kx::Handle<kx::Object>& popup) {
  if (!popup) return;
  popup->transform().set_local_position({0, 0, 0});
  kx::Tween::move_from(popup, {0, kEntranceheight, 0}, kEntranceseconds, {.ease = "spring", .local = true});
}

void Popscale(const kx::Handle<kx::Object>& obj, float seconds, float delay) {
  if (!obj) return;
  obj->transform().set_local_scale({1, 1, 1});
  kx::Tween::scale_from(obj, {0, 0, 0}, seconds, {.ease = "spring", .delay = delay});
}

}  // namespace Serviceshelpers
