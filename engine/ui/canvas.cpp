/*
 * Works out how many screen pixels a canvas unit covers and, from that, the canvas size in its own
 * units.
 */
#include "engine/ui/canvas.h"
#include "engine/core/engine.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/ui/ui_system.h"

namespace kx {

float Canvas::scale_for(Vec2 screen) const {
  if (ui_scale_mode == CanvasScaleMode::ConstantPixelSize || reference_resolution.x <= 0 ||
      reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return scale_factor > 0 ? scale_factor : 1;
  // The test above keeps zero and negative sides out of the divisions and logarithms. For example,
  // 800x600 shown on 3200x1200 gives logarithms 2 and 1; a match of 0.5 blends them to 1.5, a
  // scale of about 2.83.
  float log_w = std::log2(screen.x / reference_resolution.x);
  float log_h = std::log2(screen.y / reference_resolution.y);
  return std::exp2(lerp(log_w, log_h, match_width_or_height));
}

float Canvas::scale() const {
  return scale_for(input().screen_size());
}

Vec2 Canvas::size() const {
  // For example, a 1600x1200 screen at scale 2 is 800x600 units.
  return input().screen_size() / scale();
}

KX_ENUM(CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

void Canvas::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, true);
}

void Canvas::on_disable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, false);
}

KX_COMPONENT(Canvas) {
  t.field("uiScaleMode", &Canvas::ui_scale_mode);
  t.field("referenceResolution", &Canvas::reference_resolution);
  t.field("matchWidthOrHeight", &Canvas::match_width_or_height);
  t.field("scaleFactor", &Canvas::scale_factor);
  t.field("sortingOrder", &Canvas::sorting_order);
}

}  // namespace kx
