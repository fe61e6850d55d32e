// FireBottleManager: the player's fire-bottle throw, the twin of GrenadeManager with the
// fire-bottle names: FireBottleActivate from TPS_Controls.GrenadeCall_In(2) puts a copy in
// the hand, CheckFireBottleDestination lets it go 0.6 s later toward the camera's aim
// point, and at the end of the flight its FireBottleExposion blows up, sets
// Is_FireBottleReady again and removes the copy 1 s later. Every throw takes one fire bottle
// from the store (MyGamePrefs.TotalFireBottles); with none left nothing is thrown. A store
// that has never held the count gets kStartingCount when the manager is created.
#pragma once
#include <string>

#include "game/explosives/HandThrow.h"

class FireBottleManager : public explosives::HandThrow {
 public:
  static inline kx::Handle<FireBottleManager> myScript;

  // ---- scene values and state, in the game's order (HandThrow's follow) ----
  bool Is_FireBottleReady = true;
  std::string FireBottleObj;  // template: a trail renderer and a FireBottleExposion
  kx::Handle<kx::Object> FireBottlePos;
  kx::Handle<kx::Object> FireBottleParent;
  kx::Handle<kx::Object> CloneFireBottleObj;

  FireBottleManager();

  void FireBottleActivate() { activate(); }
  void CheckFireBottleDestination() { release_copy(); }

  void on_create() override;
};
