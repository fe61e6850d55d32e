// NavMeshSurface: the settings of a scene's navigation mesh and the area it covers. The
// mesh is built from every geometry source (see nav_geometry.h) when a scene loads, and
// again on BuildNavMesh. One surface is used: the first active one; a scene with walkable
// geometry and no surface gets a mesh with the default settings over all of it.
//
// Scene fields: "agentRadius", "agentHeight", "stepHeight", "maxSlope" (degrees),
// "voxelSize" (0: a third of the radius), "center" and "size" (the covered box in the
// object's space, scaled by its transform; a size of zero covers all walkable geometry).
#pragma once
#include "engine/core/component.h"
#include "engine/navigation/nav_mesh.h"

namespace kx {

class NavMeshSurface : public Component {
 public:
  float agent_radius = 0.5f;
  float agent_height = 2.0f;
  float step_height = 0.75f;
  float max_slope = 45.0f;
  float voxel_size = 0;
  Vec3 center;
  Vec3 size;

  // The settings this surface asks for, its area in world space.
  NavBuildSettings settings() const;
  // Rebuilds the running engine's mesh now; false (and a logged error) when it fails.
  bool BuildNavMesh();
};

}  // namespace kx
