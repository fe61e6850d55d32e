/*
 * Carries out rays, segments and sphere overlaps by forwarding them to the PhysicsWorld of the
 * running engine. Ray calls first go through ray_world, which checks the distance and scales the
 * direction to unit length, as the world's own queries expect. Linecasts become raycasts as long
 * as their segment. Without a world, or with input that fails the checks, a query reports no hits
 * instead of throwing.
 */
#include "engine/physics/queries.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

namespace kx {

Transform* RaycastHit::transform() const {
  return object ? &object->transform() : nullptr;
}

namespace physics {

namespace {

// The world and a usable ray, or null when there is nothing to cast.
PhysicsWorld* ray_world(Vec3& direction, float max_distance) {
  PhysicsWorld* w = system<PhysicsWorld>();
  // Written as a negation so that a NaN distance is refused too; 0 passes.
  if (!w || !(max_distance >= 0)) return nullptr;
  // Changes the calling function's own copy through the reference, so this must run before the
  // direction is handed to the world.
  direction = direction.normalized();
  return direction == Vec3{} ? nullptr : w;
}

}  // namespace

bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance, int layer_mask,
             QueryTriggers triggers) {
  PhysicsWorld* w = ray_world(direction, max_distance);
  return w && w->raycast(origin, direction, max_distance, layer_mask, triggers == QueryTriggers::Hit, &hit);
}

bool raycast(Vec3 origin, Vec3 direction, float max_distance, int layer_mask, QueryTriggers triggers) {
  PhysicsWorld* w = ray_world(direction, max_distance);
  return w &&
         w->raycast(origin, direction, max_distance, layer_mask, triggers == QueryTriggers::Hit, nullptr);
}

std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                                    QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  raycast_all(origin, direction, out, max_distance, layer_mask, triggers);
  return out;
}

size_t raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float max_distance,
                   int layer_mask, QueryTriggers triggers) {
  // Cleared before the checks, so a refused ray leaves no old hits in the list.
  out.clear();
  PhysicsWorld* w = ray_world(direction, max_distance);
  return w ? w->raycast_all(origin, direction, max_distance, layer_mask, triggers == QueryTriggers::Hit, out)
           : 0;
}

bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layer_mask, QueryTriggers triggers) {
  // The length is taken from the unscaled difference: from (0, 0, 0) to (3, 0, 4) casts 5 units
  // along (0.6, 0, 0.8). Equal ends give a zero direction and so no hit.
  Vec3 d = end - start;
  return raycast(start, d, hit, d.length(), layer_mask, triggers);
}

bool linecast(Vec3 start, Vec3 end, int layer_mask, QueryTriggers triggers) {
  Vec3 d = end - start;
  return raycast(start, d, d.length(), layer_mask, triggers);
}

std::vector<Collider*> overlap_sphere(Vec3 centre, float radius, int layer_mask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  overlap_sphere(centre, radius, out, layer_mask, triggers);
  return out;
}

size_t overlap_sphere(Vec3 centre, float radius, std::vector<Collider*>& out, int layer_mask,
                      QueryTriggers triggers) {
  out.clear();
  PhysicsWorld* w = system<PhysicsWorld>();
  // A radius of 0 is accepted; a negative or NaN one finds nothing.
  if (!w || !(radius >= 0)) return 0;
  return w->overlap_sphere(centre, radius, layer_mask, triggers == QueryTriggers::Hit, out);
}

Vec3 gravity() {
  PhysicsWorld* w = system<PhysicsWorld>();
  return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void set_gravity(Vec3 g) {
  // Without a world the value is dropped, not kept for a later one.
  if (PhysicsWorld* w = system<PhysicsWorld>()) w->set_gravity(g);
}

}  // namespace physics
}  // namespace kx
