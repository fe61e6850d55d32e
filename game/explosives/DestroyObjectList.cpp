/*
 * On each enable, destroys those listed objects whose handles still resolve; empty entries are
 * passed over.
 */
#include "game/explosives/DestroyObjectList.h"

#include "engine/core/object.h"

void DestroyObjectList::on_create() {
  myScript = this;
}

void DestroyObjectList::on_enable() {
  for (const kx::Handle<kx::Object>& o : DelObj)
    if (o) o->destroy();
}

KX_COMPONENT(DestroyObjectList) {
  t.static_field("myScript", &DestroyObjectList::myScript);
  t.field("DelObj", &DestroyObjectList::DelObj);
}
