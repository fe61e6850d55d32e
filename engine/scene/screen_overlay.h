// ScreenOverlay: a tint over the whole screen, drawn by the window above the scene and
// below the interface, such as the blood that flashes when the player is hurt. Headless
// it is data like the rest of a scene, so game code and scenarios see the same numbers.
//
// `intensity` (0 to 1) is the tint's opacity. Game code sets it (flash(0.45)) and it falls
// back to 0 by itself at `fade_per_second` of game time, so a paused game keeps its flash.
// The window draws `color` with alpha color.a x intensity, strongest at the screen's edges
// when `vignette` is set.
//
// Scene and scenario names: "color", "intensity", "fadePerSecond", "vignette";
// operation "Flash"(intensity).
#pragma once
#include "engine/core/component.h"
#include "engine/math/color.h"

namespace kx {

class ScreenOverlay : public Component {
 public:
  Color color{0.55f, 0.0f, 0.0f, 1.0f};
  float intensity = 0;
  // Intensity lost per second of game time. 0.5 clears a full flash in 2 s.
  float fade_per_second = 0.5f;
  bool vignette = true;

  // Sets the intensity (clamped to 0..1); it then fades as above.
  void flash(float to);
  // The first active and enabled overlay of the loaded scenes, or null.
  static ScreenOverlay* first();

  void on_update() override;
};

}  // namespace kx
