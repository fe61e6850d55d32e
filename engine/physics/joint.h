// Joints hold two rigid bodies together at a point, with limits on how they may turn
// about it. A joint sits on an object with a Rigidbody and names the body it holds that one
// to, "connectedBody"; with none it holds its body to a fixed point of the world.
//
// The joint's frame is at "anchor" (a point in the object's own space) with its main axis
// along "axis" and its second axis along "secondaryAxis" (made square to the main one).
// Where that frame lies on the connected body is taken when the joint first acts: the
// poses of the two bodies at that moment are its rest pose, from which the limits count.
//
// Scene fields of every joint: "connectedBody" ({"ref": ...} to a Rigidbody, or none),
// "anchor", "axis", "secondaryAxis" (neither zero nor along each other), "enableCollision"
// (false, the default: the two bodies pass through each other). The kinds:
//   HingeJoint      turns about the axis only, between "minAngle" and "maxAngle"
//                   (degrees in [-180, 180], min <= max; the whole turn, -180 to 180,
//                   is no limit). angle() is the turn from the rest pose.
//   ConeTwistJoint  the axis swings inside a cone and twists about itself: up to
//                   "swingLimit1" degrees towards the secondary axis, "swingLimit2"
//                   across it, and "twistLimit" degrees each way (each in [0, 180]).
// A value out of range is rejected with kx::ValueError, which the scene loader reports
// with the file and the field's pointer. Changing the anchor or an axis in play takes a new
// rest pose; changing "connectedBody" takes effect through set_connected_body (or the next
// time the joint is switched on).
//
// A joint acts while it is enabled on an active object, both its bodies are in the world
// and at least one of them moves (dynamic and not frozen). Bodies held by joints form one
// island: they sleep together, and waking one wakes the others (frozen ones too).
//
// A ragdoll: one Rigidbody per bone, all kinematic while an animation drives the
// character; each bone but the root (the hips) gets a ConeTwistJoint to the bone it hangs
// from, its anchor at the pivot between them and its axis along the bone, away from the
// pivot. Typical limits (swing 1 / swing 2 / twist): spine 20 / 20 / 15, neck 40 / 40 /
// 50, shoulder 80 / 80 / 40, hip 60 / 25 / 15. An elbow or a knee is a HingeJoint about
// its sideways axis (0 to 140 degrees one way). To make it fall, give all bones one
// collision group (Rigidbody::set_collision_group) and switch them off kinematic; with
// "freezeWhenAsleep" on the bones, a ragdoll that has come to rest costs nothing more.
// content/templates/AIcharacter1.json is a worked example.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace kx {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  // The body this joint holds its own to; none is the world. A plain field so that scene
  // files can name it; set_connected_body also moves the joint over at once.
  Handle<Rigidbody> connectedBody;
  void set_connected_body(Rigidbody* body);

  Vec3 anchor() const { return anchor_; }
  void set_anchor(Vec3 a);
  Vec3 axis() const { return axis_; }
  void set_axis(Vec3 a);
  Vec3 secondary_axis() const { return secondary_; }
  void set_secondary_axis(Vec3 a);
  bool enable_collision() const { return enable_collision_; }
  void set_enable_collision(bool on);

  // The body on the joint's own object, while the joint is in the world.
  Rigidbody* body() const { return body_; }
  // Whether the joint acts now (see above).
  bool acting() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  // The joint's frame in the object's own space as a rotation: its columns, in the order
  // the constraint wants them, from the main and the secondary axis.
  virtual Quat frame_rotation() const { return basis(axis_, secondary_); }
  // The Bullet constraint between the two bodies at these frames (relative to their
  // centres of mass); a bare Joint, which the scene loader knows as the base of the
  // kinds, makes none.
  virtual std::unique_ptr<btTypedConstraint> make_constraint(btRigidBody& a, btRigidBody& b,
                                                             const btTransform& in_a,
                                                             const btTransform& in_b) const;
  // Limits changed: the world makes the constraint again.
  void limits_changed();
  btTypedConstraint* constraint() const { return constraint_.get(); }
  // A square frame: x along `main`, y along `second` made square to it, z = x cross y.
  static Quat basis(Vec3 main, Vec3 second);

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  void moved();  // anchor or axis changed: a new rest pose

  Vec3 anchor_;
  Vec3 axis_{1, 0, 0};
  Vec3 secondary_{0, 1, 0};
  bool enable_collision_ = false;

  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
  Rigidbody* body_ = nullptr;   // registered with this body while in the world
  Rigidbody* other_ = nullptr;  // and with this one; null for the world
  std::unique_ptr<btTypedConstraint> constraint_;
  // The rest pose: the joint frame in each body's object space (unscaled), or in the
  // world for a joint to the world.
  bool rest_taken_ = false;
  Vec3 rest_position_a_, rest_position_b_;
  Quat rest_rotation_a_, rest_rotation_b_;
};

class HingeJoint : public Joint {
 public:
  float min_angle() const { return min_; }
  float max_angle() const { return max_; }
  void set_limits(float min_degrees, float max_degrees);
  void set_min_angle(float degrees) { set_limits(degrees, max_); }
  void set_max_angle(float degrees) { set_limits(min_, degrees); }
  // The turn about the axis from the rest pose, degrees in [-180, 180]: positive as
  // Quat::angle_axis turns about the axis. 0 while the joint does not act.
  float angle() const;

 protected:
  Quat frame_rotation() const override;
  std::unique_ptr<btTypedConstraint> make_constraint(btRigidBody& a, btRigidBody& b, const btTransform& in_a,
                                                     const btTransform& in_b) const override;

 private:
  float min_ = -180, max_ = 180;
};

class ConeTwistJoint : public Joint {
 public:
  float swing_limit1() const { return swing1_; }
  void set_swing_limit1(float degrees);
  float swing_limit2() const { return swing2_; }
  void set_swing_limit2(float degrees);
  float twist_limit() const { return twist_; }
  void set_twist_limit(float degrees);

 protected:
  // Bullet twists about the frame's x axis; its first swing turns x towards y.
  std::unique_ptr<btTypedConstraint> make_constraint(btRigidBody& a, btRigidBody& b, const btTransform& in_a,
                                                     const btTransform& in_b) const override;

 private:
  float swing1_ = 45, swing2_ = 45, twist_ = 45;
};

}  // namespace kx
