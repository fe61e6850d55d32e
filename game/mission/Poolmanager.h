// Poolmanager: the sniper mission's object pool. It hands out reusable effect and bullet
// objects by entry number, so that shots create no objects once an entry is full.
//
// Entries the game uses (the scene gives at least 16):
//   0  body-hit effect        the player's shot on a "Hitbox" or "Neckhead" zone
//   1  surface impact effect  the player's shot on an "Untagged" surface; an enemy bullet's hit
//   2  enemy bullet           soldiers and the helicopter (carries Bulletscript)
//   15 grenade explosion      Grenade (carries Checkexplosion and CheckAIalertnow)
//
// GetPoolobject creates copies of the entry's template until it holds Maximumvalue of
// them; after that it hands out the first copy that is switched off, or none. The pool
// never switches a copy off: each retires itself (bullets on impact, effects through
// DisableEffect when they have played).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

struct TypeofBullets {
  std::string Objecttoinstantiate;  // the template the entry copies
  int Maximumvalue = 10;
  std::vector<kx::Handle<kx::Object>> Objectpool;
};

class Poolmanager : public kx::Component {
 public:
  // Entries the game asks for by number.
  static constexpr int kBodyHit = 0;
  static constexpr int kImpact = 1;
  static constexpr int kEnemyBullet = 2;
  static constexpr int kGrenadeExplosion = 15;
  static constexpr int kMinimumEntries = 16;

  static inline kx::Handle<Poolmanager> Obj;

  std::vector<TypeofBullets> Allbulletobjects;

  // A copy of entry `indexvalue`, switched on, or none when the entry is exhausted (or
  // does not exist, or its template cannot be made: both logged, as scene faults).
  kx::Handle<kx::Object> GetPoolobject(int indexvalue);

  void on_create() override;
};
