/*
 * Schedules the object's removal at start, with m_time as the delay.
 */
#include "game/explosives/SelfDestroy.h"

#include "engine/core/object.h"

void SelfDestroy::on_start() {
  object().destroy(m_time);
}

KX_COMPONENT(SelfDestroy) {
  t.field("m_time", &SelfDestroy::m_time);
}
