// Layout: from canvas, anchors, pivots and scales to rectangles in screen pixels.
//
// A LayoutFrame maps one element's local space (canvas units, origin at its pivot) to the
// screen. The canvas frame covers the screen; each element's frame follows from its
// parent's frame and its RectTransform (see rect_transform.h).
#pragma once
#include <optional>

#include "engine/math/vector.h"
#include "engine/ui/rect.h"

namespace kx {

class Object;
class Canvas;
class RectTransform;

struct LayoutFrame {
  Vec2 origin;       // the pivot, in screen pixels
  Vec2 scale{1, 1};  // screen pixels per local unit on each axis
  Vec2 size;         // the element's size in its own units
  Vec2 pivot;        // fractions of the element's rectangle

  Rect rect() const;
  // The frame of the whole screen under `canvas` on a screen of `screen` pixels.
  static LayoutFrame of_canvas(const Canvas& canvas, Vec2 screen);
  // The frame of child object `o` of the element of this frame.
  LayoutFrame child(const Object& o) const;
  // The same for a child whose RectTransform is `rt` (null: it has none).
  LayoutFrame child(const Object& o, const RectTransform* rt) const;
};

// The outermost canvas above `o` (or on it), or null when `o` is not under a canvas.
Canvas* outer_canvas(const Object& o);
// The frame of `o` on the running engine's screen, or nothing when it is not under a canvas.
std::optional<LayoutFrame> layout_frame(const Object& o);

}  // namespace kx
