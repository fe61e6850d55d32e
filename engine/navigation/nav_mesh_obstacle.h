// NavMeshObstacle: a box of its object that agents may not enter. It cuts a hole in the
// navigation mesh (widened by the agent radius) through every floor from its top down to an
// agent's height below its bottom, and is not walkable itself. Holes are cut when the mesh
// is built; moving an obstacle afterwards needs a rebuild.
// Scene fields: "center" and "size", in the object's space and scaled by its transform.
#pragma once
#include "engine/core/component.h"
#include "engine/navigation/nav_geometry.h"

namespace kx {

class NavMeshObstacle : public Component {
 public:
  Vec3 center;
  Vec3 size = Vec3::one();

  NavBox world_box() const;
};

}  // namespace kx
