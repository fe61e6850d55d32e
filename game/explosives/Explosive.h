// Explosive: what the explosives that blow up once share (barrels, mines and the grenades of
// either side): the distance at which their blast last found the player, and the flag set
// as their blast begins, after which a second call finds them spent.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "game/explosives/Blast.h"

namespace explosives {

class Explosive : public kx::Component {
 public:
  float DistanceFromPlayer = 0;
  bool Is_Exploded = false;  // its blast has run

  // Registers the fields above, which come last in every explosive.
  template <class T>
  static void add_fields(kx::TypeBuilder<T>& t) {
    t.field("DistanceFromPlayer", &T::DistanceFromPlayer);
    t.field("Is_Exploded", &T::Is_Exploded);
  }

 protected:
  // Spends the explosive and runs `charge` at its position, keeping the player's distance
  // in DistanceFromPlayer; returns that position. A spent one does nothing: nullopt.
  std::optional<kx::Vec3> go_off(Blast::Charge charge);
};

// An explosive that lies in a third-person level (BarrelManager, LandMineManager).
class PlantedExplosive : public Explosive {
 public:
  static constexpr float kEffectSeconds = 5;
  static constexpr float kEnemyDamageLow = 30, kEnemyDamageHigh = 50;

 protected:
  // Its tag becomes "None", so that no blast sets it off again, then the blast with `rules`,
  // enemies taking 30 or 50 and each push removing this object at the end of the frame; then
  // a copy of `effect` for kEffectSeconds. A spent one does nothing.
  void go_off_planted(float radius, float force, float lift, std::vector<Blast::Rule> rules,
                      const std::string& effect);
};

// The blast of a thrown grenade (GrenadeExposion for the player's, Enemy_GranadeExplosion for
// the enemies'): its radius, force and lift as the template gives them.
class GrenadeBlast : public Explosive {
 public:
  // ---- scene values, in the game's order ----
  float GrenadeExp_Radius;
  float GrenadeExp_Effect;
  float GrenadeExp_Lift = 1;
  float GrenadeExp_Delay = 0;
  std::string GrenadeExpParticle;  // template of the effect

  // Registers the scene values above, which come first.
  template <class T>
  static void add_fields(kx::TypeBuilder<T>& t) {
    t.field("GrenadeExp_Radius", &T::GrenadeExp_Radius);
    t.field("GrenadeExp_Effect", &T::GrenadeExp_Effect);
    t.field("GrenadeExp_Lift", &T::GrenadeExp_Lift);
    t.field("GrenadeExp_Delay", &T::GrenadeExp_Delay);
    t.field("GrenadeExpParticle", &T::GrenadeExpParticle);
  }

 protected:
  GrenadeBlast(float radius, float force) : GrenadeExp_Radius(radius), GrenadeExp_Effect(force) {}
  // The blast with `rules`, `enemy` and `vehicle` at this grenade's radius, force and lift;
  // where it went off, or nullopt for a spent grenade.
  std::optional<kx::Vec3> go_off_grenade(std::vector<Blast::Rule> rules, Blast::Pair enemy = {},
                                         Blast::Pair vehicle = {});
};

}  // namespace explosives
