#include "engine/ui/layout.h"

#include <cmath>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace kx {

namespace {
Vec2 mul(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}
}  // namespace

Rect LayoutFrame::rect() const {
  Vec2 lo = origin + mul(mul(size, pivot) * -1.0f, scale);
  Vec2 hi = lo + mul(size, scale);
  return Rect::from_corners(lo, hi);
}

LayoutFrame LayoutFrame::of_canvas(const Canvas& canvas, Vec2 screen) {
  float k = canvas.scale_for(screen);
  LayoutFrame f;
  f.origin = {0, 0};
  f.scale = {k, k};
  f.size = screen / k;
  f.pivot = {0, 0};
  return f;
}

LayoutFrame LayoutFrame::child(const Object& o) const {
  return child(o, o.get_component<RectTransform>());
}

LayoutFrame LayoutFrame::child(const Object& o, const RectTransform* rt) const {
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

Canvas* outer_canvas(const Object& o) {
  Canvas* found = nullptr;
  for (const Object* p = &o; p; p = p->parent_object())
    if (Canvas* c = p->get_component<Canvas>()) found = c;
  return found;
}

std::optional<LayoutFrame> layout_frame(const Object& o) {
  Canvas* canvas = outer_canvas(o);
  if (!canvas) return std::nullopt;
  std::vector<const Object*> chain;
  for (const Object* p = &o; p != &canvas->object(); p = p->parent_object()) chain.push_back(p);
  LayoutFrame f = LayoutFrame::of_canvas(*canvas, input().screen_size());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = f.child(**it);
  return f;
}

}  // namespace kx
