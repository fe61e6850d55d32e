/*
 * Applies every blast rule for the player's grenade and, unless it was already spent, leaves the
 * effect, readies the manager and schedules removal.
 */
#include "game/explosives/GrenadeExposion.h"

#include "game/explosives/GrenadeManager.h"
#include "game/explosives/effects.h"

void GrenadeExposion::on_create() {
  myScript = this;
}

void GrenadeExposion::Explosion_Call() {
  using R = Blast::Rule;
  // The player factor stays at Charge's default of 10: with radius 5, a player 2 away takes (5 -
  // 2) * 10 = 30.
  const std::optional<kx::Vec3> c =
      go_off_grenade({R::Push, R::Enemy, R::Barrel, R::Mine, R::Player, R::Tank, R::GunTruck},
                     {kEnemyDamageLow, kEnemyDamageHigh}, {kVehicleDamageLow, kVehicleDamageHigh});
  if (!c) return;
  explosives::spawn_effect(GrenadeExpParticle, *c, kEffectSeconds);
  if (GrenadeManager* manager = GrenadeManager::myScript.get()) manager->Is_GrenadeReady = true;
  object().destroy(kRemoveSeconds);
}

KX_COMPONENT(GrenadeExposion) {
  t.static_field("myScript", &GrenadeExposion::myScript);
  explosives::GrenadeBlast::add_fields(t);
  explosives::Explosive::add_fields(t);
  t.op("Explosion_Call", &GrenadeExposion::Explosion_Call);
}
