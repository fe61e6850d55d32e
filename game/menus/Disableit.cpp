/*
 * Each switch-on schedules Disableobjnow through its registered name, with Timedelay as the delay.
 */
#include "game/menus/Disableit.h"

void Disableit::on_enable() {
  invoke("Disableobjnow", Timedelay);
}

void Disableit::Disableobjnow() {
  object().set_active(false);
}

KX_COMPONENT(Disableit) {
  t.field("Timedelay", &Disableit::Timedelay);
  t.op("Disableobjnow", &Disableit::Disableobjnow);
}
