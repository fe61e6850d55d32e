// Layout: from canvas, anchors, pivots and scales to rectangles in screen pixels.
//
// A LayoutFrame maps one element's local space (canvas units, origin at its pivot) to the
// screen. The canvas frame covers the screen; each element's frame follows from its
// parent's frame and its RectTransform (see rect_transform.h).
#pragma once
#include <optional>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"

namespace kx {

class Object;
class Canvas;
class RectTransform;

struct LayoutFrame {
  Vec2 origin;       // the pivot, in screen pixels
  Vec2 scale{1, 1};  // screen pixels per local unit on each axis
  Vec2 size;         // the element's size in its own units
  Vec2 pivot;        // fractions of the element's rectangle

  Rect rect() const {
    Vec2 lo = origin + mul(mul(size, pivot) * -1.0f, scale);
    Vec2 hi = lo + mul(size, scale);
    return Rect::from_corners(lo, hi);
  }
  // The frame of the whole screen under `canvas` on a screen of `screen` pixels.
  static LayoutFrame of_canvas(const Canvas& canvas, Vec2 screen);
  // The frame of child object `o` of the element of this frame.
  LayoutFrame child(const Object& o) const;
  // The same for a child whose RectTransform is `rt` (null: it has none).
  LayoutFrame child(const Object& o, const RectTransform* rt) const {
    if (!rt) return *this;
    Vec2 parent_min = mul(size, pivot) * -1.0f;
    Vec2 anchor_lo = parent_min + mul(size, rt->anchor_min);
    Vec2 anchor_hi = parent_min + mul(size, rt->anchor_max);
    Vec3 lp = o.transform().local_position();
    Vec3 ls = o.transform().local_scale();
    LayoutFrame f;
    f.size = (anchor_hi - anchor_lo) + rt->size_delta;
    f.pivot = rt->pivot;
    Vec2 at = anchor_lo + mul(anchor_hi - anchor_lo, rt->pivot) + rt->anchored_position + Vec2{lp.x, lp.y};
    f.origin = origin + mul(at, scale);
    f.scale = mul(scale, {ls.x, ls.y});
    return f;
  }

 private:
  static Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

// The outermost canvas above `o` (or on it), or null when `o` is not under a canvas.
Canvas* outer_canvas(const Object& o);
// The frame of `o` on the running engine's screen, or nothing when it is not under a canvas.
// The way from the outermost canvas down to `o` (the objects, their rect transforms) is
// kept while the shape of `o`'s hierarchy stays (Object::hierarchy_epoch); the values along
// it (anchors, sizes, positions, scales, the screen) are read afresh on every call.
std::optional<LayoutFrame> layout_frame(const Object& o);

}  // namespace kx
