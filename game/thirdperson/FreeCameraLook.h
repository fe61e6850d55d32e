// FreeCameraLook: the free-look rig of a third-person level. It follows the player's
// soldier (type Player) or sits on a vulcan gun (type VulcanGun), turns and tilts from the
// swipe touchpad, and carries the player camera behind its pivot.
//
// Every frame while Enablecamnow is set (the controller clears it during its automatic
// run): the touchpad's movement, smoothed over turnsmoothing seconds, turns the view by
// turnSpeed degrees per unit: lookAngle about the vertical, tiltAngle up and down within
// -tiltMin to tiltMax. A Player rig turns the soldier with it and tilts its pivot; while
// the fire control is held, the fire stick steers instead (on a phone only while it is
// being dragged). A VulcanGun rig turns only while its gun is manned, within -lookMin to
// lookMax. Turning right 15 degrees past the level's start heading ends the tutorial's
// swipe hint.
//
// instance is the rig made last; the controller reads its tiltAngle (through the rig above
// its camera) to aim the soldier's upper body. The recoil offsets (offsetX, offsetY)
// return to 0 by themselves and move no camera.
#pragma once
#include "engine/core/component.h"
#include "game/thirdperson/FollowTarget.h"

class FreeCameraLook : public Pivot {
 public:
  enum class PlayerTypes : int { Player = 0, VulcanGun = 1 };

  static inline kx::Handle<FreeCameraLook> instance;
  static FreeCameraLook* GetInstance() { return instance.get(); }

  static constexpr float kSwipeHintDegrees = 15;

  PlayerTypes PlayerType = PlayerTypes::Player;
  float moveSpeed = 5;
  float turnSpeed = 1.5f;
  float turnsmoothing = 0.1f;
  float tiltMax = 75;
  float tiltMin = 45;
  float lookMin = 45, lookMax = 45;
  bool lockCursor = false;
  float lookAngle = 0;
  float tiltAngle = 0;
  float smoothX = 0, smoothY = 0;
  float smoothXvelocity = 0, smoothYvelocity = 10;
  float crosshairOffsetWiggle = 0.2f;
  kx::Handle<kx::Object> Swipe_JoyStick;
  kx::Handle<kx::Object> Swipe_JoyStick2;
  float x = 0, y = 0;
  bool Enablecamnow = true;
  float offsetX = 0, offsetY = 0;

  void Follow(float deltaTime) override;
  void WiggleCrosshairAndCamera(float kickback);

  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  void read_input();
};
