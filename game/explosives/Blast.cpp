/*
 * Carries out a blast: run collects the colliders within the charge's radius and puts each through
 * the charge's rules, which pick their victims by tag, or for a push by rigid body. A barrel or
 * mine that is reached starts its own explosion from inside that loop, so chains run depth first
 * before the outer blast goes on. Damage to enemies and vehicles is one of two values, while the
 * player's falls off with distance.
 */
#include "game/explosives/Blast.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/queries.h"
#include "engine/physics/rigidbody.h"
#include "game/explosives/BarrelManager.h"
#include "game/explosives/LandMineManager.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/EnemyHealthBar.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson_ai/EnemyStatus.h"

namespace Blast {
namespace {

bool contains(const std::string& tag, const char* part) {
  return tag.find(part) != std::string::npos;
}

// A missing or non-numeric field reads as 0, which hit_vehicle takes for a destroyed vehicle and
// skips.
float health_of(kx::Component* vehicle, const char* field) {
  kx::Value v = Peers::get(vehicle, field);
  return v.kind == kx::Value::Kind::Number ? static_cast<float>(v.number) : 0;
}

// One hit on a vehicle whose health is above 0, then its health on the enemy health bar.
void hit_vehicle(kx::Component* vehicle, const char* health_field, const Pair& pair) {
  if (!vehicle || health_of(vehicle, health_field) <= 0) return;
  Peers::call(vehicle, "ApplyDamage", {kx::Value::of(static_cast<int>(draw(pair)))});
  // Health is read again after the damage, so the bar shows what is left: 50 gives 0.5.
  if (EnemyHealthBar* bar = EnemyHealthBar::myScript.get())
    bar->ShowBarPercentage(health_of(vehicle, health_field) / 100.0f);
}

kx::Component* in_parents(kx::Object* o, const char* type) {
  for (; o; o = o->parent_object())
    if (kx::Component* c = o->get_component(type)) return c;
  return nullptr;
}

// The parent search begins at the object itself, so a component there is hit twice, with a
// separate draw each time, unless the first hit uses up its health. A component further up is hit
// once.
void vehicle_rule(kx::Object& o, const char* type, const char* health_field, const Pair& pair) {
  hit_vehicle(o.get_component(type), health_field, pair);
  hit_vehicle(in_parents(&o, type), health_field, pair);
}

void apply(Rule rule, kx::Collider& collider, const Charge& s) {
  kx::Object& o = collider.object();
  const std::string& tag = o.tag();
  switch (rule) {
    case Rule::Push:
      if (kx::Rigidbody* body = o.get_component<kx::Rigidbody>()) {
        body->add_explosion_force(s.force, s.centre, s.radius, s.lift);
        if (s.on_push) s.on_push();
      }
      break;
    case Rule::Enemy:
      // This runs per collider, so an enemy with several tagged colliders in the radius takes
      // damage for each.
      if (contains(tag, "Enemy")) {
        if (EnemyStatus* enemy = o.get_component_in_parent<EnemyStatus>())
          enemy->ApplyDamage(draw(s.enemy), 0);
        else
          kx::log_error(o.path() + " is tagged \"" + tag +
                        "\" but neither it nor a parent has an EnemyStatus");
      }
      break;
    case Rule::Barrel:
      if (contains(tag, "Barrel_Exp")) {
        if (BarrelManager* barrel = o.get_component<BarrelManager>())
          barrel->Explosion_Call();
        else
          kx::log_error(o.path() + " is tagged \"" + tag + "\" but has no BarrelManager");
      }
      break;
    case Rule::Mine:
      if (contains(tag, "LandMine_Exp")) {
        if (LandMineManager* mine = o.get_component<LandMineManager>())
          mine->Explosion_Call();
        else
          kx::log_error(o.path() + " is tagged \"" + tag + "\" but has no LandMineManager");
      }
      break;
    case Rule::Player:
      if (tag == "Player") {
        // Distance is measured to the object's origin, not to the collider's nearest surface, so
        // it can exceed the radius.
        const float d = kx::distance(s.centre, o.transform().position());
        if (s.distance_from_player) *s.distance_from_player = d;
        if (PlayerManager* player = PlayerManager::myScript.get())
          player->PlayerDamage(player_damage(s.radius, d, s.player_factor));
      }
      break;
    case Rule::Tank:
      if (tag == "Panzer") vehicle_rule(o, "PanzerManager", "Panzer_Health", s.vehicle);
      break;
    case Rule::GunTruck:
      if (tag == "GunTruck_Ammo") vehicle_rule(o, "VehicleAmmoManager", "Vehicle_Health", s.vehicle);
      break;
  }
}

}  // namespace

float draw(const Pair& p) {
  return kx::engine().random().range(0, 1) == 0 ? p.first : p.second;
}

int player_damage(float radius, float distance, float factor) {
  // With radius 5, distance 3.25 and factor 10, 17.5 is cut to 17; at or beyond the radius the
  // result is 0, never negative.
  const float v = std::trunc((radius - distance) * factor);
  return v > 0 ? static_cast<int>(v) : 0;
}

int run(const Charge& s) {
  // A list of its own: a chained barrel runs its own query inside this loop.
  std::vector<kx::Collider*> found = kx::physics::overlap_sphere(s.centre, s.radius);
  // Colliders are removed only at the end of the frame, so every pointer stays good while
  // chained blasts run.
  for (kx::Collider* c : found)
    for (Rule rule : s.rules) apply(rule, *c, s);
  // Counts the colliders found, whether or not a rule applied to them.
  return static_cast<int>(found.size());
}

}  // namespace Blast
