// The minimap: a small map of the level on the interface, centred on a target (the
// player) and showing a dot for every marked object around it, such as the enemies of
// the current wave. Headless it is data: blips() says where each dot goes, and the window
// draws the map inside the rectangle of the interface element that carries the Minimap.
//
// MinimapMarker goes on the object to show; the dot follows the object and shows while
// the marker is enabled on an active object (switching the marker off hides it, as a
// wreck's marker is switched off when it crashes).
//
// Map coordinates: x to the right and y up, -1 to 1 across the map's circle. With
// `rotate_with_target` the target's forward points up the map (the view turns with the
// player), otherwise world +Z does. A marker farther than `range` world units sits on the
// rim, in its direction, with `on_rim` set.
//
// Scene and scenario names: Minimap "target", "range", "rotateWithTarget",
// "backgroundColor"; MinimapMarker "color", "size" (the dot's diameter as a fraction of
// the map's).
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace kx {

class MinimapMarker : public Component {
 public:
  Color color{1.0f, 0.2f, 0.15f, 1.0f};
  float size = 0.06f;
};

class Minimap : public Component {
 public:
  Handle<Object> target;
  float range = 40;  // world units from the centre to the rim
  bool rotate_with_target = true;
  Color background_color{0.05f, 0.08f, 0.05f, 0.6f};

  struct Blip {
    Vec2 at;  // -1 to 1, see above
    bool on_rim = false;
    Color color;
    float size = 0;
    const MinimapMarker* marker = nullptr;
  };
  // The dots to draw now, in the markers' scene order. Empty without a target.
  std::vector<Blip> blips() const;
  // Where a world position lies on the map (unclamped; 1 is the rim).
  Vec2 map_point(Vec3 world) const;
};

}  // namespace kx
