// An axis-aligned rectangle in screen pixels, measured from the bottom left.
#pragma once
#include <algorithm>

#include "engine/math/vector.h"

namespace kx {

struct Rect {
  Vec2 min;   // bottom-left corner
  Vec2 size;  // width and height, never negative
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Edges count as inside, so a touch on the border of two elements hits one of them. A
  // rectangle without area (an element scaled down to nothing) contains no point.
  bool contains(Vec2 p) const {
    return size.x > 0 && size.y > 0 && p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x &&
           p.y <= min.y + size.y;
  }
  bool operator==(const Rect&) const = default;
  // The rectangle spanned by two corners in any order.
  static Rect from_corners(Vec2 a, Vec2 b) {
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    return {lo, hi - lo};
  }
};

}  // namespace kx
