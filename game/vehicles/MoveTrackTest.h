// MoveTrackTest: the animation of one tank track (objects "Lefttrack" and "Righttrack" under
// the tank): the track's material shows one texture of trackTexturs at a time and steps to
// the next (GearStatus 1, forward) or the one before (GearStatus 2, backward), wrapping
// round, one step per 4 cm of track travel at `speed` km/h; a speed below 1 runs as 1.
// GearStatus 0 (or any other value) holds the texture shown.
//
// The track's material is the first material of the MeshRenderer on the track's object.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

class MoveTrackTest : public kx::Component {
 public:
  static constexpr float kSlowest = 1;  // km/h

  int currentTTIdx = 0;
  std::vector<std::string> trackTexturs;
  float speed = 40;
  float moveTick = 0.1f;
  int GearStatus = 0;

  // Game time from one frame of the track to the next at `speed` km/h.
  static float frame_seconds(float speed);

  void on_update() override;
};
