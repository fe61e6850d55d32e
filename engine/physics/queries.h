// Queries of the physics world: rays, lines and sphere overlaps.
//
// Each takes a layer mask (colliders whose object's layer bit is set are seen; the
// default leaves out "Ignore Raycast") and whether trigger colliders are hit (they are
// by default). Queries see every transform moved before them, in the same frame too.
// A ray that starts inside a collider does not hit that collider. Distances are along
// the ray in world units; max_distance defaults to "as far as the world goes".
//
//   kx::RaycastHit hit;
//   if (kx::physics::raycast(eye, forward, hit, 1000, kx::layer_mask({"Enemy"}))) ...
#pragma once
#include <limits>
#include <vector>

#include "engine/math/vector.h"
#include "engine/physics/layers.h"

namespace kx {

class Collider;
class Rigidbody;
class Object;
class Transform;

enum class QueryTriggers { Hit, Ignore };

struct RaycastHit {
  Vec3 point;
  Vec3 normal;  // unit, the surface normal at the point
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's rigid body, or null
  Object* object = nullptr;        // the collider's object
  Transform* transform() const;
};

namespace physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest hit along a ray from `origin` in `direction` (any length but zero).
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance = kInfinity,
             int layer_mask = kDefaultQueryLayers, QueryTriggers triggers = QueryTriggers::Hit);
bool raycast(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
             int layer_mask = kDefaultQueryLayers, QueryTriggers triggers = QueryTriggers::Hit);
// Every hit along the ray, nearest first (one per collider).
std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                    int layer_mask = kDefaultQueryLayers,
                                    QueryTriggers triggers = QueryTriggers::Hit);
// The same into a caller's list (cleared first), so a caller in a loop allocates nothing.
size_t raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float max_distance = kInfinity,
                   int layer_mask = kDefaultQueryLayers, QueryTriggers triggers = QueryTriggers::Hit);

// The nearest hit on the segment from `start` to `end`.
bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layer_mask = kDefaultQueryLayers,
              QueryTriggers triggers = QueryTriggers::Hit);
bool linecast(Vec3 start, Vec3 end, int layer_mask = kDefaultQueryLayers,
              QueryTriggers triggers = QueryTriggers::Hit);

// Every collider touching the sphere (touching at the surface counts), in creation order.
std::vector<Collider*> overlap_sphere(Vec3 centre, float radius, int layer_mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Hit);
size_t overlap_sphere(Vec3 centre, float radius, std::vector<Collider*>& out, int layer_mask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Hit);

// Gravity of the running engine's world, (0, -9.81, 0) until set.
Vec3 gravity();
void set_gravity(Vec3 g);

}  // namespace physics
}  // namespace kx
