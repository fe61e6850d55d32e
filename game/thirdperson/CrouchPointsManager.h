// CrouchPointsManager: one per crouch point. Every frame it measures the distance from the
// point to the player (their local positions, DistanceIs): within DistanceMax the point is
// usable, tagged "CrouchPoint", and its marker (every particle system of the point and its
// children) shows at size 0.15, or 0 once the player stands on it (1.0 or nearer); farther
// away it is tagged "None" and the marker is hidden. The player is the object tagged
// "Player", or its parent when that object is named "PlayerCollider", found once before the
// first frame.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace kx {
class ParticleSystem;
}

class CrouchPointsManager : public kx::Component {
 public:
  static constexpr float kMarkerSize = 0.15f;
  static constexpr float kOnPointDistance = 1.0f;  // the marker hides when the player is this near

  static inline kx::Handle<CrouchPointsManager> myScript;

  float DistanceMax = 10;
  kx::Handle<kx::Object> Target;
  kx::Handle<kx::Object> TempTarget;
  float DistanceIs = 0;
  std::vector<kx::Handle<kx::ParticleSystem>> obj;

  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  // The marker's particle systems, looked for again only when the world changed shape
  // (Object::structure_epoch).
  std::vector<kx::ParticleSystem*> markers_;
  uint64_t markers_epoch_ = ~uint64_t(0);
};
