/*
 * Checks and stores the settings of the collider shapes and turns them into scaled dimensions for
 * the physics world. A setter validates, stores, then calls shape_changed, which asks for a
 * rebuild only while the collider is in a world. Enabling joins the world; disabling, destruction
 * and the destructor leave it, each behind a test of world_. The registrations at the end bind
 * property names to the same setters.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/bullet_types.h"
#include "engine/physics/physics_world.h"

namespace kx {

namespace {

uint64_t next_serial = 1;

std::string show(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
  return buf;
}

// The negated comparison also catches NaN, for which v > 0 is false; isfinite then rejects
// infinity.
void require_positive(const char* what, float v) {
  if (!(v > 0) || !std::isfinite(v))
    throw ValueError(std::string(what) + " must be a number greater than 0, got " + std::to_string(v));
}

float max3(float a, float b, float c) {
  return std::max(a, std::max(b, c));
}

}  // namespace

Collider::Collider() : serial_(next_serial++) {}

// The derived part is already gone here, so a virtual call made on this collider during the
// removal reaches Collider's own version.
Collider::~Collider() {
  if (world_) world_->remove_collider(*this);
}

void Collider::set_center(Vec3 c) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
    throw ValueError("collider center must be finite, got " + show(c));
  center_ = c;
  shape_changed();
}

void Collider::set_trigger(bool on) {
  // An unchanged flag spares the world a rebuild.
  if (trigger_ == on) return;
  trigger_ = on;
  shape_changed();
}

void Collider::shape_changed() {
  if (world_) world_->rebuild_collider(*this);
}

void Collider::on_enable() {
  if (auto* w = system<PhysicsWorld>()) w->add_collider(*this);
}

void Collider::on_disable() {
  if (world_) world_->remove_collider(*this);
}

void Collider::on_destroy() {
  if (world_) world_->remove_collider(*this);
}

void BoxCollider::set_size(Vec3 s) {
  // With all components positive, an infinite one makes the sum infinite, so one isfinite test
  // covers all three axes.
  if (!(s.x > 0 && s.y > 0 && s.z > 0) || !std::isfinite(s.x + s.y + s.z))
    throw ValueError("BoxCollider size must be greater than 0 on every axis, got " + show(s));
  size_ = s;
  shape_changed();
}

Vec3 BoxCollider::scaled_dims(Vec3 scale) const {
  return {std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f,
          std::fabs(size_.z * scale.z) * 0.5f};
}

void SphereCollider::set_radius(float r) {
  require_positive("SphereCollider radius", r);
  radius_ = r;
  shape_changed();
}

// The result stays a sphere under uneven scale: radius 0.5 with scale (1, -4, 2) gives 2.
Vec3 SphereCollider::scaled_dims(Vec3 s) const {
  return {radius_ * max3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)), 0, 0};
}

void CapsuleCollider::set_radius(float r) {
  require_positive("CapsuleCollider radius", r);
  radius_ = r;
  shape_changed();
}

void CapsuleCollider::set_height(float h) {
  require_positive("CapsuleCollider height", h);
  height_ = h;
  shape_changed();
}

void CapsuleCollider::set_direction(int axis) {
  if (axis < 0 || axis > 2)
    throw ValueError("CapsuleCollider direction must be 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(axis));
  direction_ = axis;
  shape_changed();
}

Vec3 CapsuleCollider::scaled_dims(Vec3 s) const {
  Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  float along = a[direction_];
  float across = std::max(a[(direction_ + 1) % 3], a[(direction_ + 2) % 3]);
  float r = radius_ * across;
  // The half length never drops below the radius, so the core segment below cannot be negative.
  // Radius 0.5, height 2, direction 1 and scale (1, 3, 2) give r = 1, half_length = 3 and the
  // result (1, 2, 1); height 0.5 at scale 1 gives a core of 0, a sphere.
  float half_length = std::max(height_ * along * 0.5f, r);
  return {r, half_length - r, static_cast<float>(direction_)};
}

// The base is registered so that finding by "Collider" finds every shape; a bare
// Collider in a scene has no shape and takes no part in the world.
KX_COMPONENT(Collider) {
  t.property("center", &Collider::center, &Collider::set_center);
  t.property("isTrigger", &Collider::is_trigger, &Collider::set_trigger);
}

KX_COMPONENT(BoxCollider) {
  t.base<Collider>();
  t.property("size", &BoxCollider::size, &BoxCollider::set_size);
}

KX_COMPONENT(SphereCollider) {
  t.base<Collider>();
  t.property("radius", &SphereCollider::radius, &SphereCollider::set_radius);
}

KX_COMPONENT(CapsuleCollider) {
  t.base<Collider>();
  t.property("radius", &CapsuleCollider::radius, &CapsuleCollider::set_radius);
  t.property("height", &CapsuleCollider::height, &CapsuleCollider::set_height);
  t.property("direction", &CapsuleCollider::direction, &CapsuleCollider::set_direction);
}

}  // namespace kx
