/*
 * Ends an enemy's throw: the blast runs first, then the thrower's status picks the effect and the
 * ready flag to set, and the copy's removal is requested last. The links to the thrower are looked
 * up once, at start, and read again when the copy blows up.
 */
#include "game/explosives/Enemy_GranadeExplosion.h"

#include "game/explosives/Enemy_GranedeManager.h"
#include "game/explosives/effects.h"
#include "game/thirdperson_ai/EnemyStatus.h"

void Enemy_GranadeExplosion::on_create() {
  myScript = this;
}

void Enemy_GranadeExplosion::on_start() {
  EnemyG_Script = object().get_component_in_parent<Enemy_GranedeManager>();
  EnemyStatus_Script = object().get_component_in_parent<EnemyStatus>();
}

void Enemy_GranadeExplosion::Explosion_Call() {
  using R = Blast::Rule;
  const std::optional<kx::Vec3> at = go_off_grenade({R::Push, R::Player, R::Barrel, R::Mine});
  // Empty for a spent copy, so a second call repeats neither effect nor flag.
  if (!at) return;
  const kx::Vec3 c = *at;
  const EnemyStatus* thrower = EnemyStatus_Script.get();
  Enemy_GranedeManager* hand = EnemyG_Script.get();
  // The kind comes from the thrower, not the copy; grenade is tested first, as in
  // Enemy_GrenadeActivate.
  if (thrower && thrower->With_Grenade) {
    explosives::spawn_effect(GrenadeExpParticle, c, kGrenadeEffectSeconds);
    if (hand) hand->Is_GrenadeReady = true;
  } else if (thrower && thrower->With_PetrolBomb) {
    explosives::spawn_effect(PetrolBombExpPartice, c, kPetrolBombEffectSeconds);
    if (hand) hand->Is_PetrolBombReady = true;
  }
  object().destroy(kRemoveSeconds);
}

KX_COMPONENT(Enemy_GranadeExplosion) {
  t.static_field("myScript", &Enemy_GranadeExplosion::myScript);
  explosives::GrenadeBlast::add_fields(t);
  t.field("PetrolBombExpPartice", &Enemy_GranadeExplosion::PetrolBombExpPartice);
  t.field("EnemyG_Script", &Enemy_GranadeExplosion::EnemyG_Script);
  t.field("EnemyStatus_Script", &Enemy_GranadeExplosion::EnemyStatus_Script);
  explosives::Explosive::add_fields(t);
  t.op("Explosion_Call", &Enemy_GranadeExplosion::Explosion_Call);
}
