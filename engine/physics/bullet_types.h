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
struct BodyMotion : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform&) override {}
};

// What a Bullet collision object's user pointer holds (its user index tells which).
enum BulletOwner : int { kOwnerCollider = 1, kOwnerBody = 2 };

}  // namespace kx
