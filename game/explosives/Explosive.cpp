/*
 * Gives each explosive its single blast: go_off marks it spent, fills in the centre and the place
 * for the player's distance, and hands the charge to Blast::run. The planted and grenade variants
 * build the charge and go through it.
 */
#include "game/explosives/Explosive.h"

#include "engine/core/object.h"
#include "game/explosives/effects.h"

namespace explosives {

std::optional<kx::Vec3> Explosive::go_off(Blast::Charge charge) {
  if (Is_Exploded) return std::nullopt;
  // Set before the blast runs, because a chain can reach back here while Blast::run is still
  // working; that inner call then gets nullopt.
  Is_Exploded = true;
  charge.centre = transform().position();
  charge.distance_from_player = &DistanceFromPlayer;
  Blast::run(charge);
  return charge.centre;
}

void PlantedExplosive::go_off_planted(float radius, float force, float lift, std::vector<Blast::Rule> rules,
                                      const std::string& effect) {
  if (Is_Exploded) return;
  object().set_tag("None");
  std::optional<kx::Vec3> at = go_off({.radius = radius,
                                       .force = force,
                                       .lift = lift,
                                       .rules = std::move(rules),
                                       .enemy = {kEnemyDamageLow, kEnemyDamageHigh},
                                       .on_push = [this] { object().destroy(); }});
  // `at` holds a value here, since the check at the top has already turned away a spent explosive.
  spawn_effect(effect, *at, kEffectSeconds);
}

std::optional<kx::Vec3> GrenadeBlast::go_off_grenade(std::vector<Blast::Rule> rules, Blast::Pair enemy,
                                                     Blast::Pair vehicle) {
  return go_off({.radius = GrenadeExp_Radius,
                 .force = GrenadeExp_Effect,
                 .lift = GrenadeExp_Lift,
                 .rules = std::move(rules),
                 .enemy = enemy,
                 .vehicle = vehicle});
}

}  // namespace explosives
