// Checkwave: one wave of a sniper mission: the player's firing posts (element 0 is where
// the player runs first) and the spawn points of the wave's enemies.
#pragma once
#include <vector>

#include "engine/core/component.h"

class CreteAIplayer;

class Checkwave : public kx::Component {
 public:
  std::vector<kx::Handle<kx::Object>> Playerposition;
  std::vector<kx::Handle<CreteAIplayer>> AIplayerpostions;

  // Gives the sniper player this wave's posts and sends it to the first.
  void MoveplayertoWaveposition();
  // Creates the wave's enemies, spawn point by spawn point.
  void CreateAIplayersnow();
};
