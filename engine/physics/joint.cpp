/*
 * Holds the settings of joints between rigid bodies and builds the Bullet constraints that enforce
 * them. Setters check a value before storing it, then tell the physics world, if the joint is in
 * one, to place or rejoin the joint. Changes to the anchor or an axis also clear rest_taken_,
 * while changes to limits leave it alone. Each concrete kind supplies its constraint through
 * make_constraint, with angles kept in degrees here and converted to radians for Bullet.
 */
#include "engine/physics/joint.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"
#include "engine/physics/bullet_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace kx {

namespace {

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

// Rejects vectors shorter than about 1e-6, since normalizing them later would divide by almost
// nothing: (1e-7, 0, 0) has a squared length of 1e-14 and throws.
void require_axis(const char* what, Vec3 a) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || a.sqr_length() < 1e-12f)
    throw ValueError(std::string("joint ") + what + " must be a finite direction, not zero");
}

void require_degrees(const char* what, float v, float lo, float hi) {
  // Both ends of the range are allowed, and NaN fails the comparison, so it throws too.
  if (!(v >= lo && v <= hi))
    throw ValueError(std::string(what) + " must be between " + std::to_string(int(lo)) + " and " +
                     std::to_string(int(hi)) + " degrees, got " + std::to_string(v));
}

}  // namespace

Joint::Joint() = default;

// Covers a joint that is destroyed while still in a world, so that the world does not keep a
// pointer to it.
Joint::~Joint() {
  if (world_) world_->remove_joint(*this);
}

// Builds the rotation that takes x to `main` and y to the part of `second` square to it, by
// Gram-Schmidt; z is their cross product, so the frame is right-handed. `main` must not be zero,
// but `second` need be neither unit length nor square to it.
Quat Joint::basis(Vec3 main, Vec3 second) {
  Vec3 x = main.normalized();
  Vec3 y = second - x * dot(second, x);
  // The fallback starts from world Y unless x is within the 0.9 bound of it, then from world X, so
  // the remainder is never near zero. For x = (0, 1, 0) it yields (1, 0, 0).
  if (y.sqr_length() < 1e-10f) {
    // Along each other: any square second axis will do.
    y = std::fabs(x.y) < 0.9f ? Vec3{0, 1, 0} - x * x.y : Vec3{1, 0, 0} - x * x.x;
  }
  y = y.normalized();
  Vec3 z = cross(x, y);
  // btMatrix3x3 takes its values row by row, so the three axes end up as columns.
  btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btQuaternion q;
  m.getRotation(q);
  return from_bt(q).normalized();
}

// The base kind has no constraint of its own; a concrete joint overrides this.
std::unique_ptr<btTypedConstraint> Joint::make_constraint(btRigidBody&, btRigidBody&, const btTransform&,
                                                          const btTransform&) const {
  return nullptr;
}

void Joint::set_connected_body(Rigidbody* body) {
  // Stored before rejoin, so the world finds the new body when it looks at the joint.
  connectedBody = body;
  if (world_) world_->rejoin(*this);
}

void Joint::set_anchor(Vec3 a) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z))
    throw ValueError("joint anchor must be finite");
  anchor_ = a;
  moved();
}

void Joint::set_axis(Vec3 a) {
  require_axis("axis", a);
  axis_ = a;
  moved();
}

void Joint::set_secondary_axis(Vec3 a) {
  require_axis("secondaryAxis", a);
  secondary_ = a;
  moved();
}

void Joint::set_enable_collision(bool on) {
  enable_collision_ = on;
  limits_changed();
}

// The flag must be cleared before limits_changed, because the world may place the joint within
// that call.
void Joint::moved() {
  rest_taken_ = false;
  limits_changed();
}

void Joint::limits_changed() {
  if (world_) world_->place_joint(*this);
}

bool Joint::acting() const {
  return constraint_ != nullptr;
}

void Joint::on_enable() {
  if (auto* w = system<PhysicsWorld>()) w->add_joint(*this);
}

void Joint::on_disable() {
  if (world_) world_->remove_joint(*this);
}

void Joint::on_destroy() {
  if (world_) world_->remove_joint(*this);
}

// ---- hinge ----------------------------------------------------------------------------------

