/*
 * Keeps a body's settings in fields and hands them to Bullet while the body is in a PhysicsWorld.
 * Most setters check the value, store it, then call changed() so that the world applies it;
 * outside a world the value just waits in its field. Velocities and forces instead act straight on
 * body_, waking it first, and do not reach a kinematic body. Enabling the component adds it to the
 * world, and disabling or destroying it takes it out.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/bullet_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"

namespace kx {

namespace {

void require_finite(const char* what, Vec3 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    throw ValueError(std::string("Rigidbody ") + what + " must be finite");
}

void require_non_negative(const char* what, float v) {
  // The negated comparison catches NaN, and isfinite catches infinity, which would pass the first
  // test.
  if (!(v >= 0) || !std::isfinite(v))
    throw ValueError(std::string("Rigidbody ") + what + " must be 0 or more, got " + std::to_string(v));
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // Walks a copy of the list below, because removing a joint may change joints_ during the loop.
  if (world_) world_->remove_body(*this);
  // Joints still registered with it let go of it (they act no more).
  for (Joint* j : std::vector<Joint*>(joints_))
    if (j->world_) j->world_->remove_joint(*j);
}

void Rigidbody::wake() {
  if (!body_) return;
  // A frozen body counts as a static collider, so it is made dynamic again before Bullet is asked
  // to activate it. Passing true forces the activation whatever the body's collision flags.
  if (frozen_) world_->unfreeze(*this);
  body_->activate(true);
}

bool Rigidbody::is_sleeping() const {
  // Frozen is tested apart from Bullet's activation state, so a frozen body reports asleep
  // whatever that state is.
  return body_ && !kinematic_ && (frozen_ || !body_->isActive());
}

void Rigidbody::set_sleep_speed(float v) {
  require_non_negative("sleepSpeed", v);
  sleep_speed_ = v;
  changed();
}

void Rigidbody::set_sleep_angular_speed(float v) {
  require_non_negative("sleepAngularSpeed", v);
  sleep_angular_speed_ = v;
  changed();
}

void Rigidbody::set_sleep_delay(float v) {
  if (!(v > 0 && v <= 2))
    throw ValueError("Rigidbody sleepDelay must be above 0 and at most 2 seconds, got " + std::to_string(v));
  // Only stored: unlike the sleep speeds, a new delay does not go through changed(), so setting it
  // does not wake the body.
  sleep_delay_ = v;
}

void Rigidbody::set_freeze_when_asleep(bool on) {
  freeze_when_asleep_ = on;
  // Without this a body already frozen would stay static after the option is turned off. It relies
  // on frozen_ being set only while world_ is.
  if (!on && frozen_) world_->unfreeze(*this);
}

void Rigidbody::set_friction(float f) {
  require_non_negative("friction", f);
  friction_ = f;
  changed();
}

void Rigidbody::set_gyroscopic(bool on) {
  // An unchanged value stops here, since changed() would wake a sleeping body for nothing.
  if (gyroscopic_ == on) return;
  gyroscopic_ = on;
  changed();
}

void Rigidbody::set_collision_group(const Object* group) {
  if (group == group_) return;
  group_ = group;
  changed();  // the body is put back in the world, so its pairs are sorted again
}

void Rigidbody::changed() {
  if (world_) world_->body_settings_changed(*this);
}

void Rigidbody::set_mass(float m) {
  if (!(m > 0) || !std::isfinite(m))
    throw ValueError("Rigidbody mass must be greater than 0, got " + std::to_string(m));
  mass_ = m;
  changed();
}

void Rigidbody::set_drag(float d) {
  require_non_negative("drag", d);
  drag_ = d;
  changed();
}

void Rigidbody::set_angular_drag(float d) {
  require_non_negative("angularDrag", d);
  angular_drag_ = d;
  changed();
}

void Rigidbody::set_use_gravity(bool on) {
  use_gravity_ = on;
  changed();
}

void Rigidbody::set_kinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  changed();
}

void Rigidbody::set_constraints(int bits) {
  // Refuses any bit outside FreezeAll; 0 is valid and clears every constraint.
  if (bits & ~RigidbodyConstraints::FreezeAll)
    throw ValueError("Rigidbody constraints has unknown bits: " + std::to_string(bits));
  constraints_ = bits;
  changed();
}

Vec3 Rigidbody::velocity() const {
  // While a body exists Bullet holds the live value, and velocity_ is only the last one set or
  // stored.
  return body_ ? from_bt(body_->getLinearVelocity()) : velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
  require_finite("velocity", v);
  velocity_ = v;
  if (body_ && !kinematic_) {
    wake();
    // setLinearVelocity does not apply the per-axis factor itself, so it is multiplied in here:
    // (3, 2, 0) with factor (1, 0, 1) becomes (3, 0, 0), and a locked axis gains no speed.
    body_->setLinearVelocity(to_bt(v) * body_->getLinearFactor());
  }
}

Vec3 Rigidbody::angular_velocity() const {
  return body_ ? from_bt(body_->getAngularVelocity()) : angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  require_finite("angularVelocity", w);
  angular_velocity_ = w;
  if (body_ && !kinematic_) {
    wake();
    body_->setAngularVelocity(to_bt(w) * body_->getAngularFactor());
  }
}

void Rigidbody::set_center_of_mass(Vec3 c) {
  require_finite("centerOfMass", c);
  com_ = c;
  // Marks the centre as chosen by the caller rather than computed, until reset_center_of_mass
  // clears the flag.
  com_set_ = true;
  changed();
}

void Rigidbody::reset_center_of_mass() {
  com_set_ = false;
  changed();
}

Vec3 Rigidbody::world_center_of_mass() const {
  if (body_) return from_bt(body_->getCenterOfMassPosition());
  const Transform& t = transform();
  // The offset is turned and moved with the transform but not scaled.
  return t.position() + t.rotation() * com_;
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
  // A force on a body that is kinematic or not in a world is lost, not saved for later.
  if (!body_ || kinematic_) return;
  wake();
  btVector3 v = to_bt(f);
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(v);
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass cancels Bullet's division by it: 3 m/s² on 2 kg is a force of 6.
      // Forces add up until the step, while the impulse and velocity modes below change the
      // velocity at once.
      body_->applyCentralForce(v * mass_);
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(v);
      break;
    case ForceMode::VelocityChange:
      body_->setLinearVelocity(body_->getLinearVelocity() + v * body_->getLinearFactor());
      break;
  }
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
  if (!body_ || kinematic_) return;
  wake();
  btVector3 v = to_bt(t);
  switch (mode) {
    case ForceMode::Force:
      body_->applyTorque(v);
      break;
    case ForceMode::Acceleration:
      // Inverting the world inverse inertia gives the inertia tensor, which turns an angular
      // acceleration into the torque that produces it.
      body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * v);
      break;
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(v);
      break;
    case ForceMode::VelocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + v * body_->getAngularFactor());
      break;
  }
}

void Rigidbody::add_force_at_position(Vec3 f, Vec3 position, ForceMode mode) {
  if (!body_ || kinematic_) return;
  wake();
  // Bullet takes the point of application as an offset from the centre of mass, not as a world
  // position.
  btVector3 rel = to_bt(position) - body_->getCenterOfMassPosition();
  btVector3 v = to_bt(f);
  switch (mode) {
    case ForceMode::Force:
      body_->applyForce(v, rel);
      break;
    case ForceMode::Acceleration:
      body_->applyForce(v * mass_, rel);
      break;
    case ForceMode::Impulse:
      body_->applyImpulse(v, rel);
      break;
    case ForceMode::VelocityChange:
      // An impulse of mass times v changes the linear velocity by v, as the mode asks, and still
      // adds spin from the offset. That spin depends on the body's inertia.
      body_->applyImpulse(v * mass_, rel);
      break;
  }
}

void Rigidbody::add_explosion_force(float strength, Vec3 centre, float radius, float upward_modifier,
                                    ForceMode mode) {
  if (!body_ || kinematic_) return;
  Vec3 com = world_center_of_mass();
  float dist = distance(com, centre);
  if (radius > 0 && dist > radius) return;
  // Fades linearly with the distance to the centre of mass: strength 100, radius 10 and distance 4
  // give 60, and at the radius itself nothing. A radius of 0 or less means no limit and no fading.
  float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  // Lowering the source tilts the push upwards without changing the falloff, which uses the true
  // centre. With a modifier of 2, a body 2 units away at the same height is pushed along (2, 2,
  // 0), 45 degrees up.
  Vec3 from = centre - Vec3{0, upward_modifier, 0};
  Vec3 dir = (com - from).normalized();
  if (dir == Vec3{}) return;  // the body sits at the centre: no direction to push in
  add_force(dir * (strength * falloff), mode);
}

void Rigidbody::on_enable() {
  if (auto* w = system<PhysicsWorld>()) w->add_body(*this);
}

void Rigidbody::on_disable() {
  if (world_) world_->remove_body(*this);
}

void Rigidbody::on_destroy() {
  if (world_) world_->remove_body(*this);
}

// The centre of mass is left out of the fields: a copy would fix the original's
// computed value as if it had been set.
KX_COMPONENT(Rigidbody) {
  // Values written through these properties pass the setters above, so an invalid one throws just
  // as it does from code.
  t.property("mass", &Rigidbody::mass, &Rigidbody::set_mass);
  t.property("drag", &Rigidbody::drag, &Rigidbody::set_drag);
  t.property("angularDrag", &Rigidbody::angular_drag, &Rigidbody::set_angular_drag);
  t.property("useGravity", &Rigidbody::use_gravity, &Rigidbody::set_use_gravity);
  t.property("isKinematic", &Rigidbody::is_kinematic, &Rigidbody::set_kinematic);
  t.property("velocity", &Rigidbody::velocity, &Rigidbody::set_velocity);
  t.property("angularVelocity", &Rigidbody::angular_velocity, &Rigidbody::set_angular_velocity);
  t.property("constraints", &Rigidbody::constraints, &Rigidbody::set_constraints);
  t.property("sleepSpeed", &Rigidbody::sleep_speed, &Rigidbody::set_sleep_speed);
  t.property("sleepAngularSpeed", &Rigidbody::sleep_angular_speed, &Rigidbody::set_sleep_angular_speed);
  t.property("sleepDelay", &Rigidbody::sleep_delay, &Rigidbody::set_sleep_delay);
  t.property("freezeWhenAsleep", &Rigidbody::freeze_when_asleep, &Rigidbody::set_freeze_when_asleep);
  t.property("friction", &Rigidbody::friction, &Rigidbody::set_friction);
  t.property("gyroscopic", &Rigidbody::gyroscopic, &Rigidbody::set_gyroscopic);
  // Has no setter, so it can only be read.
  t.property("isSleeping", &Rigidbody::is_sleeping);
}

}  // namespace kx
