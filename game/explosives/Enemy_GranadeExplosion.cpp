#include "game/explosives/Enemy_GranadeExplosion.h"

#include "game/explosives/Blast.h"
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
  if (Is_Exploded) return;
  Is_Exploded = true;
  const kx::Vec3 c = transform().position();
  using R = Blast::Rule;
  Blast::run({.centre = c,
              .radius = GrenadeExp_Radius,
              .force = GrenadeExp_Effect,
              .lift = GrenadeExp_Lift,
              .rules = {R::Push, R::Player, R::Barrel, R::Mine},
              .distance_from_player = &DistanceFromPlayer});
  const EnemyStatus* thrower = EnemyStatus_Script.get();
  Enemy_GranedeManager* hand = EnemyG_Script.get();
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
  t.field("GrenadeExp_Radius", &Enemy_GranadeExplosion::GrenadeExp_Radius);
  t.field("GrenadeExp_Effect", &Enemy_GranadeExplosion::GrenadeExp_Effect);
  t.field("GrenadeExp_Lift", &Enemy_GranadeExplosion::GrenadeExp_Lift);
  t.field("GrenadeExp_Delay", &Enemy_GranadeExplosion::GrenadeExp_Delay);
  t.field("GrenadeExpParticle", &Enemy_GranadeExplosion::GrenadeExpParticle);
  t.field("PetrolBombExpPartice", &Enemy_GranadeExplosion::PetrolBombExpPartice);
  t.field("EnemyG_Script", &Enemy_GranadeExplosion::EnemyG_Script);
  t.field("EnemyStatus_Script", &Enemy_GranadeExplosion::EnemyStatus_Script);
  t.field("DistanceFromPlayer", &Enemy_GranadeExplosion::DistanceFromPlayer);
  t.field("Is_Exploded", &Enemy_GranadeExplosion::Is_Exploded);
  t.op("Explosion_Call", &Enemy_GranadeExplosion::Explosion_Call);
}
