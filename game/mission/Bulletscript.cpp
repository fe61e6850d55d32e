#include "game/mission/Bulletscript.h"

#include "engine/core/object.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/shared/Peers.h"

void Bulletscript::on_start() {
  started_ = true;
  flying_.push_back(this);
}

void Bulletscript::on_enable() {
  stepped_ = false;
  if (started_) flying_.push_back(this);
}

void Bulletscript::on_disable() {
  std::erase(flying_, this);
}
void Bulletscript::on_destroy() {
  std::erase(flying_, this);
}

void Bulletscript::on_fixed_update() {
  // The first flying bullet whose hook runs in a step steps them all and marks the others,
  // whose own hooks run later in the same step.
  if (stepped_) {
    stepped_ = false;
    return;
  }
  // The list of this step, in a buffer kept from step to step (taken while in use, so a
  // pass started from inside this one would only make its own).
  std::vector<Bulletscript*> now = std::move(step_list_);
  now.assign(flying_.begin(), flying_.end());
  for (Bulletscript* b : now) b->stepped_ = b != this;
  for (Bulletscript* b : now) {
    kx::Transform& t = b->transform();
    kx::Vec3 next = t.position() + t.forward() * kStep;
    b->met_ = kx::physics::raycast(next, t.forward(), b->hit, kReach);
  }
  for (Bulletscript* b : now)
    b->transform().set_position(b->transform().position() + b->transform().forward() * kStep);
  for (Bulletscript* b : now)
    if (b->met_) b->arrive();
  now.clear();
  step_list_ = std::move(now);
}

void Bulletscript::arrive() {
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
