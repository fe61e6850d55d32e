// Image: shows a sprite tinted by a colour, whole or partly filled.
//
// A Filled image shows the fraction `fillAmount` (read clamped to 0..1) of its picture:
// Horizontal and Vertical fills grow from the edge named by `fillOrigin` (0 left or
// bottom, 1 right or top); radial fills sweep around a corner (Radial90, origin 0..3 =
// bottom left, top left, top right, bottom right), an edge's midpoint (Radial180, origin
// 0..3 = bottom, left, top, right) or the centre (Radial360, origin 0..3 = bottom, right,
// top, left), clockwise when `fillClockwise`.
//
// Scene files write the image type as "imageType" ("Simple" or "Filled"), since "type"
// names the component in a component record.
//
// An image with `raycastTarget` lets the element it is on take touches (buttons, sliders,
// event triggers, touch controls); with it off, touches pass through that element.
#pragma once
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/sprite.h"

namespace kx {

enum class ImageType : int { Simple, Filled };
enum class FillMethod : int { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Component {
 public:
  const Sprite* sprite = nullptr;
  Color color = Color::white();
  ImageType image_type = ImageType::Simple;  // "imageType": a component record's "type" is its own
  FillMethod fill_method = FillMethod::Radial360;
  float fill_amount = 1;
  int fill_origin = 0;
  bool fill_clockwise = true;
  bool raycast_target = true;

  // The fill fraction actually shown.
  float shown_fill() const;
  // Sizes the element's RectTransform to the sprite's own size (nothing without either).
  void set_native_size();
};

}  // namespace kx
