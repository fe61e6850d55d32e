/*
 * Each frame turns the distance to the player into a tag and a marker size for one crouch point.
 * on_start resolves the player once, and on_update relies on that handle.
 */
#include "game/thirdperson/CrouchPointsManager.h"

#include <string>
#include <string_view>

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
  // Without a player, the tag and marker keep their last state.
  const kx::Object* player = Target.get();
  if (!player) return;
  const float d = kx::distance(transform().local_position(), player->transform().local_position());
  DistanceIs = d;
  const bool usable = d <= DistanceMax;
  const std::string_view tag = usable ? "CrouchPoint" : "None";
  if (!object().compare_tag(tag)) object().set_tag(std::string(tag));
  // With DistanceMax 10, a distance of 4 gives 0.15, while 1.0 and 12 both give 0.
  const float size = usable && d > kOnPointDistance ? kMarkerSize : 0;
  // The cached pointers are raw, so they must be refreshed before the loop uses them.
  if (markers_epoch_ != kx::Object::structure_epoch()) {
    markers_epoch_ = kx::Object::structure_epoch();
    markers_ = object().get_components_in_children<kx::ParticleSystem>(true);
  }
  bool listed = obj.size() == markers_.size();
  for (size_t i = 0; i < markers_.size(); ++i) {
    markers_[i]->start_size = size;
    // A size mismatch has already cleared listed, which keeps obj[i] from being read past its end.
    listed = listed && obj[i].get() == markers_[i];
  }
  if (!listed) obj.assign(markers_.begin(), markers_.end());
}

KX_COMPONENT(CrouchPointsManager) {
  t.static_field("myScript", &CrouchPointsManager::myScript);
  t.field("DistanceMax", &CrouchPointsManager::DistanceMax);
  t.field("Target", &CrouchPointsManager::Target);
  t.field("TempTarget", &CrouchPointsManager::TempTarget);
  t.field("DistanceIs", &CrouchPointsManager::DistanceIs);
  t.field("obj", &CrouchPointsManager::obj);
}
