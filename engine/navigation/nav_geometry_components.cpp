// The built-in geometry source: walkable and obstacle boxes of the components on active
// objects, in the order the engine finds them.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_walkable.h"

namespace kx {

// Turns the walkable and obstacle components into world-space boxes and offers them as the source
// "components". The centre goes through the whole transform, while the size is only scaled and the
// rotation is carried separately. A mirrored scale is negative but half extents must not be, hence
// fabs: size 4 at scale -0.5 gives 1.
NavBox nav_world_box(const Transform& t, Vec3 center, Vec3 size) {
  Vec3 s = scale(size, t.lossy_scale());
  return {t.transform_point(center),
          t.rotation(),
          {std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f}};
}

NavBox NavMeshWalkable::world_box() const {
  return nav_world_box(transform(), center, size);
}
NavBox NavMeshObstacle::world_box() const {
  return nav_world_box(transform(), center, size);
}

KX_COMPONENT(NavMeshWalkable) {
  t.field("center", &NavMeshWalkable::center);
  t.field("size", &NavMeshWalkable::size);
}

KX_COMPONENT(NavMeshObstacle) {
  t.field("center", &NavMeshObstacle::center);
  t.field("size", &NavMeshObstacle::size);
}

namespace {
// Registration happens during static initialisation, but the lambda runs only when geometry is
// gathered. Without an engine it adds nothing.
NavGeometrySourceRegistrar components_source("components", [](NavGeometry& g) {
  if (!Engine::exists()) return;
  for (NavMeshWalkable* w : Engine::get().find_components<NavMeshWalkable>())
    if (w->is_active_and_enabled()) g.walkable.push_back(w->world_box());
  for (NavMeshObstacle* o : Engine::get().find_components<NavMeshObstacle>())
    if (o->is_active_and_enabled()) g.obstacles.push_back(o->world_box());
});
}  // namespace

}  // namespace kx
