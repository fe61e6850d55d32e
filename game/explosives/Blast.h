// Blast: the one blast procedure behind every explosive of the third-person levels (the
// player's grenade and fire bottle, the enemies' throws, mines and barrels). Every collider
// within the radius is examined in the order the physics query lists them, and the
// member's rules are applied to it in the member's order; several rules may apply to one
// collider. Each rule tests the tag of the collider's own object:
//
//   Push      the object has a rigid body: an explosion force of `force` from the centre,
//             falling off to nothing at `radius`, lifted by `lift`; then `on_push`
//   Enemy     the tag contains "Enemy": ApplyDamage(value, 0) on the EnemyStatus of the
//             object or its nearest ancestor, the value drawn from `enemy` (each of the
//             two with equal chance); once per collider in range
//   Barrel    the tag contains "Barrel_Exp": that object's BarrelManager blows up, at once,
//             inside this loop
//   Mine      the tag contains "LandMine_Exp": that object's LandMineManager is set off
//   Player    the tag is "Player": PlayerDamage((radius - d) * player_factor truncated),
//             d the distance from the centre to the collider's object, kept in
//             `distance_from_player`
//   Tank      the tag is "Panzer": a PanzerManager with health above 0 on the object takes
//             a hit drawn from `vehicle` and the enemy health bar shows its health; then
//             the nearest one on the object or its ancestors does the same (a collider on
//             the tank's own object is hit twice)
//   GunTruck  the tag is "GunTruck_Ammo": the same with VehicleAmmoManager
//
// Barrels and mines change their tag to "None" as their own blast begins, which is what
// ends a chain: a blast that reaches back to them no longer sets them off.
//
// Choices of this game:
// - A player whose position lies beyond the radius while one of their colliders reaches
//   into it takes 0, not a negative damage (which would heal).
// - An enemy-tagged collider without an EnemyStatus above it, and a barrel or mine tag on
//   an object without its manager, are reported as scene faults and skipped.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/math/vector.h"

namespace Blast {

enum class Rule { Push, Enemy, Barrel, Mine, Player, Tank, GunTruck };

// Two values, each drawn with equal chance.
struct Pair {
  float first = 0;
  float second = 0;
};

// What one blast is: where, how far, how hard, and what it does to what it reaches.
struct Charge {
  kx::Vec3 centre;
  float radius = 0;
  float force = 0;
  float lift = 0;
  std::vector<Rule> rules;
  Pair enemy;
  Pair vehicle;
  float player_factor = 10;
  float* distance_from_player = nullptr;  // the member's DistanceFromPlayer, when it has one
  std::function<void()> on_push;          // after each push (mines and barrels remove themselves)
};

// Runs the blast to completion (chained barrels included) and returns the number of
// colliders it examined.
int run(const Charge& charge);

// (R - d) * factor truncated towards zero, and never below 0.
int player_damage(float radius, float distance, float factor);

// One of the pair's two values, with equal chance.
float draw(const Pair& p);

}  // namespace Blast
