#include "game/explosives/GrenadeExposion.h"

#include "game/explosives/Blast.h"
#include "game/explosives/GrenadeManager.h"
#include "game/explosives/effects.h"

void GrenadeExposion::on_create() {
  myScript = this;
}

void GrenadeExposion::Explosion_Call() {
  if (Is_Exploded) return;
  Is_Exploded = true;
  const kx::Vec3 c = transform().position();
  using R = Blast::Rule;
  Blast::run({.centre = c,
              .radius = GrenadeExp_Radius,
              .force = GrenadeExp_Effect,
              .lift = GrenadeExp_Lift,
              .rules = {R::Push, R::Enemy, R::Barrel, R::Mine, R::Player, R::Tank, R::GunTruck},
              .enemy = {kEnemyDamageLow, kEnemyDamageHigh},
              .vehicle = {kVehicleDamageLow, kVehicleDamageHigh},
              .distance_from_player = &DistanceFromPlayer});
  explosives::spawn_effect(GrenadeExpParticle, c, kEffectSeconds);
  if (GrenadeManager* manager = GrenadeManager::myScript.get()) manager->Is_GrenadeReady = true;
  object().destroy(kRemoveSeconds);
}

KX_COMPONENT(GrenadeExposion) {
  t.static_field("myScript", &GrenadeExposion::myScript);
  t.field("GrenadeExp_Radius", &GrenadeExposion::GrenadeExp_Radius);
  t.field("GrenadeExp_Effect", &GrenadeExposion::GrenadeExp_Effect);
  t.field("GrenadeExp_Lift", &GrenadeExposion::GrenadeExp_Lift);
  t.field("GrenadeExp_Delay", &GrenadeExposion::GrenadeExp_Delay);
  t.field("GrenadeExpParticle", &GrenadeExposion::GrenadeExpParticle);
  t.field("DistanceFromPlayer", &GrenadeExposion::DistanceFromPlayer);
  t.field("Is_Exploded", &GrenadeExposion::Is_Exploded);
  t.op("Explosion_Call", &GrenadeExposion::Explosion_Call);
}
