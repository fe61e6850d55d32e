// Enemy_GranadeExplosion: the blast of an enemy's grenade or fire bomb, on both templates.
// Before the copy's first frame, while it hangs in the thrower's hand, it finds the
// thrower's Enemy_GranedeManager and EnemyStatus above it; that link survives the release.
// Explosion_Call, at the end of the flight, runs the blast with the rules push, player,
// barrel and mine: no enemy is hurt by it, though a barrel it sets off may hurt them. Then,
// for a grenade thrower, a copy of GrenadeExpParticle for 5 s and the thrower's
// Is_GrenadeReady set; for a fire-bomb thrower, PetrolBombExpPartice for 8 s and
// Is_PetrolBombReady set; and the copy is removed 0.2 s later.
//
// Choices of this game: a copy blows up once; and a copy whose thrower is gone (or carries
// neither kind) is removed all the same instead of being left where it blew up.
#pragma once
#include <string>

#include "game/explosives/Explosive.h"

class Enemy_GranedeManager;
class EnemyStatus;

class Enemy_GranadeExplosion : public explosives::GrenadeBlast {
 public:
  static constexpr float kGrenadeEffectSeconds = 5;
  static constexpr float kPetrolBombEffectSeconds = 8;
  static constexpr float kRemoveSeconds = 0.2f;

  static inline kx::Handle<Enemy_GranadeExplosion> myScript;

  // ---- scene values and state, in the game's order: GrenadeBlast's (radius 4, force
  // 500), these, then Explosive's ----
  std::string PetrolBombExpPartice;
  kx::Handle<Enemy_GranedeManager> EnemyG_Script;
  kx::Handle<EnemyStatus> EnemyStatus_Script;

  Enemy_GranadeExplosion() : GrenadeBlast(4, 500) {}

  void Explosion_Call();

  void on_create() override;
  void on_start() override;
};
