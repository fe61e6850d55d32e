#include "game/thirdperson/CrouchPointsManager.h"

#include "engine/core/engine.h"
#include "engine/scene/particles.h"

void CrouchPointsManager::on_create() {
  myScript = this;
}

void CrouchPointsManager::on_start() {
  TempTarget = kx::engine().find_with_tag("Player");
  kx::Object* found = TempTarget.get();
  Target = found && found->name() == "PlayerCollider" ? found->parent_object() : found;
}

void CrouchPointsManager::on_update() {
  const kx::Object* player = Target.get();
  if (!player) return;
  const float d = kx::distance(transform().local_position(), player->transform().local_position());
  DistanceIs = d;
  const bool usable = d <= DistanceMax;
  object().set_tag(usable ? "CrouchPoint" : "None");
  const float size = usable && d > kOnPointDistance ? kMarkerSize : 0;
  obj.clear();
  for (kx::ParticleSystem* p : object().get_components_in_children<kx::ParticleSystem>(true)) {
    p->start_size = size;
    obj.emplace_back(p);
  }
}

KX_COMPONENT(CrouchPointsManager) {
  t.static_field("myScript", &CrouchPointsManager::myScript);
  t.field("DistanceMax", &CrouchPointsManager::DistanceMax);
  t.field("Target", &CrouchPointsManager::Target);
  t.field("TempTarget", &CrouchPointsManager::TempTarget);
  t.field("DistanceIs", &CrouchPointsManager::DistanceIs);
  t.field("obj", &CrouchPointsManager::obj);
}
