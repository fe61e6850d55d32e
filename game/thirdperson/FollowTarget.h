// FollowTarget, Pivot and FreeCameraLook: the third-person camera rig, each class deriving
// from the one before.
//
// FollowTarget follows `target` (by default the object tagged "Player", looked for again
// whenever the target is missing or switched off): every physics step, when the target
// has a rigid body that is not kinematic, Follow moves the rig toward it.
#pragma once
#include "engine/core/component.h"

class FollowTarget : public kx::Component {
 public:
  kx::Handle<kx::Object> target;
  bool autoTargetPlayer = true;

  virtual void Follow(float deltaTime) = 0;
  virtual void SetTarget(kx::Handle<kx::Object> newTransform) { target = newTransform; }

  void on_start() override;
  void on_fixed_update() override;

 protected:
  void find_player();
};

// Pivot: the rig's camera (the first camera below the rig) and the joint that tilts (the
// parent of the camera's parent).
class Pivot : public FollowTarget {
 public:
  kx::Handle<kx::Object> cam;
  kx::Handle<kx::Object> pivot;
  kx::Vec3 lastTargetPosition;

  void on_create() override;
  void on_update() override {}
};
