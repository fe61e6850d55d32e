/*
 * Turns the first contact of a falling bomb into one explosion, with the effect placed at the
 * contact and the damage and pushes handed to Blast::run.
 */
#include "game/aircraft/DisableAirCraftBomb.h"

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "game/aircraft/wave_exit.h"
#include "game/explosives/Blast.h"

void DisableAirCraftBomb::on_collision_enter(const kx::Collision& c) {
  // A body can touch several colliders at once, and without this flag each contact would run the
  // blast again.
  if (exploded) return;
  exploded = true;
  // A collision may come without contact points; the bomb's own position and straight up then
  // stand in.
  const kx::Vec3 at = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  const kx::Vec3 up = c.contacts.empty() ? kx::Vec3::up() : c.contacts.front().normal;
  if (kx::Object* e =
          aircraft::spawn(ExplosionTemplate, at, kx::Quat::from_to(kx::Vec3::up(), up), nullptr, object()))
    e->destroy(kEffectSeconds);
  object().destroy();
  object().set_tag("None");
  // Blast::run writes the player's distance here; -1 marks that the player was not reached, since
  // 0 is a real distance.
  float player_at = -1;
  using R = Blast::Rule;
  Blast::run({.centre = transform().position(),
              .radius = BombExp_Radius,
              .force = BombExp_Effect,
              .lift = Bomb_ExpLift,
              .rules = {R::Player, R::Enemy, R::Barrel, R::Mine, R::Push},
              .enemy = {kEnemyDamageLow, kEnemyDamageHigh},
              .player_factor = kPlayerFactor,
              .distance_from_player = &player_at,
              .on_push = [] { kx::log_info("This is LandMine Explosion"); }});
  if (player_at >= 0) {
    DistanceFromPlayer = player_at;
    kx::log_info("Player Got Effect with Aircraft");
  }
}

KX_COMPONENT(DisableAirCraftBomb) {
  t.field("ExplosionTemplate", &DisableAirCraftBomb::ExplosionTemplate);
  t.field("DistanceFromPlayer", &DisableAirCraftBomb::DistanceFromPlayer);
  t.field("BombExp_Radius", &DisableAirCraftBomb::BombExp_Radius);
  t.field("BombExp_Effect", &DisableAirCraftBomb::BombExp_Effect);
  t.field("Bomb_ExpLift", &DisableAirCraftBomb::Bomb_ExpLift);
  t.field("exploded", &DisableAirCraftBomb::exploded);
}
