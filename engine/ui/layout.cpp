#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace kx {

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

Canvas* outer_canvas(const Object& o) {
  Canvas* found = nullptr;
  for (const Object* p = &o; p; p = p->parent_object())
    if (Canvas* c = p->get_component<Canvas>()) found = c;
  return found;
}

namespace {

// What layout_frame needs of an object's hierarchy: its outermost canvas and the objects
// from just below that canvas down to it, with their rect transforms.
struct Chain {
  uint64_t epoch = 0;
  const Canvas* canvas = nullptr;
  std::vector<std::pair<const Object*, const RectTransform*>> links;  // top down
};

const Chain& chain_of(const Object& o) {
  thread_local std::unordered_map<const Object*, Chain> kept;
  // Chains of objects gone are dropped now and then (an object made at a freed address
  // changes its hierarchy's number, so a kept chain is never taken for it).
  if (kept.size() > 256) kept.clear();
  Chain& c = kept[&o];
  const uint64_t epoch = o.hierarchy_epoch();
  if (c.epoch == epoch && c.epoch != 0) return c;
  c.epoch = epoch;
  c.canvas = outer_canvas(o);
  c.links.clear();
  if (c.canvas)
    for (const Object* p = &o; p != &c.canvas->object(); p = p->parent_object())
      c.links.emplace_back(p, p->get_component<RectTransform>());
  std::reverse(c.links.begin(), c.links.end());
  return c;
}

}  // namespace

std::optional<LayoutFrame> layout_frame(const Object& o) {
  const Chain& chain = chain_of(o);
  if (!chain.canvas) return std::nullopt;
  LayoutFrame f = LayoutFrame::of_canvas(*chain.canvas, input().screen_size());
  for (const auto& [obj, rt] : chain.links) f = f.child(*obj, rt);
  return f;
}

}  // namespace kx
