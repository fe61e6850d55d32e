// FireBottleManager: the player's fire-bottle throw, the twin of GrenadeManager with the
// fire-bottle names: FireBottleActivate from TPS_Controls.GrenadeCall_In(2) puts a copy in
// the hand, CheckFireBottleDestination lets it go 0.6 s later toward the camera's aim
// point, and at the end of the flight its FireBottleExposion blows up, sets
// Is_FireBottleReady again and removes the copy 1 s later. Every throw takes one fire bottle
// from the store (MyGamePrefs.TotalFireBottles); with none left nothing is thrown. A store
// that has never held the count gets kStartingCount when the manager is created.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class FireBottleManager : public kx::Component {
 public:
  static constexpr float kReleaseSeconds = 0.6f;  // in the hand before the release
  static constexpr float kTrailSeconds = 1.5f;
  static constexpr float kAimRay = 100;
  static constexpr int kStartingCount = 5;  // fire bottles of a store that never held a count

  static inline kx::Handle<FireBottleManager> myScript;

  // ---- scene values and state, in the game's order ----
  bool Is_FireBottleReady = true;
  std::string FireBottleObj;  // template: a trail renderer and a FireBottleExposion
  kx::Handle<kx::Object> FireBottlePos;
  kx::Handle<kx::Object> FireBottleParent;
  kx::Handle<kx::Object> CloneFireBottleObj;
  kx::Handle<kx::Object> TargetObj;
  kx::Vec3 Target;
  kx::Handle<kx::Object> myTransform;
  float firingAngle = 45;
  float gravity = 9.8f;
  float RangeValue = 30;
  float DistNew = 0;

  int Throws = 0;  // copies thrown in this level

  void FireBottleActivate();
  void CheckFireBottleDestination();
  kx::Routine SimulateProjectile();

  void on_create() override;
};
