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

#include "game/explosives/HandThrow.h"

class GrenadeManager : public explosives::HandThrow {
 public:
  static inline kx::Handle<GrenadeManager> myScript;

  // ---- scene values and state, in the game's order (HandThrow's follow) ----
  bool Is_GrenadeReady = true;
  std::string GrenadeObj;  // template: a trail renderer and a GrenadeExposion
  kx::Handle<kx::Object> GrenadePos;
  kx::Handle<kx::Object> GrenadeParent;
  kx::Handle<kx::Object> CloneGrenadeObj;

  GrenadeManager();

  void GrenadeActivate() { activate(); }
  void CheckGrenadeDestination() { release_copy(); }

  void on_create() override;
};
