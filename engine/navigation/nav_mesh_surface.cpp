/*
 * Turns the component's fields into build settings and passes a rebuild request on to the
 * navigation system, which reads the settings back from the first active surface. The fields are
 * registered by name at the end.
 */
#include "engine/navigation/nav_mesh_surface.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/navigation/nav_mesh_walkable.h"
#include "engine/navigation/navigation_system.h"

namespace kx {

NavBuildSettings NavMeshSurface::settings() const {
  NavBuildSettings s;
  s.agent_radius = agent_radius;
  s.agent_height = agent_height;
  s.step_height = step_height;
  s.max_slope = max_slope;
  s.voxel_size = voxel_size;
  // Without an extent in x or z the area keeps its defaults.
  if (size.x != 0 && size.z != 0) {
    // An unbounded height when the size leaves it open.
    Vec3 sz = size.y != 0 ? size : Vec3(size.x, 0, size.z);
    nav_world_box(transform(), center, sz).bounds(s.area_min, s.area_max);
    // A flat box centred at height 5 would give 5 to 5; both are set to 0 to mark the height as
    // open.
    if (size.y == 0) {
      s.area_min.y = 0;
      s.area_max.y = 0;
    }
  }
  return s;
}

bool NavMeshSurface::BuildNavMesh() {
  NavigationSystem* nav = navigation();
  return nav && nav->rebuild();
}

KX_COMPONENT(NavMeshSurface) {
  t.field("agentRadius", &NavMeshSurface::agent_radius);
  t.field("agentHeight", &NavMeshSurface::agent_height);
  t.field("stepHeight", &NavMeshSurface::step_height);
  t.field("maxSlope", &NavMeshSurface::max_slope);
  t.field("voxelSize", &NavMeshSurface::voxel_size);
  t.field("center", &NavMeshSurface::center);
  t.field("size", &NavMeshSurface::size);
  t.op("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
}

}  // namespace kx
