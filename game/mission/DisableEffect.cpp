/*
 * Each enable drops a pending switch-off and schedules a new one, so the latest enable sets the
 * time.
 */
#include "game/mission/DisableEffect.h"

#include "engine/core/object.h"

void DisableEffect::on_enable() {
  cancel_invoke("disable_now");
  invoke("disable_now", lifetime);
}

void DisableEffect::disable_now() {
  object().set_active(false);
}

KX_COMPONENT(DisableEffect) {
  t.field("lifetime", &DisableEffect::lifetime);
  t.op("disable_now", &DisableEffect::disable_now);
}
