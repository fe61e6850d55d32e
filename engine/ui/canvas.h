// Canvas: the root of a user-interface layer, covering the whole screen.
//
// Elements below it are laid out in canvas units; the canvas maps them to screen pixels
// by its scale factor. With ScaleWithScreenSize the factor makes `referenceResolution`
// fit the screen: `matchWidthOrHeight` 0 follows the width, 1 the height, and values in
// between blend the two logarithmically (so 0.5 on a screen twice as wide and equally
// high scales by sqrt 2). With ConstantPixelSize the factor is `scaleFactor`.
//
// Layers with a higher `sortingOrder` draw, and take touches, above lower ones; equal
// orders stack in scene order. A canvas below another canvas is laid out as an ordinary
// element of the outer one and shares its order.
#pragma once
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace kx {

enum class CanvasScaleMode : int { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  CanvasScaleMode ui_scale_mode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 reference_resolution{800, 600};
  float match_width_or_height = 0;
  float scale_factor = 1;  // used by ConstantPixelSize
  int sorting_order = 0;

  // Screen pixels per canvas unit for a screen of `screen` pixels.
  float scale_for(Vec2 screen) const;
  // The same for the running engine's screen.
  float scale() const;
  // The canvas size in canvas units.
  Vec2 size() const;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace kx
