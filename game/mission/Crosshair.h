// Crosshair: a cross of image parts spread around the screen centre. It can ease its
// spread to a new distance (ChangeCursorSpread), wiggle out and back (WiggleCrosshair),
// spin for a while (rotateCursor) and turn red over a target (ApplyColor). It animates only
// when Is_NeedSpread is set.
//
// A spread transition that does not finish within one frame is restarted toward the rest
// spread every frame, so the spread eases toward defaultSpread a small step per frame.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"

struct CrosshairPart {
  kx::Handle<kx::Image> image;
  kx::Vec2 up;  // the direction from the centre in which this part moves out
};

class Crosshair : public kx::Component {
 public:
  static inline kx::Handle<Crosshair> myScript;

  std::vector<CrosshairPart> parts;
  bool Is_NeedSpread = false;
  float defaultSpread = 15;
  float wiggleSpread = 50;
  float wiggleSpreadMaxTimer = 60;
  float spreadSpeed = 0.2f;
  float rotationSpeed = 0.5f;
  bool allowSpread = true, allowRotating = true;
  bool spreadWhileRotating = false;

  float currentSpread = 15, targetSpread = 15, spreadT = 0;
  bool isSpreadWorking = true;
  bool wiggle = false;
  float wiggleTimer = 0;
  bool isRotating = false;
  float rotationTimer = 0;
  kx::Quat defaultRotation;

  void ChangeCursorSpread(float value);
  void WiggleCrosshair();
  void rotateCursor(float seconds);
  void ApplyColor(bool IsFind);
  static float AccelDecelInterpolation(float start, float end, float t);

  void on_start() override;
  void on_update() override;

 private:
  void start_spread(float target);
  void place_parts();
};
