// DoorRotate: a door of a third-person level that swings open once, when the player's
// soldier first walks into the trigger volume on the door's object: Rotate_obj turns to
// the world rotation whose z angle is 280 degrees (x and y as they were), linearly, over
// 1 s after a wait of 0.4 s. It never closes; later entries change nothing.
#pragma once
#include "engine/core/component.h"

class DoorRotate : public kx::Component {
 public:
  static constexpr float kOpenZ = 280;  // degrees
  static constexpr float kDelay = 0.4f;
  static constexpr float kSeconds = 1.0f;

  static inline kx::Handle<DoorRotate> myScript;

  kx::Handle<kx::Object> Rotate_obj;
  bool Is_Rotate = false;  // opened

  void on_create() override;
  void on_trigger_enter(kx::Collider& other) override;
};
