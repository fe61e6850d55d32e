/*
 * Asks once, at start, for the object's removal after a whole number of seconds.
 */
#include "game/explosives/DestroyExplosion.h"

#include "engine/core/object.h"

void DestroyExplosion::on_start() {
  object().destroy(static_cast<float>(lifetime));
}

KX_COMPONENT(DestroyExplosion) {
  t.field("lifetime", &DestroyExplosion::lifetime);
}
