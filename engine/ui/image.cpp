/*
 * Reports how much of an image is shown and can size its element to the sprite.
 */
#include "engine/ui/image.h"

#include "engine/core/object.h"
#include "engine/math/scalar.h"
#include "engine/ui/rect_transform.h"

namespace kx {

float Image::shown_fill() const {
  // A Simple image counts as full whatever fill_amount holds; a Filled one set to 1.4 gives 1.
  return image_type == ImageType::Filled ? clamp01(fill_amount) : 1.0f;
}

void Image::set_native_size() {
  auto* rt = object().get_component<RectTransform>();
  if (!rt || !sprite) return;
  // The native size is the size itself, whatever the anchors stretch.
  rt->size_delta = sprite->size;
  // Equal anchors span none of the parent, which leaves size_delta as the whole size: anchors (0,
  // 0) to (1, 1) collapse to (0, 0).
  rt->anchor_max = rt->anchor_min;
}

KX_ENUM(ImageType, "Simple", "Filled");
KX_ENUM(FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");

KX_COMPONENT(Image) {
  t.field("sprite", &Image::sprite);
  t.field("color", &Image::color);
  t.field("imageType", &Image::image_type);
  t.field("fillMethod", &Image::fill_method);
  t.field("fillAmount", &Image::fill_amount);
  t.field("fillOrigin", &Image::fill_origin);
  t.field("fillClockwise", &Image::fill_clockwise);
  t.field("raycastTarget", &Image::raycast_target);
  t.op("SetNativeSize", &Image::set_native_size);
}

}  // namespace kx
