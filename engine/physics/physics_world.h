// The physics world of a running engine: a Bullet dynamics world stepped in the
// physics-step slot of the frame (System::physics_step, 0.02 s by default), the
// registry of colliders and rigid bodies, the queries (see queries.h) and the contact
// events. Reach it with kx::system<kx::PhysicsWorld>(); each engine has its own.
//
// One step: bring Bullet up to date with moved transforms, step, write dynamic poses back
// to their transforms, then deliver contact events for the pairs that touch
// (enter / stay) or stopped touching (exit), in order of the colliders' creation.
//
// Which pairs report: two solid colliders when at least one belongs to a dynamic body;
// a trigger and any collider when at least one of the two belongs to a rigid body
// (dynamic or kinematic). A pair whose collider leaves the world (disabled, switched off,
// destroyed) is dropped without an exit event.
//
// A dynamic body that stays nearly still (under 0.05 m/s and 0.1 rad/s, or the speeds it
// sets) for 2 s (or the delay it sets) sleeps:
// it is not simulated, and its contacts keep their last state, until a force, a set
// velocity, a teleport, a settings change, a moving body touching it or a static collider
// moving or leaving under it wakes it. Kinematic bodies never sleep. Sleeping is part of
// the step, so the same inputs still give the same run. A body that freezes when asleep
// (Rigidbody "freezeWhenAsleep") then counts as a static collider, for contacts too.
//
// The world's work follows what moves: a transform that moves (or one above it) brings
// only its own colliders and bodies up to date, and sleeping bodies are neither stepped
// nor written back.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/vector.h"
#include "engine/physics/collision.h"
#include "engine/physics/queries.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace kx {

class Collider;
class Component;
class Joint;
class Rigidbody;
class Transform;

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void physics_step(float dt) override;

  Vec3 gravity() const { return gravity_; }
  void set_gravity(Vec3 g);

  // Brings Bullet up to date with transforms moved since the last sync. Queries and the
  // step call it; it costs nothing when no transform has moved.
  void sync();
  // Colliders and bodies the syncs so far have brought up to date (for benchmarks).
  uint64_t synced_count() const { return synced_count_; }

  // The step spares Bullet work whose result is known already or unused: kinematic bodies
  // (and triggers riding on bodies) are awake for good, and Bullet would work out again at
  // every step the broadphase box that the sync has just set (or that has not changed), and
  // the velocity of a body that has not moved since the step before; for dynamic bodies it
  // would interpolate poses for motion states that take none and predict poses for
  // continuous collision, which is off. On by default; off, Bullet does all of it itself.
  // The steps are the same to the bit either way (for tests and benchmarks).
  void set_step_shortcuts(bool on);
  bool step_shortcuts() const;
  // How many boxes and velocities the steps so far took as known (for tests and benchmarks).
  uint64_t shortcut_count() const;

  // Objects moved by their transforms rather than by the simulation (kinematic bodies,
  // triggers riding on bodies, colliders of their own) may move at every frame. The
  // broadphase keeps each one's box widened by this margin (in metres; 0.2 by default, where
  // Bullet widens the boxes of dynamic bodies by 0.05): a move that stays inside costs it
  // nothing, one out of it updates the broadphase and looks for new pairs. A wider margin
  // means fewer updates but pairs found sooner and kept longer, each checked exactly at
  // every step. Contact events and queries follow the shapes whatever the margin. A change
  // takes effect at each object's next update.
  void set_moved_margin(float metres);
  float moved_margin() const;
  // The broadphase updates of moved objects so far, and how many of them left the widened
  // box (for tests and benchmarks).
  uint64_t moved_box_updates() const;
  uint64_t moved_box_refits() const;

  // Queries (see queries.h for the meaning). `max_distance` is finite here.
  bool raycast(Vec3 origin, Vec3 unit_dir, float max_distance, int mask, bool triggers, RaycastHit* hit);
  size_t raycast_all(Vec3 origin, Vec3 unit_dir, float max_distance, int mask, bool triggers,
                     std::vector<RaycastHit>& out);
  size_t overlap_sphere(Vec3 centre, float radius, int mask, bool triggers, std::vector<Collider*>& out);

  // The Bullet world underneath, for tools and benchmarks.
  btDiscreteDynamicsWorld& bullet();
  size_t collider_count() const { return colliders_.size(); }
  size_t body_count() const { return bodies_.size(); }
  size_t joint_count() const { return joints_.size(); }

  // ---- for Collider and Rigidbody ----
  void add_collider(Collider& c);
  void remove_collider(Collider& c);
  void rebuild_collider(Collider& c);  // a shape value or the trigger flag changed
  void add_body(Rigidbody& rb);
  void remove_body(Rigidbody& rb);
  void body_settings_changed(Rigidbody& rb);  // mass, drag, kinematic, gravity, constraints
  void unfreeze(Rigidbody& rb);               // and every frozen body joined to it
  void add_joint(Joint& j);
  void remove_joint(Joint& j);
  void rejoin(Joint& j);       // its bodies may have changed
  void place_joint(Joint& j);  // (re)makes its constraint if it acts

 private:
  struct Bullet;
  struct Pair;
  struct Event;

  Rigidbody* owner_body(const Collider& c) const;
  void place(Collider& c);
  void unplace(Collider& c);
  void make_shape(Collider& c);
  void rebuild_body(Rigidbody& rb);
  void apply_settings(Rigidbody& rb);
  bool sync_collider(Collider& c);  // false when the shape must be rebuilt
  void sync_body(Rigidbody& rb);
  void write_back();
  void write_back(Rigidbody& rb);
  void freeze(Rigidbody& rb);
  void unplace_joint(Joint& j);
  void place_joints(Rigidbody& rb);
  void unplace_joints(Rigidbody& rb);
  void look_below(Transform& t);  // marks what sync must update under a moved transform
  void look_at_components(Transform& t);
  void collect_contacts();
  void dispatch_contacts();
  void forget_pairs(const Collider& c);
  // A static collider moved or left; a trigger passes `frozen_too` false.
  void wake_bodies_touching(const btCollisionObject& o, bool frozen_too = true);

  std::unique_ptr<Bullet> bt_;
  Vec3 gravity_{0, -9.81f, 0};
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Rigidbody*> nested_;  // bodies below another body, shallowest first
  std::vector<Joint*> joints_;
  // Dynamic and frozen bodies not awake when last listed, with their broadphase boxes then
  // (see wake_bodies_touching).
  struct Resting {
    Rigidbody* body;
    Vec3 lo, hi;
  };
  std::vector<Resting> resting_;
  bool resting_stale_ = true;
  // The sync's work lists, kept for their storage.
  std::vector<Transform*> moves_;
  std::vector<Rigidbody*> bodies_to_sync_;
  std::vector<Collider*> colliders_to_sync_;
  uint64_t sync_round_ = 0;
  uint64_t walk_ = 0;  // this sync's walk below the moved transforms (Transform::first_visit)
  uint64_t synced_count_ = 0;
  float clock_step_ = 0.02f;  // the step being taken
  struct Point;
  std::vector<Point> points_;
  std::vector<Pair> pairs_, current_;
  std::vector<Event> events_;
  size_t event_count_ = 0, event_cursor_ = 0;
  Collision collision_;                   // handed to collision hooks, kept for its storage
  std::vector<Component*> hook_targets_;  // the components a hook goes to, kept likewise
};

}  // namespace kx
