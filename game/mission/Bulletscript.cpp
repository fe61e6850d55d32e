#include "game/mission/Bulletscript.h"

#include "engine/core/object.h"
#include "game/mission/Peers.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"

void Bulletscript::on_fixed_update() {
  kx::Transform& t = transform();
  t.set_position(t.position() + t.forward() * kStep);
  if (!kx::physics::raycast(t.position(), t.forward(), hit, kReach)) return;
  if (hit.object && hit.object->compare_tag("Player")) {
    if (kx::Component* tps = Peers::instance("PlayerManager", "myScript"))
      Peers::call(tps, "PlayerDamage", {kx::Value::of(kDamage)});
    if (Playercontrol* p = Playercontrol::Obj.get()) p->Checkhealth(kDamage);
  } else if (Poolmanager* pool = Poolmanager::Obj.get()) {
    if (kx::Object* mark = pool->GetPoolobject(Poolmanager::kImpact).get()) {
      mark->transform().set_position(hit.point);
      mark->transform().set_rotation(kx::Quat::look_rotation(hit.normal, kx::Vec3::up()));
    }
  }
  object().set_active(false);
}

KX_COMPONENT(Bulletscript) {}
