// Rigid bodies. A Rigidbody makes its object, with the colliders on it and on its
// children, one moving body. A dynamic body is moved by the world and writes its pose
// back to its transform after every step; a kinematic one follows its transform and
// pushes dynamic bodies out of its way. Adding a Rigidbody during play takes over the
// colliders already there at once.
//
// Scene fields: "mass" (> 0), "drag", "angularDrag" (>= 0), "useGravity", "isKinematic",
// "velocity", "angularVelocity" (radians per second), "constraints" (RigidbodyConstraints
// bits), "sleepSpeed" and "sleepAngularSpeed" (>= 0), "sleepDelay" (see below),
// "freezeWhenAsleep", "friction" (see below), "gyroscopic" (see below). The
// centre of mass is computed from the colliders until set_center_of_mass.
//
// "friction" (>= 0, 0.5 by default) is the grip of the body's surface. A contact grips with
// the product of its two sides' frictions, and a collider without a body has 0.5: a body of
// friction 0.5 slides on the ground as with a coefficient of 0.25, one of 1 as with 0.5 (it
// stops in half the distance), as cloth does on stone. A fallen body that slides too
// freely keeps its bones awake long after it has landed.
//
// "gyroscopic" (true by default): the step turns the body's spin as its uneven mass asks (a
// box spun off its axes tumbles, keeping its angular momentum). Off, a free body keeps its
// angular velocity; bodies whose turning their joints and contacts decide, such as a
// ragdoll's bones, lose nothing that shows and the step spares the term's work.
//
// Setting the transform of a dynamic body moves it there at once (a teleport); its
// velocity is kept.
//
// A dynamic body sleeps once it has moved slower than "sleepSpeed" (m/s, 0.05 by default)
// and turned slower than "sleepAngularSpeed" (rad/s, 0.1) for "sleepDelay" seconds (2, the
// most it can be; above 0). Bodies that never come quite to rest, such as the bones of a
// ragdoll trembling against their joints' limits, want higher speeds; bodies that are done
// moving for good, a shorter delay (0.5). A ragdoll's bones sleep well at 0.4 m/s and
// 8 rad/s after 0.1 s: a thin limb rolling on the ground turns fast while its centre
// hardly moves, and jointed bones sleep only all at once, so a bone still swinging or
// sliding (its centre faster than 0.4 m/s) keeps the whole body awake.
//
// "freezeWhenAsleep": once the body falls asleep (see physics_world.h) it is frozen: it
// stays where it lies as a fixed part of the world, still seen by queries and still in the
// way of moving bodies, but nothing touching it wakes it and it costs nothing to step. A
// force, a set velocity, a teleport or a settings change on it, or the ground under it
// moving or going away, wakes it, and with it every body joined to it. A trigger is no
// ground: one moving over a frozen body leaves it frozen.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

class btRigidBody;
class btCompoundShape;

namespace kx {

class Collider;
class Joint;
class PhysicsWorld;
struct BodyMotion;

enum class ForceMode {
  Force,           // newtons, spread over the next step
  Acceleration,    // metres per second squared over the next step, whatever the mass
  Impulse,         // newton seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
};

// Bits of Rigidbody::constraints (axes of the world).
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void set_mass(float m);
  float drag() const { return drag_; }
  void set_drag(float d);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d);
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);
  bool is_kinematic() const { return kinematic_; }
  void set_kinematic(bool on);
  int constraints() const { return constraints_; }
  void set_constraints(int bits);
  // Below both speeds for 2 s a dynamic body falls asleep (see physics_world.h).
  float sleep_speed() const { return sleep_speed_; }
  void set_sleep_speed(float metres_per_second);
  float sleep_angular_speed() const { return sleep_angular_speed_; }
  void set_sleep_angular_speed(float radians_per_second);
  float sleep_delay() const { return sleep_delay_; }
  void set_sleep_delay(float seconds);
  bool freeze_when_asleep() const { return freeze_when_asleep_; }
  void set_freeze_when_asleep(bool on);
  float friction() const { return friction_; }
  void set_friction(float f);
  bool gyroscopic() const { return gyroscopic_; }
  void set_gyroscopic(bool on);
  // Asleep: a dynamic body in the world that Bullet does not step now (frozen ones too).
  bool is_sleeping() const;
  bool is_frozen() const { return frozen_; }

  // Bodies given the same non-null collision group pass through each other (no contact,
  // no event) while still colliding with everything else: the bones of one ragdoll, the
  // parts of one wreck. The group is only compared, never used; the object that owns the
  // parts (the ragdoll's root) is the natural choice. Null, the default, is no group.
  const Object* collision_group() const { return group_; }
  void set_collision_group(const Object* group);

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  // radians per second
  void set_angular_velocity(Vec3 w);

  // Local offset of the centre of mass from the object's origin (rotated with it, not
  // scaled). Until set it is the volume-weighted centre of the solid colliders.
  Vec3 center_of_mass() const { return com_; }
  void set_center_of_mass(Vec3 c);
  void reset_center_of_mass();
  Vec3 world_center_of_mass() const;

  void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void add_force_at_position(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  // A push away from `centre`: along the line from the centre lowered by
  // `upward_modifier` to the body's centre of mass, of `strength` at the centre falling
  // off linearly to zero at `radius` (measured from the centre itself). Nothing beyond
  // the radius; a radius of 0 pushes with full strength at any distance.
  void add_explosion_force(float strength, Vec3 centre, float radius, float upward_modifier = 0,
                           ForceMode mode = ForceMode::Force);

  // The joints that hold this body, from either side, while they are in the world.
  const std::vector<Joint*>& joints() const { return joints_; }

  // The solid and trigger colliders that belong to this body now.
  const std::vector<Collider*>& colliders() const { return solids_; }
  const std::vector<Collider*>& trigger_colliders() const { return triggers_; }
  bool in_world() const { return world_ != nullptr; }
  // The velocity at the start of the last step (what contacts of that step report).
  Vec3 velocity_before_step() const { return pre_step_velocity_; }

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class PhysicsWorld;
  void changed();  // mass, drag, gravity, constraints: pushed to the body
  void wake();     // a push or a set velocity: out of sleep or frozen

  float mass_ = 1;
  float drag_ = 0;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool kinematic_ = false;
  int constraints_ = 0;
  float sleep_speed_ = 0.05f;
  float sleep_angular_speed_ = 0.1f;
  float sleep_delay_ = 2.0f;
  bool freeze_when_asleep_ = false;
  float friction_ = 0.5f;
  bool gyroscopic_ = true;
  const Object* group_ = nullptr;
  Vec3 velocity_, angular_velocity_;  // kept while not in the world
  Vec3 com_;
  bool com_set_ = false;

  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
  bool nested_ = false;  // has a rigid body above it
  int depth_ = 0;        // of its object in the hierarchy, for writing poses back parents first
  bool frozen_ = false;
  uint64_t sync_round_ = 0;  // the world's sync that last looked at it
  std::vector<Joint*> joints_;
  std::unique_ptr<BodyMotion> motion_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRigidBody> body_;
  std::vector<Collider*> solids_;    // compound children in order
  std::vector<Collider*> triggers_;  // trigger colliders following this body
  Vec3 seen_position_;               // transform pose at the last sync or write-back
  Quat seen_rotation_;
  Vec3 pre_step_velocity_;
};

}  // namespace kx
