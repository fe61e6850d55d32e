/*
 * Moves the crosshair parts in and out, and turns the whole crosshair for a set time. The public
 * calls only set targets, flags and timers; on_update does the work each frame, easing
 * currentSpread towards targetSpread and placing the parts from it.
 */
#include "game/mission/Crosshair.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/ui/rect_transform.h"

namespace {
constexpr float kPi = 3.1415927f;
}

// Eases along half a cosine wave, slow at both ends: from 10 to 30, t = 0 gives 10, 0.25 about
// 12.9, 0.5 gives 20 and 1 gives 30. Past 1 the curve turns back, so callers must stop there.
float Crosshair::AccelDecelInterpolation(float start, float end, float t) {
  return (end - start) * (std::cos((t + 1) * kPi) * 0.5f + 0.5f) + start;
}

void Crosshair::on_start() {
  myScript = this;
  defaultRotation = transform().rotation();
  currentSpread = defaultSpread;
  if (allowSpread) {
    isSpreadWorking = true;
    targetSpread = defaultSpread;
    spreadT = 0;
  }
}

void Crosshair::start_spread(float target) {
  targetSpread = target;
  isSpreadWorking = true;
  spreadT = 0;
}

// Each part sits along its own direction: up (0, 1) with a spread of 30 puts it at (0, 30). Parts
// without a RectTransform are moved by local position instead.
void Crosshair::place_parts() {
  for (const CrosshairPart& p : parts) {
    if (!p.image) continue;
    kx::Vec2 at = p.up * currentSpread;
    if (auto* rt = p.image->object().get_component<kx::RectTransform>())
      rt->anchored_position = at;
    else
      p.image->transform().set_local_position({at.x, at.y, 0});
  }
}

void Crosshair::on_update() {
  // Also holds back the rotation below, since the whole update is skipped.
  if (!Is_NeedSpread) return;
  float dt = kx::delta_time();
  if (isSpreadWorking) {
    spreadT += dt / spreadSpeed;
    float s = AccelDecelInterpolation(currentSpread, targetSpread, spreadT);
    // Snaps to the exact target, because the curve would run backwards beyond 1.
    if (spreadT > 1) {
      s = targetSpread;
      spreadT = 0;
      if (wiggle) {
        // The timer grows only on frames that finish an ease. Once it reaches the maximum, the
        // wiggle ends and one more ease leads back to the default spread, which is why
        // isSpreadWorking stays on here.
        if (wiggleTimer < wiggleSpreadMaxTimer) {
          wiggleTimer += dt;
        } else {
          wiggleTimer = 0;
          wiggle = false;
          targetSpread = defaultSpread;
        }
      } else {
        isSpreadWorking = false;
      }
    } else if (allowSpread) {
      // An unfinished frame already turns the target back to the default, so a requested spread
      // pulls for one frame and the parts then drift home.
      targetSpread = defaultSpread;
      spreadT = 0;
    }
    currentSpread = s;
    place_parts();
  }
  if (isRotating) {
    if (rotationTimer > 0) {
      rotationTimer -= dt;
      kx::Vec3 e = transform().euler_angles();
      // rotationSpeed is in turns per second: 0.5 with a frame of 0.02 s adds 3.6 degrees.
      transform().set_euler_angles({e.x, e.y, e.z + 360 * rotationSpeed * dt});
    } else {
      isRotating = false;
      // Returns to the rotation saved in on_start, so a spin that stops partway leaves no tilt.
      transform().set_rotation(defaultRotation);
      if (spreadWhileRotating && allowSpread) {
        isSpreadWorking = true;
        spreadT = 0;
      }
    }
  }
}

void Crosshair::ChangeCursorSpread(float value) {
  if (allowSpread) start_spread(value);
}

void Crosshair::WiggleCrosshair() {
  if (!allowSpread) return;
  start_spread(wiggleSpread);
  wiggle = true;
}

void Crosshair::rotateCursor(float seconds) {
  if (!allowRotating) return;
  isRotating = true;
  rotationTimer = seconds;
  if (spreadWhileRotating && allowSpread) start_spread(rotationSpeed);
}

void Crosshair::ApplyColor(bool IsFind) {
  kx::Color c = IsFind ? kx::Color::red() : kx::Color::white();
  for (const CrosshairPart& p : parts)
    if (p.image) p.image->color = c;
}

KX_RECORD(CrosshairPart) {
  t.field("image", &CrosshairPart::image);
  t.field("up", &CrosshairPart::up);
}

KX_COMPONENT(Crosshair) {
  t.static_field("myScript", &Crosshair::myScript);
  t.field("parts", &Crosshair::parts);
  t.field("Is_NeedSpread", &Crosshair::Is_NeedSpread);
  t.field("defaultSpread", &Crosshair::defaultSpread);
  t.field("wiggleSpread", &Crosshair::wiggleSpread);
  t.field("wiggleSpreadMaxTimer", &Crosshair::wiggleSpreadMaxTimer);
  t.field("spreadSpeed", &Crosshair::spreadSpeed);
  t.field("rotationSpeed", &Crosshair::rotationSpeed);
  t.field("allowSpread", &Crosshair::allowSpread);
  t.field("allowRotating", &Crosshair::allowRotating);
  t.field("spreadWhileRotating", &Crosshair::spreadWhileRotating);
  t.field("currentSpread", &Crosshair::currentSpread);
  t.field("targetSpread", &Crosshair::targetSpread);
  t.field("spreadT", &Crosshair::spreadT);
  t.field("isSpreadWorking", &Crosshair::isSpreadWorking);
  t.field("wiggle", &Crosshair::wiggle);
  t.field("wiggleTimer", &Crosshair::wiggleTimer);
  t.field("isRotating", &Crosshair::isRotating);
  t.field("rotationTimer", &Crosshair::rotationTimer);
  t.field("defaultRotation", &Crosshair::defaultRotation);
  t.op("ChangeCursorSpread", &Crosshair::ChangeCursorSpread);
  t.op("WiggleCrosshair", &Crosshair::WiggleCrosshair);
  t.op("rotateCursor", &Crosshair::rotateCursor);
  t.op("ApplyColor", &Crosshair::ApplyColor);
  t.static_op("AccelDecelInterpolation", &Crosshair::AccelDecelInterpolation);
}
