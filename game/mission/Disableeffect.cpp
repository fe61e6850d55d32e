/*
 * A delayed switch-off is scheduled at each enable, after any pending one is cancelled, so just
 * one remains.
 */
#include "game/mission/Disableeffect.h"

#include "engine/core/object.h"

void Disableeffect::on_enable() {
  cancel_invoke("Disablenow");
  invoke("Disablenow", Lifetime);
}

void Disableeffect::Disablenow() {
  object().set_active(false);
}

KX_COMPONENT(Disableeffect) {
  t.field("Lifetime", &Disableeffect::Lifetime);
  t.op("Disablenow", &Disableeffect::Disablenow);
}
