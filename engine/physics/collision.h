// What a contact hook receives. Collision hooks (Component::on_collision_enter/stay/exit)
// get a Collision describing the other side; trigger hooks get the other Collider.
//
// Both the object that holds the collider and, when different, the object of the rigid
// body it belongs to receive the hooks, on every component that is active and enabled.
#pragma once
#include <vector>

#include "engine/math/vector.h"

namespace kx {

class Collider;
class Rigidbody;
class Object;

struct ContactPoint {
  Vec3 point;            // on the other collider's surface
  Vec3 normal;           // unit, pointing from the other collider towards this one
  float separation = 0;  // negative while the shapes overlap
  Collider* this_collider = nullptr;
  Collider* other_collider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;        // the other collider
  Rigidbody* rigidbody = nullptr;      // the other collider's rigid body, or null when static
  Object* object = nullptr;            // the other collider's object
  std::vector<ContactPoint> contacts;  // empty on exit
  // Velocity of the other body minus that of this one, taken before the step that made
  // the contact (zero for a static side).
  Vec3 relative_velocity;
};

}  // namespace kx
