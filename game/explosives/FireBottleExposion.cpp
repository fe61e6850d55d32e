/*
 * Blows up a landed fire bottle: it marks itself spent, runs the blast where it lies, leaves the
 * fire there, readies the manager and asks for its own removal. It has its own Is_Exploded instead
 * of deriving from explosives::Explosive, so the guard is repeated here and no player distance is
 * kept.
 */
#include "game/explosives/FireBottleExposion.h"

#include "game/explosives/Blast.h"
#include "game/explosives/FireBottleManager.h"
#include "game/explosives/effects.h"

void FireBottleExposion::on_create() {
  myScript = this;
}

void FireBottleExposion::Explosion_Call() {
  if (Is_Exploded) return;
  Is_Exploded = true;
  const kx::Vec3 c = transform().position();
  using R = Blast::Rule;
  // Both enemy values are 100, so the equal-chance draw gives 100 either way.
  Blast::run({.centre = c,
              .radius = FireBottleExp_Radius,
              .force = FireBottleExp_Effect,
              .lift = FireBottleExp_Lift,
              .rules = {R::Push, R::Enemy, R::Barrel, R::Tank, R::GunTruck},
              .enemy = {kEnemyDamage, kEnemyDamage},
              .vehicle = {kVehicleDamageLow, kVehicleDamageHigh}});
  explosives::spawn_effect(FireBottleExpParticle, c, kEffectSeconds);
  // The manager is reached through its static handle, which may be empty by now.
  if (FireBottleManager* manager = FireBottleManager::myScript.get()) manager->Is_FireBottleReady = true;
  object().destroy(kRemoveSeconds);
}

KX_COMPONENT(FireBottleExposion) {
  t.static_field("myScript", &FireBottleExposion::myScript);
  t.field("FireBottleExp_Radius", &FireBottleExposion::FireBottleExp_Radius);
  t.field("FireBottleExp_Effect", &FireBottleExposion::FireBottleExp_Effect);
  t.field("FireBottleExp_Lift", &FireBottleExposion::FireBottleExp_Lift);
  t.field("FireBottleExp_Delay", &FireBottleExposion::FireBottleExp_Delay);
  t.field("FireBottleExpParticle", &FireBottleExposion::FireBottleExpParticle);
  t.field("Is_Exploded", &FireBottleExposion::Is_Exploded);
  t.op("Explosion_Call", &FireBottleExposion::Explosion_Call);
}
