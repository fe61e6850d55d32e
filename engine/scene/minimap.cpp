/*
 * Projects marked objects onto a flat map around a target: blips() walks the enabled markers,
 * passes each position through map_point() and pulls those outside the circle back to its rim.
 */
#include "engine/scene/minimap.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"

namespace kx {

Vec2 Minimap::map_point(Vec3 world) const {
  const Object* t = target.get();
  // With a range of zero or less each marker lands on the centre.
  if (!t || range <= 0) return {};
  Vec3 d = world - t->transform().position();
  Vec2 p{d.x, d.z};
  if (rotate_with_target) {
    // Turn the world about the target so that its heading points up the map.
    float heading = t->transform().euler_angles().y * kDeg2Rad;
    // With a heading of 90 degrees the offset (1, 0) becomes (0, 1), straight up the map.
    float c = std::cos(heading), s = std::sin(heading);
    p = {p.x * c - p.y * s, p.x * s + p.y * c};
  }
  return p / range;
}

std::vector<Minimap::Blip> Minimap::blips() const {
  std::vector<Blip> out;
  if (!target) return out;
  for (MinimapMarker* m : engine().find_components<MinimapMarker>()) {
    if (!m->is_active_and_enabled()) continue;
    Blip b;
    b.at = map_point(m->transform().position());
    float r = b.at.length();
    // Dividing by the length keeps the direction: (3, 4) has length 5 and lands at (0.6, 0.8).
    if (r > 1) {
      b.at = b.at / r;
      b.on_rim = true;
    }
    b.color = m->color;
    b.size = m->size;
    b.marker = m;
    out.push_back(b);
  }
  return out;
}

KX_COMPONENT(MinimapMarker) {
  t.field("color", &MinimapMarker::color);
  t.field("size", &MinimapMarker::size);
}

KX_COMPONENT(Minimap) {
  t.field("target", &Minimap::target);
  t.field("range", &Minimap::range);
  t.field("rotateWithTarget", &Minimap::rotate_with_target);
  t.field("backgroundColor", &Minimap::background_color);
}

}  // namespace kx
