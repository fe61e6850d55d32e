/*
 * Holds the strength of a screen tint, which flash() sets and on_update() lowers to 0.
 */
#include "engine/scene/screen_overlay.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace kx {

// Replaces the current intensity rather than adding to it; 1.5 becomes 1.
void ScreenOverlay::flash(float to) {
  intensity = std::clamp(to, 0.0f, 1.0f);
}

ScreenOverlay* ScreenOverlay::first() {
  for (ScreenOverlay* o : engine().find_components<ScreenOverlay>())
    if (o->is_active_and_enabled()) return o;
  return nullptr;
}

void ScreenOverlay::on_update() {
  if (intensity <= 0) return;
  // At 0.5 per second, a flash of 0.45 is gone after 0.9 s.
  intensity = std::max(0.0f, intensity - fade_per_second * delta_time());
}

KX_COMPONENT(ScreenOverlay) {
  t.field("color", &ScreenOverlay::color);
  t.field("intensity", &ScreenOverlay::intensity);
  t.field("fadePerSecond", &ScreenOverlay::fade_per_second);
  t.field("vignette", &ScreenOverlay::vignette);
  t.op("Flash", &ScreenOverlay::flash);
}

}  // namespace kx
