// Enemy_GranedeManager: the throw of an enemy soldier who carries grenades or fire bombs,
// beside its EnemyStatus, EnemyPatrol and EnemyShooting. EnemyShooting's throw timer calls
// Enemy_GrenadeActivate while both ready flags are set: a soldier with With_Grenade (which
// wins when both are set) hangs a copy of GrenadeObj in GrenadeParent, one with
// With_PetrolBomb a copy of PetrolBombObj in PetrolBombParent, and clears that kind's flag;
// 0.6 s later CheckDestFor_Grenade / CheckDestFor_PetrolBomb lets it go toward the player's
// position at that moment (the flight of explosives::fly, capped at RangeValue). In a frame
// in which the copy no longer exists the flight waits without its clock advancing. At the end
// the copy's Enemy_GranadeExplosion blows up, which spares the enemies and sets the flag
// again. The flight belongs to this component, so it goes on after the thrower dies, until
// the thrower's object is removed.
#pragma once
#include <string>

#include "engine/core/component.h"

class EnemyShooting;
class EnemyStatus;

class Enemy_GranedeManager : public kx::Component {
 public:
  static constexpr float kReleaseSeconds = 0.6f;
  static constexpr float kTrailSeconds = 1.5f;

  // ---- scene values and state, in the game's order ----
  bool Is_GrenadeReady = true;
  bool Is_PetrolBombReady = true;
  std::string GrenadeObj;     // template: a trail renderer and an Enemy_GranadeExplosion
  std::string PetrolBombObj;  // the same
  kx::Handle<kx::Object> GrenadePos;
  kx::Handle<kx::Object> PetrolBombPos;
  kx::Handle<kx::Object> GrenadeParent;
  kx::Handle<kx::Object> PetrolBombParent;
  kx::Handle<kx::Object> CloneGrenadeObj;
  kx::Handle<kx::Object> ClonePetrolBombObj;
  kx::Handle<kx::Object> Target;
  kx::Handle<kx::Object> myTransform_G;
  kx::Handle<kx::Object> myTransform_P;
  float firingAngle = 45;
  float gravity = 9.8f;
  float RangeValue = 20;
  kx::Handle<EnemyShooting> EnemyShooting_Script;
  kx::Handle<EnemyStatus> EnemyStatus_Script;
  float DistNew = 0;

  int Throws = 0;  // copies thrown

  void Enemy_GrenadeActivate();
  void CheckDestFor_Grenade();
  void CheckDestFor_PetrolBomb();
  kx::Routine SimulateProjectile_Grenade();
  kx::Routine SimulateProjectile_PetroleBomb();

  void on_start() override;

 private:
  kx::Routine flight(kx::Handle<kx::Object>* copy);
  void release(kx::Handle<kx::Object>& copy, kx::Handle<kx::Object>& node, const char* routine);
};
