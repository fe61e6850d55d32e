// NavMeshWalkable: marks a box of its object as walkable ground for the navigation mesh:
// the box's upward faces (within the surface's slope limit) are where agents may stand.
// Scene fields: "center" and "size", in the object's space and scaled by its transform.
#pragma once
#include "engine/core/component.h"
#include "engine/navigation/nav_geometry.h"

namespace kx {

class NavMeshWalkable : public Component {
 public:
  Vec3 center;
  Vec3 size = Vec3::one();

  NavBox world_box() const;
};

// The world-space box of a local box (centre and size) on a transform.
NavBox nav_world_box(const Transform& t, Vec3 center, Vec3 size);

}  // namespace kx
