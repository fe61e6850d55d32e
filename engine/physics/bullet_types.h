// Conversions between the engine's math types and Bullet's, and the motion state the
// world gives every rigid body. Internal to the physics module.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace kx {

inline btVector3 to_bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion to_bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline btTransform to_bt(Vec3 p, Quat q) {
  return btTransform(to_bt(q), to_bt(p));
}
inline Vec3 from_bt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat from_bt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// Bullet reads a kinematic body's pose from its motion state at the start of each step
// and derives the body's velocity from the move, so pushed bodies react to it.
//
// The rest is what the world's step keeps about a kinematic body so as not to redo work
// whose result it already has (see the step's world in physics_world.cpp): whoever sets
// `pose` calls moved().
struct BodyMotion : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform&) override {}

  void moved() { pose_changed = true; }
  // Set since the step last read the pose; the reads in a row that found it unchanged.
  bool pose_changed = true;
  int unchanged_reads = 0;
  // The velocities the last read gave, and the step it was for.
  btVector3 linear_velocity{0, 0, 0}, angular_velocity{0, 0, 0};
  btScalar read_step = 0;
};

// What a Bullet collision object's user pointer holds (its user index tells which).
enum BulletOwner : int { kOwnerCollider = 1, kOwnerBody = 2 };

// Whether a kinematic object's broadphase box was last worked out from its present pose and
// shape (kept in the object's second user index): whoever moves or reshapes the object
// without updating the box clears it.
inline bool box_current(const btCollisionObject& o) {
  return o.getUserIndex2() == 1;
}
inline void set_box_current(btCollisionObject& o, bool on) {
  o.setUserIndex2(on ? 1 : 0);
}

}  // namespace kx
