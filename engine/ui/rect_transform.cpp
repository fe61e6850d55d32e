/*
 * Gives the component's five layout fields their camelCase names; the values themselves are used
 * in LayoutFrame::child.
 */
#include "engine/ui/rect_transform.h"

namespace kx {

KX_COMPONENT(RectTransform) {
  t.field("anchorMin", &RectTransform::anchor_min);
  t.field("anchorMax", &RectTransform::anchor_max);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchoredPosition", &RectTransform::anchored_position);
  t.field("sizeDelta", &RectTransform::size_delta);
}

}  // namespace kx
