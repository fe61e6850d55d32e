// Colliders: the shapes of the physics world. A collider on an object with no rigid body
// above it is static and follows its transform whenever the transform is moved. Colliders
// on an object and its children under one Rigidbody form that body's single compound
// shape. A trigger collider never pushes anything; it reports trigger contacts instead.
//
// The transform's scale applies to the shape: a box scales per axis, a sphere by the
// largest axis, a capsule's height by its own axis and its radius by the larger of the
// other two. Sizes are in the object's local units.
//
// Scene fields (every collider): "center" (local offset of the shape), "isTrigger",
// and, beside "type", the component's "enabled" flag.
//   BoxCollider      "size"                  full extents, each > 0
//   SphereCollider   "radius"                > 0
//   CapsuleCollider  "radius", "height", "direction"   height > 0 is the full length
//                    tip to tip (a height below twice the radius gives a sphere);
//                    direction 0, 1, 2 is the X, Y, Z axis
// A value out of range is rejected with kx::ValueError, which the scene loader reports
// with the file and the field's pointer.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

class btCollisionShape;
class btCollisionObject;

namespace kx {

class Rigidbody;
class PhysicsWorld;

enum class ShapeKind { None, Box, Sphere, Capsule };

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  Vec3 center() const { return center_; }
  void set_center(Vec3 c);
  bool is_trigger() const { return trigger_; }
  void set_trigger(bool on);

  // The rigid body this collider belongs to while it is in the world, else null.
  Rigidbody* attached_rigidbody() const { return body_; }
  // True while the collider takes part in the world (enabled on an active object).
  bool in_world() const { return world_ != nullptr; }
  // The order of creation; queries and contacts list colliders in this order.
  uint64_t serial() const { return serial_; }

  virtual ShapeKind shape_kind() const { return ShapeKind::None; }

  // The shape in world space as the last sync of the world saw it: the centre, the
  // rotation and the scaled dimensions (box: half extents; sphere: x = radius;
  // capsule: x = radius, y = half the length of the core segment, z = axis).
  Vec3 world_center() const { return world_center_; }
  Quat world_rotation() const { return world_rotation_; }
  Vec3 world_dims() const { return dims_; }

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  // A shape value changed: the world rebuilds what it holds for this collider.
  void shape_changed();
  // The scaled dimensions for a world scale (see world_dims).
  virtual Vec3 scaled_dims(Vec3 scale) const { return {}; }

 private:
  friend class PhysicsWorld;
  Vec3 center_;
  bool trigger_ = false;

  uint64_t serial_ = 0;
  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;  // attached body (compound child or trigger following it)
  int slot_ = -1;              // index in the world's list
  int child_index_ = -1;       // index in the body's compound, solid colliders only
  uint64_t sync_round_ = 0;    // the world's sync that last looked at it
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static or trigger
  // Transform pose seen at the last sync, to notice moves.
  Vec3 seen_position_, seen_scale_;
  Quat seen_rotation_;
  // Shape frame in world space and scaled dimensions, for queries.
  Vec3 world_center_, dims_;
  Quat world_rotation_;
};

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void set_size(Vec3 s);
  ShapeKind shape_kind() const override { return ShapeKind::Box; }

 protected:
  Vec3 scaled_dims(Vec3 scale) const override;

 private:
  Vec3 size_ = Vec3::one();
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  ShapeKind shape_kind() const override { return ShapeKind::Sphere; }

 protected:
  Vec3 scaled_dims(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  int direction() const { return direction_; }
  void set_direction(int axis);
  ShapeKind shape_kind() const override { return ShapeKind::Capsule; }

 protected:
  Vec3 scaled_dims(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace kx
