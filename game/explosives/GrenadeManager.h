// GrenadeManager: the player's grenade throw in a third-person level, one per scene. The
// throw control (TPS_Controls.GrenadeCall_In(1), from the play area's grenade button while
// Is_GrenadeReady) calls GrenadeActivate: the flag clears, a live copy of the grenade
// template hangs in the player's hand (GrenadeParent), and 0.6 s later
// CheckGrenadeDestination lets it go toward the point the camera looks at (a ray of 100;
// without a hit the previous aim point is kept) and starts SimulateProjectile, the flight of
// explosives::fly. At the end of the flight the copy's GrenadeExposion blows up, sets the
// flag again and removes the copy 1 s later. One throw is in flight at a time.
//
// Every throw takes one grenade from the store (MyGamePrefs.TotalGrenades, which the play
// area shows); with none left no copy is made and the flag stays set. A store that has never
// held the count gets kStartingCount when the manager is created.
// FireBottleManager is the twin for fire bottles.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class GrenadeManager : public kx::Component {
 public:
  static constexpr float kReleaseSeconds = 0.6f;  // in the hand before the release
  static constexpr float kTrailSeconds = 1.5f;
  static constexpr float kAimRay = 100;
  static constexpr int kStartingCount = 5;  // grenades of a store that never held a count

  static inline kx::Handle<GrenadeManager> myScript;

  // ---- scene values and state, in the game's order ----
  bool Is_GrenadeReady = true;
  std::string GrenadeObj;  // template: a trail renderer and a GrenadeExposion
  kx::Handle<kx::Object> GrenadePos;
  kx::Handle<kx::Object> GrenadeParent;
  kx::Handle<kx::Object> CloneGrenadeObj;
  kx::Handle<kx::Object> TargetObj;
  kx::Vec3 Target;
  kx::Handle<kx::Object> myTransform;
  float firingAngle = 45;
  float gravity = 9.8f;
  float RangeValue = 30;
  float DistNew = 0;

  int Throws = 0;  // copies thrown in this level

  void GrenadeActivate();
  void CheckGrenadeDestination();
  kx::Routine SimulateProjectile();

  void on_create() override;
};
