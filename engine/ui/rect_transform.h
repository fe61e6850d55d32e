// RectTransform: where an element sits inside its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 bottom left, 1,1 top right).
// Anchors that coincide pin a point, and the element has size `sizeDelta`; anchors that
// differ stretch it with the parent, `sizeDelta` adding to the stretched size. The pivot
// is the element's own fixed point (fractions of its rectangle); `anchoredPosition` is the
// pivot's offset from the anchor point that the pivot would have, in canvas units. The
// object's transform adds its local x and y to that offset (so move tweens work on
// elements too), and its local scale scales the element and its children about the
// pivot. Rotation is not taken into account: screen rectangles stay axis-aligned.
//
// An object between an element and its canvas that has no RectTransform passes its
// parent's rectangle through unchanged.
#pragma once
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace kx {

class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position;
  Vec2 size_delta{100, 100};
};

}  // namespace kx
