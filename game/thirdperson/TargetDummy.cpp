/*
 * Runs an enemy that fires at the player on a repeating timer and falls over when its health is
 * gone. on_start sets the timer, shoot_player checks game state, range and line of sight before
 * doing damage, and ApplyDamage ends the timer and reports the kill. is_dead is shared by both and
 * makes death happen once.
 */
#include "game/thirdperson/TargetDummy.h"

#include "engine/core/engine.h"
#include "engine/physics/queries.h"
#include "engine/scene/minimap.h"
#include "engine/tween/tween.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson/TPS_Controls.h"
#include "game/thirdperson/Tween_VideoPopUp.h"

namespace {
constexpr float kBodyHeight = 1.2f;  // where on the player the shots aim
}

void TargetDummy::on_start() {
  // The first shot comes after one full interval, and an interval of 0 or less means no timed
  // shots.
  if (fire_interval > 0) invoke_repeating("shoot_player", fire_interval, fire_interval);
}

void TargetDummy::on_disable() {
  cancel_invoke("shoot_player");
}

void TargetDummy::ApplyDamage(float amount, int ValueFrom) {
  // The body stays in the scene while it falls, so further hits must not count the kill again.
  if (is_dead) return;
  health -= amount;
  if (health > 0) return;
  is_dead = true;
  cancel_invoke("shoot_player");
  if (GameManager* gm = GameManager::myScript.get()) {
    ++gm->TotalKills;
    if (ValueFrom == 1) ++gm->HeadShotCount;
  }
  if (auto* marker = object().get_component_in_children<kx::MinimapMarker>()) marker->set_enabled(false);
  kx::Vec3 e = transform().local_euler_angles();
  kx::Tween::rotate_to(object(), {e.x - 90, e.y, e.z}, kFallSeconds,
                       {.ease = "easeOutBounce", .local = true});
  object().destroy(kRemoveAfter);
  // Leaves the wave list at once, without waiting for the delayed destroy.
  if (Level_Info* waves = Level_Info::myScript.get()) waves->remove_enemy(&object());
}

void TargetDummy::shoot_player() {
  if (is_dead) return;
  PlayerManager* player = PlayerManager::myScript.get();
  TPS_Controls* tps = TPS_Controls::Obj.get();
  GameManager* gm = GameManager::myScript.get();
  if (!player || !tps || player->PlayerHealth <= 0) return;
  if (gm && gm->CurrentGameState != GameManager::GameStates::At_InGame) return;
  kx::Object* body = tps->Character ? tps->Character.get() : &tps->object();
  kx::Vec3 from = (muzzle ? muzzle->transform() : transform()).position();
  kx::Vec3 to = body->transform().position() + kx::Vec3{0, kBodyHeight, 0};
  if (kx::distance(from, to) > range) return;
  kx::RaycastHit hit;
  // The first thing on the line must be the player, so a wall between them blocks the shot.
  // Triggers are ignored and do not block.
  if (!kx::physics::linecast(from, to, hit, kx::kAllLayers, kx::QueryTriggers::Ignore)) return;
  if (!hit.object || !hit.object->compare_tag("Player")) return;
  ++shots_fired;
  // Only plain Crouch avoids damage; firing or reloading in cover does not. The shot is still
  // counted.
  if (tps->PlayerState == TPS_Controls::PlayerStates::Crouch) return;
  player->PlayerDamage(damage);
  if (player->PlayerHealth <= 0)
    if (Tween_VideoPopUp* offers = Tween_VideoPopUp::myScript.get()) offers->Show_LifePopUp();
}

KX_COMPONENT(TargetDummy) {
  t.field("health", &TargetDummy::health);
  t.field("fire_interval", &TargetDummy::fire_interval);
  t.field("range", &TargetDummy::range);
  t.field("damage", &TargetDummy::damage);
  t.field("muzzle", &TargetDummy::muzzle);
  t.field("is_dead", &TargetDummy::is_dead);
  t.field("shots_fired", &TargetDummy::shots_fired);
  t.op("ApplyDamage", &TargetDummy::ApplyDamage);
  t.op("shoot_player", &TargetDummy::shoot_player);
}
