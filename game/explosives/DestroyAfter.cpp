/*
 * Switching the object on schedules Setfalse by name, so that string must match the op registered
 * below.
 */
#include "game/explosives/DestroyAfter.h"

#include "engine/core/object.h"

void DestroyAfter::on_enable() {
  invoke("Setfalse", destroyAfter);
}

void DestroyAfter::Setfalse() {
  object().set_active(false);
}

KX_COMPONENT(DestroyAfter) {
  t.field("destroyAfter", &DestroyAfter::destroyAfter);
  t.op("Setfalse", &DestroyAfter::Setfalse);
}