void HingeJoint::set_limits(float lo, float hi) {
  // All checks come before the assignments, so a rejected pair leaves the old limits whole. Equal
  // angles pass.
  require_degrees("HingeJoint minAngle", lo, -180, 180);
  require_degrees("HingeJoint maxAngle", hi, -180, 180);
  if (lo > hi)
    throw ValueError("HingeJoint minAngle (" + std::to_string(lo) + ") must not be above maxAngle (" +
                     std::to_string(hi) + ")");
  min_ = lo;
  max_ = hi;
  limits_changed();
}

// Bullet turns a hinge about the frame's z axis.
Quat HingeJoint::frame_rotation() const {
  Vec3 z = axis().normalized();
  Vec3 x = secondary_axis();
  // The quaternion is a 120 degree turn about (1, 1, 1), which takes x to y, y to z and z to x.
  // Applied first, it makes the frame's z land on the hinge axis and its x on the secondary axis.
  return basis(z, x) * Quat(0.5f, 0.5f, 0.5f, 0.5f);  // (z, x, y) -> (x, y, z)
}

std::unique_ptr<btTypedConstraint> HingeJoint::make_constraint(btRigidBody& a, btRigidBody& b,
                                                               const btTransform& in_a,
                                                               const btTransform& in_b) const {
  auto h = std::make_unique<btHingeConstraint>(a, b, in_a, in_b);
  // A full range such as -180 to 180 sets no limit, which leaves Bullet's hinge free to turn; -45
  // to 90 is passed as about -0.785 to 1.571.
  if (max_ - min_ < 360.0f) h->setLimit(min_ * kRadiansPerDegree, max_ * kRadiansPerDegree);
  return h;
}

float HingeJoint::angle() const {
  // The cast relies on make_constraint above building a btHingeConstraint. Without a constraint
  // the angle reads 0.
  auto* h = static_cast<btHingeConstraint*>(constraint());
  return h ? h->getHingeAngle() / kRadiansPerDegree : 0.0f;
}

// ---- cone and twist -------------------------------------------------------------------------

void ConeTwistJoint::set_swing_limit1(float degrees) {
  require_degrees("ConeTwistJoint swingLimit1", degrees, 0, 180);
  swing1_ = degrees;
  limits_changed();
}

void ConeTwistJoint::set_swing_limit2(float degrees) {
  require_degrees("ConeTwistJoint swingLimit2", degrees, 0, 180);
  swing2_ = degrees;
  limits_changed();
}

void ConeTwistJoint::set_twist_limit(float degrees) {
  require_degrees("ConeTwistJoint twistLimit", degrees, 0, 180);
  twist_ = degrees;
  limits_changed();
}

// The constraint keeps references to both bodies, so they must outlive it.
std::unique_ptr<btTypedConstraint> ConeTwistJoint::make_constraint(btRigidBody& a, btRigidBody& b,
                                                                   const btTransform& in_a,
                                                                   const btTransform& in_b) const {
  auto c = std::make_unique<btConeTwistConstraint>(a, b, in_a, in_b);
  // Bullet's first swing span turns x towards y (about z), its second towards z (about y).
  c->setLimit(swing1_ * kRadiansPerDegree, swing2_ * kRadiansPerDegree, twist_ * kRadiansPerDegree);
  return c;
}

// The base is registered so that finding by "Joint" finds every kind.
KX_COMPONENT(Joint) {
  t.field("connectedBody", &Joint::connectedBody);
  t.property("anchor", &Joint::anchor, &Joint::set_anchor);
  t.property("axis", &Joint::axis, &Joint::set_axis);
  t.property("secondaryAxis", &Joint::secondary_axis, &Joint::set_secondary_axis);
  t.property("enableCollision", &Joint::enable_collision, &Joint::set_enable_collision);
}

KX_COMPONENT(HingeJoint) {
  t.base<Joint>();
  t.property("minAngle", &HingeJoint::min_angle, &HingeJoint::set_min_angle);
  t.property("maxAngle", &HingeJoint::max_angle, &HingeJoint::set_max_angle);
  // Registered with a getter alone, as the angle is measured from the bodies and not set.
  t.property("angle", &HingeJoint::angle);
}

KX_COMPONENT(ConeTwistJoint) {
  t.base<Joint>();
  t.property("swingLimit1", &ConeTwistJoint::swing_limit1, &ConeTwistJoint::set_swing_limit1);
  t.property("swingLimit2", &ConeTwistJoint::swing_limit2, &ConeTwistJoint::set_swing_limit2);
  t.property("twistLimit", &ConeTwistJoint::twist_limit, &ConeTwistJoint::set_twist_limit);
}

}  // namespace kx
