/*
 * Turns the shell's first solid contact into a blast: the base class calls hit, and Explode spawns
 * the effect, runs the shared blast rules at the same point and then retires the shell.
 */
#include "game/vehicles/PanzerBullet.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/explosives/Blast.h"
#include "game/explosives/effects.h"

void PanzerBullet::on_create() {
  // A newer shell takes this static handle over, so it refers to the latest one created.
  myScript = this;
}

void PanzerBullet::hit(kx::Collider&) {
  Explode();
}

void PanzerBullet::Explode() {
  const kx::Vec3 c = transform().position();
  explosives::spawn_effect(Explosion_Part, c, kEffectSeconds);
  // A distance below zero until the blast meets the player.
  DistanceFromPlayer = -1;
  using R = Blast::Rule;
  // The blast reports back through the distance pointer, so the field has to be reset before this
  // call and read after it.
  Blast::run({.centre = c,
              .radius = Exp_Radius,
              .rules = {R::Barrel, R::Mine, R::Player},
              .player_factor = kPlayerFactor,
              .distance_from_player = &DistanceFromPlayer});
  if (DistanceFromPlayer >= 0) kx::log_info("Player Got Effect");
  // Comes last, since the steps above use this object's transform and fields.
  Disable_Bullet();
}

KX_COMPONENT(PanzerBullet) {
  t.static_field("myScript", &PanzerBullet::myScript);
  t.field("BulletSpeed", &PanzerBullet::BulletSpeed);
  t.field("BulletRange", &PanzerBullet::BulletRange);
  t.field("Explosion_Part", &PanzerBullet::Explosion_Part);
  t.field("Exp_Radius", &PanzerBullet::Exp_Radius);
  t.field("DistanceFromPlayer", &PanzerBullet::DistanceFromPlayer);
  t.op("Disable_Bullet", &PanzerBullet::Disable_Bullet);
  t.op("Explode", &PanzerBullet::Explode);
}
