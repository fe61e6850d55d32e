/*
 * Goes through the list once at creation and skips empty handles.
 */
#include "game/menus/Enablethemeobjects.h"

void Enablethemeobjects::on_create() {
  for (auto& o : Allthemeobjets)
    if (o) o->set_active(true);
}

KX_COMPONENT(Enablethemeobjects) {
  t.field("Allthemeobjets", &Enablethemeobjects::Allthemeobjets);
}
