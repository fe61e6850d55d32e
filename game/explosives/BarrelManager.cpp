#include "game/explosives/BarrelManager.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "game/explosives/Blast.h"
#include "game/explosives/effects.h"

void BarrelManager::on_create() {
  myScript = this;
}

void BarrelManager::on_update() {
  if (kx::input().test_key_down("t")) Explosion_Call();
}

void BarrelManager::Explosion_Call() {
  if (Is_Exploded) return;
  Is_Exploded = true;
  object().set_tag("None");
  const kx::Vec3 c = transform().position();
  using R = Blast::Rule;
  Blast::run({.centre = c,
              .radius = BarrelExp_Radius,
              .force = BarrelExp_Effect,
              .lift = BarrelExp_Lift,
              .rules = {R::Player, R::Enemy, R::Barrel, R::Mine, R::Push},
              .enemy = {kEnemyDamageLow, kEnemyDamageHigh},
              .distance_from_player = &DistanceFromPlayer,
              .on_push = [this] { object().destroy(); }});
  explosives::spawn_effect(BarrelExpParticle, c, kEffectSeconds);
}

KX_COMPONENT(BarrelManager) {
  t.static_field("myScript", &BarrelManager::myScript);
  t.field("BarrelExp_Radius", &BarrelManager::BarrelExp_Radius);
  t.field("BarrelExp_Effect", &BarrelManager::BarrelExp_Effect);
  t.field("BarrelExp_Lift", &BarrelManager::BarrelExp_Lift);
  t.field("BarrelExpParticle", &BarrelManager::BarrelExpParticle);
  t.field("Barrel_Health", &BarrelManager::Barrel_Health);
  t.field("DistanceFromPlayer", &BarrelManager::DistanceFromPlayer);
  t.field("Is_Exploded", &BarrelManager::Is_Exploded);
  t.op("Explosion_Call", &BarrelManager::Explosion_Call);
}
