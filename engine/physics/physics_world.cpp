#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <typeinfo>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_algorithms.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_tests.h"

namespace kx {

namespace {

// Contact points Bullet keeps up to 0.02 apart; pairs closer than this count as touching.
// Small enough that a body resting on the ground (about 0.004 deep) always touches, large
// enough that a body hovering one step above it does not flicker in and out.
constexpr float kContactOffset = 0.01f;

// Rays of unlimited length stop here: a level is far smaller than 100 km, and the
// broadphase wants a finite segment.
constexpr float kFarDistance = 1.0e5f;

// Children of a compound whose pose relative to the body moved by more than this are
// rebuilt; below it the difference is float noise from writing poses back. Positions come
// out of world coordinates up to a few hundred metres, whose float steps are about 1e-5:
// the tolerance sits a few steps above that (0.1 mm, and 1e-4 of a radian).
constexpr float kPoseTolerance = 1e-4f;

// Passes of Bullet's constraint solver per step (Bullet's default is 10). Six hold joints
// and stacks well at 0.02 s steps, as in most game engines; the solver is the largest part
// of a step with ragdolls falling, and each pass costs the same.
constexpr int kSolverIterations = 6;

// Moved objects' broadphase boxes are widened by this much by default (see Broadphase).
constexpr float kMovedMargin = 0.2f;

// Broadphase boxes are widened by this much for queries (see RayQuery).
constexpr float kBoundsSlack = 1e-3f;

float shape_volume(const Collider& c) {
  Vec3 d = c.world_dims();
  switch (c.shape_kind()) {
    case ShapeKind::Box:
      return 8 * d.x * d.y * d.z;
    case ShapeKind::Sphere:
      return 4.18879f * d.x * d.x * d.x;
    case ShapeKind::Capsule:
      return 3.14159f * d.x * d.x * 2 * d.y + 4.18879f * d.x * d.x * d.x;
    case ShapeKind::None:
      break;
  }
  return 0;
}

// A frozen body counts as a static collider for contacts and collisions.
bool is_dynamic(const Rigidbody* rb) {
  return rb && !rb->is_kinematic() && !rb->is_frozen();
}

// Whether two sides report contacts (and, for solid pairs, collide at all). A side is a
// collider with its body, or a body's compound (no collider) with the body.
bool pair_allowed(const Collider* ca, const Rigidbody* ra, const Collider* cb, const Rigidbody* rb) {
  if (ra && ra == rb) return false;
  if (ra && rb && ra->collision_group() && ra->collision_group() == rb->collision_group()) return false;
  if (ra && ra->is_frozen()) ra = nullptr;
  if (rb && rb->is_frozen()) rb = nullptr;
  if (!ra && !rb) return false;
  if ((ca && ca->is_trigger()) || (cb && cb->is_trigger())) return true;
  return is_dynamic(ra) || is_dynamic(rb);
}

bool near(Vec3 a, Vec3 b) {
  return (a - b).sqr_length() <= kPoseTolerance * kPoseTolerance;
}
// q and -q are the same rotation; the distance to the nearer one is about half the angle.
// (A test on the dot product cannot work in float: 1 - cos of a tiny angle rounds to 0.)
bool near(Quat a, Quat b) {
  double minus = 0, plus = 0;
  const float pa[4] = {a.x, a.y, a.z, a.w}, pb[4] = {b.x, b.y, b.z, b.w};
  for (int i = 0; i < 4; ++i) {
    double m = double(pa[i]) - pb[i], p = double(pa[i]) + pb[i];
    minus += m * m;
    plus += p * p;
  }
  double half = 0.5 * kPoseTolerance;
  return std::min(minus, plus) <= half * half;
}

// Bullet's damping multiplies velocity by (1 - d)^dt each step; the drag of the scene
// values slows by 1 / (1 + drag * dt) per step.
float damping_for(float drag, float dt) {
  if (drag <= 0) return 0;
  float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
  return std::clamp(d, 0.0f, 1.0f);
}

}  // namespace

// ---- Bullet objects -----------------------------------------------------------------------

struct PairFilter : btOverlapFilterCallback {
  // Which side of a pair a Bullet object is: a collider of its own, or a body's compound.
  static bool allowed(const btCollisionObject* o0, const btCollisionObject* o1) {
    auto side = [](const btCollisionObject* o, const Collider*& c, const Rigidbody*& rb) {
      if (o->getUserIndex() == kOwnerCollider) {
        c = static_cast<const Collider*>(o->getUserPointer());
        rb = c->attached_rigidbody();
      } else if (o->getUserIndex() == kOwnerBody) {
        rb = static_cast<const Rigidbody*>(o->getUserPointer());
        if (rb->colliders().empty()) return false;
      } else {
        return false;
      }
      return true;
    };
    const Collider *c0 = nullptr, *c1 = nullptr;
    const Rigidbody *r0 = nullptr, *r1 = nullptr;
    return side(o0, c0, r0) && side(o1, c1, r1) && pair_allowed(c0, r0, c1, r1);
  }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return allowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                   static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

namespace {

// The broadphase's lists of proxies by the step they were last moved in, kept as the
// broadphase itself keeps them (newest first).
void unlink_proxy(btDbvtProxy* p, btDbvtProxy*& list) {
  if (p->links[0])
    p->links[0]->links[1] = p->links[1];
  else
    list = p->links[1];
  if (p->links[1]) p->links[1]->links[0] = p->links[0];
}
void link_proxy(btDbvtProxy* p, btDbvtProxy*& list) {
  p->links[0] = nullptr;
  p->links[1] = list;
  if (list) list->links[0] = p;
  list = p;
}

// Bullet's broadphase, with less upkeep for objects moved by their transforms.
//
// Bullet keeps every proxy's box in a tree, widened by a margin (0.05): while the box stays
// inside, a move costs nothing; once it leaves, the tree is updated and both trees are
// searched for new pairs. Kinematic bodies (an animated soldier's bones), triggers riding
// on bodies and colliders of their own (a walking character's) may move at every frame:
// their boxes are widened by a margin of their own (PhysicsWorld::set_moved_margin), so
// that most moves stay inside.
//
// And such an object, unless it is a trigger, pairs only with dynamic bodies and with
// triggers (see pair_allowed): the broadphase counts those in each of its two trees, and
// the search of a solid moved object passes over a tree that holds none of them.
class Broadphase : public btDbvtBroadphase {
 public:
  btScalar moved_margin = kMovedMargin;
  // Moved objects' box updates, the ones that left their widened box, and the tree searches
  // they spared (for tests and benchmarks).
  uint64_t moved_updates = 0, moved_refits = 0, searches_spared = 0;

  btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shape, void* user, int group,
                                 int mask, btDispatcher* d) override {
    btBroadphaseProxy* p = btDbvtBroadphase::createProxy(lo, hi, shape, user, group, mask, d);
    if (partner(*p)) ++partners_[0];  // new proxies go to the moving tree
    return p;
  }
  void destroyProxy(btBroadphaseProxy* p, btDispatcher* d) override {
    if (partner(*p)) --partners_[tree_of(*p)];
    btDbvtBroadphase::destroyProxy(p, d);
  }
  void calculateOverlappingPairs(btDispatcher* d) override {
    // The proxies not moved since two steps ago go to the resting tree now.
    for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
      if (partner(*p)) {
        --partners_[0];
        ++partners_[1];
      }
    btDbvtBroadphase::calculateOverlappingPairs(d);
  }

  void setAabb(btBroadphaseProxy* base, const btVector3& lo, const btVector3& hi, btDispatcher* d) override {
    auto* proxy = static_cast<btDbvtProxy*>(base);
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (proxy->stage == STAGECOUNT) {  // from the resting tree to the moving one
      if (partner(*proxy)) {
        --partners_[1];
        ++partners_[0];
      }
      if (!moved(*o)) return btDbvtBroadphase::setAabb(base, lo, hi, d);
    } else if (!moved(*o)) {
      return btDbvtBroadphase::setAabb(base, lo, hi, d);
    }
    ++moved_updates;
    btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    bool refit = true;
    if (proxy->stage == STAGECOUNT) {
      m_sets[1].remove(proxy->leaf);
      box.Expand(btVector3(moved_margin, moved_margin, moved_margin));
      proxy->leaf = m_sets[0].insert(box, proxy);
    } else {
      ++m_updates_call;
      refit = !proxy->leaf->volume.Contain(box);
      if (refit) {
        box.Expand(btVector3(moved_margin, moved_margin, moved_margin));
        m_sets[0].update(proxy->leaf, box);
        ++m_updates_done;
      }
    }
    unlink_proxy(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = lo;
    proxy->m_aabbMax = hi;
    proxy->stage = m_stageCurrent;
    link_proxy(proxy, m_stageRoots[m_stageCurrent]);
    if (!refit) return;
    ++moved_refits;
    m_needcleanup = true;
    PairFinder finder(*this, proxy);
    // A trigger pairs with anything; a solid one only with partners.
    bool solid = o->hasContactResponse();
    for (int tree : {1, 0}) {
      if (solid && partners_[tree] == 0) {
        ++searches_spared;
        continue;
      }
      m_sets[tree].collideTTpersistentStack(m_sets[tree].m_root, proxy->leaf, finder);
    }
  }

 private:
  // What Bullet's broadphase does with two leaves that overlap.
  struct PairFinder : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    btDbvtBroadphase& bp;
    btDbvtProxy* proxy;
    PairFinder(btDbvtBroadphase& b, btDbvtProxy* p) : bp(b), proxy(p) {}
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
      if (na == nb) return;
      auto* pa = static_cast<btDbvtProxy*>(na->data);
      auto* pb = static_cast<btDbvtProxy*>(nb->data);
      if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
      bp.m_paircache->addOverlappingPair(pa, pb);
      ++bp.m_newpairs;
    }
  };

  // Objects the world moves by their transforms: kinematic and static ones (a frozen body
  // does not move; it is made again when it is moved).
  static bool moved(const btCollisionObject& o) { return o.isStaticOrKinematicObject(); }

  // Whether a solid moved object may pair with the proxy's object: a trigger, or a
  // dynamic body (a frozen one counts as static). Set when the object enters Bullet's world
  // and kept while it is there.
  static bool partner(const btBroadphaseProxy& p) {
    auto* o = static_cast<const btCollisionObject*>(p.m_clientObject);
    return !o->hasContactResponse() || !o->isStaticOrKinematicObject();
  }
  static int tree_of(const btBroadphaseProxy& p) {
    return static_cast<const btDbvtProxy&>(p).stage == STAGECOUNT ? 1 : 0;
  }

  int partners_[2] = {0, 0};
};

// Bullet's world, minus work whose result the world already has or does not use.
// Kinematic bodies (and the triggers riding on bodies) are awake for good, and Bullet
// redoes two things for every one of them at every step:
//   - it works their broadphase boxes out again, although the sync that moved them set
//     the box of their present pose already (or they did not move);
//   - it derives their velocities from the move since the last step, although a body that
//     has not moved for two steps gets the very velocities of the step before.
// For every awake dynamic body it also works out poses nothing here reads: one for its
// motion state after the step, one for continuous collision, which the world leaves off.
// All of that is skipped where the result is known or unused, and every side effect of
// Bullet's own calls is kept (the broadphase's bookkeeping of when a proxy was last
// touched, the velocities written back, the hit fractions), so each step is the same to
// the bit.
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  StepWorld(btDispatcher* d, btDbvtBroadphase* bp, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, bp, s, c), broadphase_(*bp) {}

  bool shortcuts = true;
  uint64_t shortcuts_taken = 0;

  // The world sets an object's kinematic flag only while it is out of Bullet's world, so
  // the kinematic bodies change only as objects come and go.
  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    kinematic_stale_ = true;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    kinematic_stale_ = true;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }
  void removeRigidBody(btRigidBody* body) override {
    kinematic_stale_ = true;
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }

  // Bullet's collision detection, with the contact points of trigger pairs worked out
  // afresh at every step. Bullet carries a pair's points from step to step, each measured
  // along the normal it was found with: a point found where a body came into a trigger
  // only grows deeper as the body goes on through, and as the deepest it is kept, until the
  // broadphase drops the pair; the body would be reported inside the trigger after it left
  // it. Solid pairs keep their points (the solver's warm start needs them), and so does a
  // trigger pair whose two objects both sleep (it is not worked on).
  void performDiscreteCollisionDetection() override {
    updateAabbs();
    computeOverlappingPairs();
    btDispatcher* d = getDispatcher();
    for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
      btPersistentManifold* m = d->getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if ((a->hasContactResponse() && b->hasContactResponse()) || (!a->isActive() && !b->isActive()))
        continue;
      m->clearManifold();
    }
    d->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(), getDispatchInfo(), d);
  }

  void updateAabbs() override {
    if (!shortcuts) return btDiscreteDynamicsWorld::updateAabbs();
    for (int i = 0; i < m_collisionObjects.size(); i++) {
      btCollisionObject* o = m_collisionObjects[i];
      if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
      auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
      if (o->isKinematicObject() && box_current(*o) && proxy &&
          proxy->stage != btDbvtBroadphase::STAGECOUNT) {
        touch(proxy);
        ++shortcuts_taken;
      } else {
        updateSingleAabb(o);
        if (o->isKinematicObject()) set_box_current(*o, true);
      }
    }
  }

 protected:
  void saveKinematicState(btScalar dt) override {
    if (!shortcuts) return btDiscreteDynamicsWorld::saveKinematicState(dt);
    // Only kinematic bodies have a state to save, each on its own (the order does not
    // matter); the list of them is made again after objects come or go.
    if (kinematic_stale_) {
      kinematic_.clear();
      for (int i = 0; i < m_collisionObjects.size(); i++)
        if (btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]); body && body->isKinematicObject())
          kinematic_.push_back(body);
      kinematic_stale_ = false;
    }
    for (btRigidBody* body : kinematic_) {
      if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
      if (body->getUserIndex() != kOwnerBody) {
        body->saveKinematicState(dt);
        continue;
      }
      auto& m = *static_cast<BodyMotion*>(body->getMotionState());
      if (m.pose_changed) {
        m.pose_changed = false;
        m.unchanged_reads = 0;
      } else if (m.unchanged_reads < 2) {
        ++m.unchanged_reads;
      }
      // Two reads in a row of the same pose: Bullet's inputs (the pose before and now,
      // the step) are those of the last read, and so are its results.
      if (m.unchanged_reads >= 2 && dt == m.read_step) {
        body->setWorldTransform(m.pose);
        body->setInterpolationWorldTransform(m.pose);
        body->setLinearVelocity(m.linear_velocity);
        body->setAngularVelocity(m.angular_velocity);
        body->setInterpolationLinearVelocity(m.linear_velocity);
        body->setInterpolationAngularVelocity(m.angular_velocity);
        ++shortcuts_taken;
        continue;
      }
      body->saveKinematicState(dt);
      m.linear_velocity = body->getLinearVelocity();
      m.angular_velocity = body->getAngularVelocity();
      m.read_step = dt;
    }
  }

  // After the step Bullet hands every awake body's pose, interpolated to the moment of the
  // step, to its motion state. The world's motion states take nothing from it (the
  // write-back reads the bodies themselves), so only other motion states are called.
  void synchronizeMotionStates() override {
    if (!shortcuts) return btDiscreteDynamicsWorld::synchronizeMotionStates();
    if (m_synchronizeAllMotionStates) {
      for (int i = 0; i < m_collisionObjects.size(); i++)
        if (btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            body && body->getUserIndex() != kOwnerBody)
          synchronizeSingleMotionState(body);
      return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isActive() && body->getUserIndex() != kOwnerBody) synchronizeSingleMotionState(body);
    }
  }

  // Bullet's continuous collision works out every awake body's pose at the end of the step
  // to see whether it moves further than its threshold; with no threshold set (the world
  // sets none) nothing comes of it but the hit fractions set back to 1.
  void createPredictiveContacts(btScalar dt) override {
    if (!shortcuts) return btDiscreteDynamicsWorld::createPredictiveContacts(dt);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
        return btDiscreteDynamicsWorld::createPredictiveContacts(dt);
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
  }

 private:
  // What btDbvtBroadphase::setAabb does with a box the proxy has already: the proxy counts
  // as moved in this step.
  void touch(btDbvtProxy* p) {
    ++broadphase_.m_updates_call;
    unlink_proxy(p, broadphase_.m_stageRoots[p->stage]);
    p->stage = broadphase_.m_stageCurrent;
    link_proxy(p, broadphase_.m_stageRoots[broadphase_.m_stageCurrent]);
  }

  btDbvtBroadphase& broadphase_;
  std::vector<btRigidBody*> kinematic_;
  bool kinematic_stale_ = true;
};

// Bullet's default pools hold 4,096 contact manifolds and pair algorithms, cleared when the
// world is made; the levels keep far fewer in use, and past a full pool
// Bullet takes more from the heap, so smaller pools only make a world quicker to build.
btDefaultCollisionConstructionInfo pool_sizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config{pool_sizes()};
  // Sphere-box and capsule-box pairs go to the world's own algorithms (contact_algorithms.h).
  ContactDispatcher dispatcher{&config};
  Broadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  StepWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btAlignedObjectArray<const btDbvtNode*> stack;  // kept between overlap queries

  Bullet() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders get their bounds updated when they move, not every step.
    world.setForceUpdateAllAabbs(false);
  }
};

struct PhysicsWorld::Pair {
  uint64_t sa = 0, sb = 0;  // serials of a and b, sa < sb
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  std::vector<ContactPoint> contacts;  // as a sees them
};

struct PhysicsWorld::Point {
  uint64_t sa = 0, sb = 0;  // as in Pair; the contact's this_collider is a
  size_t order = 0;         // in Bullet's list, which orders the points of one pair
  ContactPoint contact;
};

struct PhysicsWorld::Event {
  enum Kind { Enter, Stay, Exit } kind = Enter;
  bool trigger = false;
  Collider* a = nullptr;
  Collider* b = nullptr;
  std::vector<ContactPoint> contacts;
};

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(to_bt(gravity_));
  bt_->world.getSolverInfo().m_numIterations = kSolverIterations;
}

PhysicsWorld::~PhysicsWorld() {
  // Objects may outlive the world when the engine shuts down: leave none pointing at it.
  for (Joint* j : joints_) {
    unplace_joint(*j);
    if (j->body_) std::erase(j->body_->joints_, j);
    if (j->other_) std::erase(j->other_->joints_, j);
    j->world_ = nullptr;
    j->body_ = j->other_ = nullptr;
    j->slot_ = -1;
  }
  for (Collider* c : colliders_) {
    c->transform().unwatch();
    if (c->object_) bt_->world.removeCollisionObject(c->object_.get());
    c->object_.reset();
    c->world_ = nullptr;
    c->body_ = nullptr;
    c->slot_ = c->child_index_ = -1;
  }
  for (Rigidbody* rb : bodies_) {
    rb->transform().unwatch();
    if (rb->body_ && rb->body_->getBroadphaseHandle()) bt_->world.removeRigidBody(rb->body_.get());
    rb->velocity_ = from_bt(rb->body_->getLinearVelocity());
    rb->body_.reset();
    rb->compound_.reset();
    rb->motion_.reset();
    rb->solids_.clear();
    rb->triggers_.clear();
    rb->world_ = nullptr;
    rb->slot_ = -1;
  }
  for (Collider* c : colliders_) c->shape_.reset();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
  return bt_->world;
}

void PhysicsWorld::set_step_shortcuts(bool on) {
  if (on == bt_->world.shortcuts) return;
  bt_->world.shortcuts = on;
  // What was kept while they were off may be out of date.
  for (Rigidbody* rb : bodies_) {
    rb->motion_->moved();
    set_box_current(*rb->body_, false);
  }
  for (Collider* c : colliders_)
    if (c->object_) set_box_current(*c->object_, false);
}
bool PhysicsWorld::step_shortcuts() const {
  return bt_->world.shortcuts;
}
uint64_t PhysicsWorld::shortcut_count() const {
  return bt_->world.shortcuts_taken;
}

void PhysicsWorld::set_moved_margin(float metres) {
  bt_->broadphase.moved_margin = std::max(0.0f, metres);
}
float PhysicsWorld::moved_margin() const {
  return bt_->broadphase.moved_margin;
}
uint64_t PhysicsWorld::moved_box_updates() const {
  return bt_->broadphase.moved_updates;
}
uint64_t PhysicsWorld::moved_box_refits() const {
  return bt_->broadphase.moved_refits;
}

void PhysicsWorld::set_gravity(Vec3 g) {
  gravity_ = g;
  bt_->world.setGravity(to_bt(g));
}

// ---- colliders ----------------------------------------------------------------------------

Rigidbody* PhysicsWorld::owner_body(const Collider& c) const {
  for (Object* o = &c.object(); o; o = o->parent_object())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) return rb;
  return nullptr;
}

void PhysicsWorld::add_collider(Collider& c) {
  if (c.world_ || c.shape_kind() == ShapeKind::None) return;
  c.world_ = this;
  c.slot_ = static_cast<int>(colliders_.size());
  colliders_.push_back(&c);
  c.transform().watch();
  place(c);
}

void PhysicsWorld::remove_collider(Collider& c) {
  if (c.world_ != this) return;
  unplace(c);
  Collider* last = colliders_.back();
  colliders_[static_cast<size_t>(c.slot_)] = last;
  last->slot_ = c.slot_;
  colliders_.pop_back();
  c.transform().unwatch();
  c.world_ = nullptr;
  c.slot_ = -1;
  forget_pairs(c);
}

void PhysicsWorld::rebuild_collider(Collider& c) {
  if (c.world_ != this) return;
  unplace(c);
  place(c);
}

void PhysicsWorld::make_shape(Collider& c) {
  Transform& t = c.transform();
  c.seen_position_ = t.position();
  c.seen_rotation_ = t.rotation();
  c.seen_scale_ = t.lossy_scale();
  c.world_center_ = t.transform_point(c.center_);
  c.world_rotation_ = c.seen_rotation_;
  c.dims_ = c.scaled_dims(c.seen_scale_);
  Vec3 d = c.dims_;
  switch (c.shape_kind()) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(to_bt(d));
      // The margin sits inside a box's extents; thin boxes need a thinner one.
      float smallest = std::min(d.x, std::min(d.y, d.z));
      box->setMargin(std::min(0.04f, 0.5f * smallest));
      c.shape_ = std::move(box);
      break;
    }
    case ShapeKind::Sphere:
      c.shape_ = std::make_unique<btSphereShape>(d.x);
      break;
    case ShapeKind::Capsule: {
      int axis = static_cast<int>(d.z);
      if (d.y <= 1e-6f)
        c.shape_ = std::make_unique<btSphereShape>(d.x);
      else if (axis == 0)
        c.shape_ = std::make_unique<btCapsuleShapeX>(d.x, 2 * d.y);
      else if (axis == 2)
        c.shape_ = std::make_unique<btCapsuleShapeZ>(d.x, 2 * d.y);
      else
        c.shape_ = std::make_unique<btCapsuleShape>(d.x, 2 * d.y);
      break;
    }
    case ShapeKind::None:
      break;
  }
}

void PhysicsWorld::place(Collider& c) {
  Rigidbody* rb = owner_body(c);
  c.body_ = rb;
  make_shape(c);
  if (!c.shape_) return;
  if (rb && !c.trigger_) {
    auto& list = rb->solids_;
    list.insert(
        std::upper_bound(list.begin(), list.end(), &c,
                         [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; }),
        &c);
    rebuild_body(*rb);
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.shape_.get());
  obj->setWorldTransform(to_bt(c.world_center_, c.world_rotation_));
  obj->setUserPointer(&c);
  obj->setUserIndex(kOwnerCollider);
  int flags = obj->getCollisionFlags();
  if (c.trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  obj->setCollisionFlags(flags);
  // A trigger that rides on a body is checked every step; a static collider only pairs
  // with bodies, which are always awake.
  obj->forceActivationState(rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  bt_->world.addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  c.object_ = std::move(obj);
  if (rb) {
    auto& list = rb->triggers_;
    list.insert(
        std::upper_bound(list.begin(), list.end(), &c,
                         [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; }),
        &c);
  }
}

// Bullet wakes a sleeping body only through moving bodies: a static collider that moves or
// goes away could leave one resting on it hanging in the air. The bodies whose bounds
// touch its bounds are woken.
//
// Only bodies at rest can need it, and the world keeps a list of those (in the order of
// bodies_, so that they wake in the same order as a walk over every body would wake them):
// bodies fall asleep only in the step, or when the world freezes or rebuilds them, and each
// of those marks the list as out of date. A body woken meanwhile stays on it until the next
// refresh, and is passed over.
void PhysicsWorld::wake_bodies_touching(const btCollisionObject& o, bool frozen_too) {
  const btBroadphaseProxy* p = o.getBroadphaseHandle();
  if (!p) return;
  if (resting_stale_) {
    resting_.clear();
    for (Rigidbody* rb : bodies_) {
      const btBroadphaseProxy* q = rb->body_->getBroadphaseHandle();
      if (!rb->kinematic_ && !rb->body_->isActive() && q)
        resting_.push_back({rb, from_bt(q->m_aabbMin), from_bt(q->m_aabbMax)});
    }
    resting_stale_ = false;
  }
  if (resting_.empty()) return;
  btVector3 slack(0.05f, 0.05f, 0.05f);
  btVector3 lo = p->m_aabbMin - slack, hi = p->m_aabbMax + slack;
  for (size_t i = 0; i < resting_.size(); ++i) {
    // The box kept with the entry is the body's box: it changes only with a move, which
    // marks the list out of date.
    const Resting& r = resting_[i];
    if (lo.x() > r.hi.x || hi.x() < r.lo.x || lo.y() > r.hi.y || hi.y() < r.lo.y || lo.z() > r.hi.z ||
        hi.z() < r.lo.z)
      continue;
    Rigidbody* rb = r.body;
    btRigidBody& body = *rb->body_;
    const btBroadphaseProxy* q = body.getBroadphaseHandle();
    if (rb->kinematic_ || body.isActive() || !q) continue;
    if (rb->frozen_) {
      if (!frozen_too) continue;
      unfreeze(*rb);
    }
    body.activate(true);
  }
}

void PhysicsWorld::unplace(Collider& c) {
  Rigidbody* rb = c.body_;
  if (c.object_) {
    if (!rb) wake_bodies_touching(*c.object_);
    bt_->world.removeCollisionObject(c.object_.get());
    c.object_.reset();
    if (rb) std::erase(rb->triggers_, &c);
  } else if (rb) {
    std::erase(rb->solids_, &c);
    if (rb->world_ == this) rebuild_body(*rb);  // before the shape goes: the compound holds it
  }
  c.shape_.reset();
  c.body_ = nullptr;
  c.child_index_ = -1;
}

// ---- rigid bodies -------------------------------------------------------------------------

void PhysicsWorld::add_body(Rigidbody& rb) {
  if (rb.world_) return;
  rb.world_ = this;
  rb.slot_ = static_cast<int>(bodies_.size());
  bodies_.push_back(&rb);
  rb.transform().watch();
  rb.frozen_ = false;
  rb.nested_ = false;
  rb.depth_ = 0;
  for (Object* o = rb.object().parent_object(); o; o = o->parent_object()) {
    ++rb.depth_;
    if (auto* up = o->get_component<Rigidbody>(); up && up->world_ == this) rb.nested_ = true;
  }
  if (rb.nested_)
    nested_.insert(
        std::upper_bound(nested_.begin(), nested_.end(), &rb,
                         [](const Rigidbody* x, const Rigidbody* y) { return x->depth_ < y->depth_; }),
        &rb);

  rb.motion_ = std::make_unique<BodyMotion>();
  rb.compound_ = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, rb.motion_.get(), rb.compound_.get());
  rb.body_ = std::make_unique<btRigidBody>(info);
  rb.body_->setUserPointer(&rb);
  rb.body_->setUserIndex(kOwnerBody);

  // Colliders already in the world below this body now belong to it.
  std::vector<Collider*> take;
  for (Collider* c : rb.object().get_components_in_children<Collider>(true))
    if (c->world_ == this && c->body_ != &rb && owner_body(*c) == &rb) take.push_back(c);
  for (Collider* c : take) unplace(*c);
  for (Collider* c : take) place(*c);

  rebuild_body(rb);
  if (!rb.kinematic_) {
    rb.body_->setLinearVelocity(to_bt(rb.velocity_) * rb.body_->getLinearFactor());
    rb.body_->setAngularVelocity(to_bt(rb.angular_velocity_) * rb.body_->getAngularFactor());
  }
  // A joint switched on before this body was added found no body on its object.
  for (auto& comp : rb.object().components())
    if (auto* j = detail::component_cast<Joint>(comp.get()); j && j->world_ == this && j->body_ != &rb)
      rejoin(*j);
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
  if (rb.world_ != this) return;
  unplace_joints(rb);
  rb.velocity_ = from_bt(rb.body_->getLinearVelocity());
  rb.angular_velocity_ = from_bt(rb.body_->getAngularVelocity());
  if (rb.body_->getBroadphaseHandle()) bt_->world.removeRigidBody(rb.body_.get());
  Rigidbody* last = bodies_.back();
  bodies_[static_cast<size_t>(rb.slot_)] = last;
  last->slot_ = rb.slot_;
  bodies_.pop_back();
  resting_stale_ = true;
  if (rb.nested_) std::erase(nested_, &rb);
  rb.transform().unwatch();
  rb.world_ = nullptr;
  rb.slot_ = -1;
  rb.frozen_ = false;

  // Its colliders go to the next body up, or become static.
  std::vector<Collider*> moving = rb.solids_;
  moving.insert(moving.end(), rb.triggers_.begin(), rb.triggers_.end());
  for (Collider* c : moving) unplace(*c);
  for (Collider* c : moving) place(*c);
  rb.body_.reset();
  rb.compound_.reset();
  rb.motion_.reset();
}

void PhysicsWorld::body_settings_changed(Rigidbody& rb) {
  if (rb.world_ != this) return;
  if (rb.frozen_)
    unfreeze(rb);  // makes it again, with the new settings
  else
    rebuild_body(rb);
}

// A frozen body leaves the simulation as a fixed part of the world (see apply_settings).
void PhysicsWorld::freeze(Rigidbody& rb) {
  rb.frozen_ = true;
  rb.body_->setLinearVelocity(btVector3(0, 0, 0));
  rb.body_->setAngularVelocity(btVector3(0, 0, 0));
  rebuild_body(rb);
}

// Bodies joined to a frozen body froze with it (they slept as one island): they all wake.
void PhysicsWorld::unfreeze(Rigidbody& first) {
  if (first.world_ != this || !first.frozen_) return;
  std::vector<Rigidbody*> group{&first};
  first.frozen_ = false;
  for (size_t i = 0; i < group.size(); ++i)
    for (Joint* j : group[i]->joints_)
      for (Rigidbody* other : {j->body_, j->other_})
        if (other && other->frozen_ && other->world_ == this) {
          other->frozen_ = false;
          group.push_back(other);
        }
  for (Rigidbody* rb : group) {
    rebuild_body(*rb);
    rb->body_->activate(true);
  }
}

void PhysicsWorld::rebuild_body(Rigidbody& rb) {
  btRigidBody& body = *rb.body_;
  unplace_joints(rb);
  if (body.getBroadphaseHandle()) bt_->world.removeRigidBody(&body);

  Transform& t = rb.transform();
  Vec3 p = t.position();
  Quat q = t.rotation();
  Quat inv = q.inverse();
  if (!rb.com_set_) {
    Vec3 sum;
    float total = 0;
    for (Collider* c : rb.solids_) {
      Transform& ct = c->transform();
      Vec3 centre = inv * (ct.transform_point(c->center_) - p);
      float v = shape_volume(*c);
      sum += centre * v;
      total += v;
    }
    rb.com_ = total > 0 ? sum / total : Vec3{};
  }

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb.solids_.size()));
  int index = 0;
  for (Collider* c : rb.solids_) {
    Transform& ct = c->transform();
    c->seen_position_ = ct.position();
    c->seen_rotation_ = ct.rotation();
    c->world_center_ = ct.transform_point(c->center_);
    c->world_rotation_ = c->seen_rotation_;
    Vec3 local = inv * (c->world_center_ - p) - rb.com_;
    Quat local_rot = inv * c->world_rotation_;
    // Float noise from the transform chain is not an offset.
    if (near(local, Vec3{})) local = Vec3{};
    if (near(local_rot, Quat::identity())) local_rot = Quat::identity();
    compound->addChildShape(to_bt(local, local_rot), c->shape_.get());
    c->child_index_ = index++;
  }
  // A lone collider at the centre of mass is the body's shape itself: Bullet's pair
  // algorithms for plain shapes are much cheaper than for compounds. The compound is kept
  // all the same, as the record of where each collider sits on the body.
  btCollisionShape* shape = compound.get();
  if (rb.solids_.size() == 1) {
    const btTransform& child = compound->getChildTransform(0);
    if (child.getOrigin().isZero() && child.getBasis() == btMatrix3x3::getIdentity())
      shape = rb.solids_[0]->shape_.get();
  }
  body.setCollisionShape(shape);
  rb.compound_ = std::move(compound);

  btTransform pose = to_bt(p + q * rb.com_, q);
  body.setCenterOfMassTransform(pose);
  set_box_current(body, false);
  rb.motion_->pose = pose;
  rb.motion_->moved();
  rb.seen_position_ = p;
  rb.seen_rotation_ = q;
  apply_settings(rb);
  bt_->world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  place_joints(rb);
}

void PhysicsWorld::apply_settings(Rigidbody& rb) {
  btRigidBody& body = *rb.body_;
  resting_stale_ = true;  // its activation state is set again below
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rb.frozen_) flags |= btCollisionObject::CF_STATIC_OBJECT;
  body.setCollisionFlags(flags);

  btVector3 inertia(0, 0, 0);
  float mass = rb.kinematic_ || rb.frozen_ ? 0.0f : rb.mass_;
  if (mass > 0 && !rb.solids_.empty()) {
    const btTransform& child = rb.compound_->getChildTransform(0);
    bool plain_single = rb.solids_.size() == 1 && child.getBasis() == btMatrix3x3::getIdentity();
    if (plain_single)
      rb.compound_->getChildShape(0)->calculateLocalInertia(mass, inertia);
    else
      rb.compound_->calculateLocalInertia(mass, inertia);
  }
  body.setMassProps(mass, inertia);
  body.updateInertiaTensor();

  if (rb.use_gravity_ && !rb.kinematic_ && !rb.frozen_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(to_bt(gravity_));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.setFriction(rb.friction_);
  if (rb.gyroscopic_)
    body.setFlags(body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  else
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  float dt = Engine::exists() ? Engine::get().clock().fixed_delta : 0.02f;
  body.setDamping(damping_for(rb.drag_, dt), damping_for(rb.angular_drag_, dt));
  int k = rb.constraints_;
  using namespace RigidbodyConstraints;
  body.setLinearFactor(
      btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
  body.setAngularFactor(
      btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
  if (rb.kinematic_) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
  // A dynamic body that has stayed nearly still for a while sleeps (Bullet's deactivation,
  // as deterministic as the rest of the step) until a force, a velocity, a teleport, a
  // settings change or a moving body touching it wakes it. Kinematic bodies never sleep:
  // they must push, and wake, what they meet.
  if (rb.kinematic_) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else if (rb.frozen_) {
    body.forceActivationState(ISLAND_SLEEPING);
  } else {
    body.setSleepingThresholds(rb.sleep_speed_, rb.sleep_angular_speed_);
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  }
}

// ---- keeping up with transforms -----------------------------------------------------------

// Only what lies under a moved transform needs a look: a body whose transform or one of
// whose colliders' transforms moved, a collider of its own whose transform moved. The
// transforms say which moved (Transform::watch); each thing is looked at once per sync.
namespace {
// Numbers the walks below moved transforms of every world, so that none repeats.
uint64_t walks = 0;

// What a component is to the world, by its dynamic type. The walk asks it of every
// component below every moved transform, so the answer is kept per type (a cast per
// component costs more than the rest of the walk).
enum class Role : uint8_t { None, Collider, Body };
Role role_of(const Component& c) {
  struct Entry {
    const std::type_info* type = nullptr;
    Role role = Role::None;
  };
  static constexpr size_t kSlots = 64;
  thread_local Entry seen[kSlots];
  const std::type_info* type = &typeid(c);
  Entry& e = seen[(reinterpret_cast<uintptr_t>(type) >> 3) % kSlots];
  if (e.type != type) {
    e.type = type;
    e.role = dynamic_cast<const Collider*>(&c)    ? Role::Collider
             : dynamic_cast<const Rigidbody*>(&c) ? Role::Body
                                                  : Role::None;
  }
  return e.role;
}
}  // namespace

void PhysicsWorld::sync() {
  Transform::take_moves(moves_);
  if (moves_.empty()) return;
  ++sync_round_;
  walk_ = ++walks;
  bodies_to_sync_.clear();
  colliders_to_sync_.clear();
  for (Transform* t : moves_) look_below(*t);
  synced_count_ += bodies_to_sync_.size() + colliders_to_sync_.size();
  for (Rigidbody* rb : bodies_to_sync_)
    if (rb->world_ == this) sync_body(*rb);
  for (Collider* c : colliders_to_sync_)
    if (c->world_ == this && c->object_ && !sync_collider(*c)) rebuild_collider(*c);
}

// A transform walked already in this sync (listed below another listed one) has had
// everything below it looked at: the things found and their order are the same without
// walking it again.
//
// A transform watched only for what lies below it (its own watches are its count less its
// children's) has nothing of the world's on its own object, whose components are then not
// looked at.
void PhysicsWorld::look_below(Transform& t) {
  if (!t.first_visit(walk_)) return;
  int own = t.watched_below();
  for (const Transform* child : t.children()) own -= child->watched_below();
  if (own > 0) look_at_components(t);
  for (Transform* child : t.children())
    if (child->watched_below() > 0) look_below(*child);
}

void PhysicsWorld::look_at_components(Transform& t) {
  for (auto& comp : t.object().components()) {
    Component* x = comp.get();
    Role role = role_of(*x);
    if (role == Role::Collider) {
      auto* c = static_cast<Collider*>(x);
      if (c->world_ != this || c->sync_round_ == sync_round_) continue;
      c->sync_round_ = sync_round_;
      if (c->object_) {
        colliders_to_sync_.push_back(c);
      } else if (Rigidbody* rb = c->body_; rb && rb->sync_round_ != sync_round_) {
        rb->sync_round_ = sync_round_;
        bodies_to_sync_.push_back(rb);
      }
    } else if (role == Role::Body) {
      auto* rb = static_cast<Rigidbody*>(x);
      if (rb->world_ != this || rb->sync_round_ == sync_round_) continue;
      rb->sync_round_ = sync_round_;
      bodies_to_sync_.push_back(rb);
    }
  }
}

bool PhysicsWorld::sync_collider(Collider& c) {
  Transform& t = c.transform();
  Vec3 p = t.position();
  Quat q = t.rotation();
  if (t.lossy_scale() != c.seen_scale_) return false;  // a new shape is needed
  if (p == c.seen_position_ && q == c.seen_rotation_) return true;
  c.seen_position_ = p;
  c.seen_rotation_ = q;
  // The transform's own point when the shape sits at its origin (the same value).
  c.world_center_ = c.center_ == Vec3{} ? p : t.transform_point(c.center_);
  c.world_rotation_ = q;
  // A trigger holds nothing up, and frozen bodies take no part in its events: moving, it
  // wakes only the bodies that sleep unfrozen (their trigger events resume).
  if (!c.body_) wake_bodies_touching(*c.object_, !c.is_trigger());  // where it was
  c.object_->setWorldTransform(to_bt(c.world_center_, q));
  bt_->world.updateSingleAabb(c.object_.get());
  set_box_current(*c.object_, true);
  if (!c.body_) wake_bodies_touching(*c.object_, !c.is_trigger());  // where it is now
  return true;
}

void PhysicsWorld::sync_body(Rigidbody& rb) {
  Transform& t = rb.transform();
  Vec3 p = t.position();
  Quat q = t.rotation();
  Quat inv = q.inverse();
  Vec3 own_scale;
  bool have_own_scale = false;
  for (Collider* c : rb.solids_) {
    Transform& ct = c->transform();
    bool own = &ct == &t;
    if (own && !have_own_scale) {
      own_scale = t.lossy_scale();
      have_own_scale = true;
    }
    if ((own ? own_scale : ct.lossy_scale()) != c->seen_scale_) {
      rebuild_collider(*c);  // new shape; rebuilds the body too
      return sync_body(rb);
    }
    // A collider on the body's own object sits where its centre and scale put it: only
    // colliders on objects below can have moved on the body.
    if (own) continue;
    Vec3 local = inv * (ct.transform_point(c->center_) - p) - rb.com_;
    Quat local_rot = inv * ct.rotation();
    const btTransform& now = rb.compound_->getChildTransform(c->child_index_);
    if (!near(local, from_bt(now.getOrigin())) || !near(local_rot, from_bt(now.getRotation()))) {
      rebuild_body(rb);
      return;
    }
  }
  if (p == rb.seen_position_ && q == rb.seen_rotation_) return;
  if (rb.frozen_) {
    unfreeze(rb);  // a teleport wakes it; making it again puts it where its transform is
    return;
  }
  btTransform pose = to_bt(p + q * rb.com_, q);
  rb.motion_->pose = pose;
  rb.motion_->moved();
  if (rb.kinematic_) {
    // Bullet takes the move from the motion state at the step and turns it into velocity;
    // the pose is set now too so that queries before the step see it.
    rb.body_->setWorldTransform(pose);
  } else {
    rb.body_->setCenterOfMassTransform(pose);
    rb.body_->activate(true);
  }
  bt_->world.updateSingleAabb(rb.body_.get());
  set_box_current(*rb.body_, true);
  if (!rb.kinematic_) resting_stale_ = true;  // Bullet switches off a body whose box is absurd
  rb.seen_position_ = p;
  rb.seen_rotation_ = q;
  // A body with its lone collider's shape as its own (see rebuild_body): the collider sits
  // at the centre of mass, unrotated.
  if (rb.body_->getCollisionShape() != rb.compound_.get()) {
    rb.solids_[0]->world_center_ = from_bt(pose.getOrigin());
    rb.solids_[0]->world_rotation_ = q;
    return;
  }
  for (Collider* c : rb.solids_) {
    btTransform w = pose * rb.compound_->getChildTransform(c->child_index_);
    c->world_center_ = from_bt(w.getOrigin());
    c->world_rotation_ = from_bt(w.getRotation());
  }
}

// Bodies below other bodies go after them, shallowest first, so that a parent's move does
// not carry a child away from the pose just written for it.
void PhysicsWorld::write_back() {
  // Kinematic and frozen bodies have nothing to write.
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody& rb = *bodies_[i];
    if (!rb.nested_ && !rb.kinematic_ && !rb.frozen_) write_back(rb);
  }
  for (size_t i = 0; i < nested_.size(); ++i) {
    Rigidbody& rb = *nested_[i];
    if (!rb.kinematic_ && !rb.frozen_) write_back(rb);
  }
}

void PhysicsWorld::write_back(Rigidbody& rb) {
  if (rb.kinematic_ || rb.frozen_) return;
  btRigidBody& body = *rb.body_;
  // Bullet puts a body to sleep once it has been slow for gDeactivationTime (2 s); one that
  // may sleep sooner is moved on to that point when it has been slow for its own delay.
  if (rb.sleep_delay_ < gDeactivationTime && body.isActive() &&
      body.getDeactivationTime() >= rb.sleep_delay_ && body.getDeactivationTime() <= gDeactivationTime)
    body.setDeactivationTime(gDeactivationTime + clock_step_);
  Transform& t = rb.transform();
  if (!rb.body_->isActive()) {
    // Asleep, its pose is unchanged, unless a body above it was just written back.
    bool carried = rb.nested_ && (t.position() != rb.seen_position_ || t.rotation() != rb.seen_rotation_);
    if (!carried) {
      if (rb.freeze_when_asleep_) freeze(rb);
      return;
    }
  }
  const btTransform& pose = rb.body_->getWorldTransform();
  Quat q = from_bt(pose.getRotation());
  Vec3 p = from_bt(pose.getOrigin()) - q * rb.com_;
  // When nothing else the world mirrors lies below this transform, the write needs no
  // sync afterwards: everything below belongs to this body and is updated here.
  const size_t own = 1 + rb.solids_.size() + rb.triggers_.size();
  if (static_cast<size_t>(t.watched_below()) == own)
    t.set_position_and_rotation_unlisted(p, q);
  else
    t.set_position_and_rotation(p, q);
  rb.seen_position_ = t.position();
  rb.seen_rotation_ = t.rotation();
  const bool plain = rb.body_->getCollisionShape() != rb.compound_.get();  // see sync_body
  for (Collider* c : rb.solids_) {
    if (plain) {  // the collider sits at the centre of mass, unrotated
      c->world_center_ = from_bt(pose.getOrigin());
      c->world_rotation_ = q;
    } else {
      btTransform w = pose * rb.compound_->getChildTransform(c->child_index_);
      c->world_center_ = from_bt(w.getOrigin());
      c->world_rotation_ = from_bt(w.getRotation());
    }
    if (&c->transform() == &t) {
      c->seen_position_ = rb.seen_position_;
      c->seen_rotation_ = rb.seen_rotation_;
    } else {
      c->seen_position_ = c->transform().position();
      c->seen_rotation_ = c->transform().rotation();
    }
  }
  for (size_t i = 0; i < rb.triggers_.size(); ++i) {
    Collider& c = *rb.triggers_[i];
    if (!sync_collider(c)) rebuild_collider(c);  // rescaled meanwhile
  }
  if (!rb.body_->isActive() && rb.freeze_when_asleep_) freeze(rb);
}

void PhysicsWorld::physics_step(float dt) {
  clock_step_ = dt;
  sync();
  for (Rigidbody* rb : bodies_)
    if (!rb->frozen_) rb->pre_step_velocity_ = from_bt(rb->body_->getLinearVelocity());
  bt_->world.stepSimulation(dt, 0, dt);
  resting_stale_ = true;  // bodies may have fallen asleep
  write_back();
  collect_contacts();
  dispatch_contacts();
}

// ---- joints -------------------------------------------------------------------------------

void PhysicsWorld::add_joint(Joint& j) {
  if (j.world_) return;
  j.world_ = this;
  j.slot_ = static_cast<int>(joints_.size());
  joints_.push_back(&j);
  // Registered with both bodies whether or not they are in the world yet: a body that
  // enters it later places its joints.
  j.body_ = j.object().get_component<Rigidbody>();
  j.other_ = j.connectedBody.get();
  if (j.body_ && j.body_ == j.other_) {
    log_warning("joint on \"" + j.object().path() +
                "\" names its own body as the connected one: it does nothing");
    j.other_ = nullptr;
    j.body_ = nullptr;
  }
  if (j.body_) j.body_->joints_.push_back(&j);
  if (j.other_) j.other_->joints_.push_back(&j);
  place_joint(j);
}

void PhysicsWorld::remove_joint(Joint& j) {
  if (j.world_ != this) return;
  unplace_joint(j);
  if (j.body_) std::erase(j.body_->joints_, &j);
  if (j.other_) std::erase(j.other_->joints_, &j);
  Joint* last = joints_.back();
  joints_[static_cast<size_t>(j.slot_)] = last;
  last->slot_ = j.slot_;
  joints_.pop_back();
  j.world_ = nullptr;
  j.slot_ = -1;
  j.body_ = j.other_ = nullptr;
  j.rest_taken_ = false;  // switched on again, it holds the bodies as they are then
}

void PhysicsWorld::rejoin(Joint& j) {
  remove_joint(j);
  add_joint(j);
}

void PhysicsWorld::unplace_joint(Joint& j) {
  if (!j.constraint_) return;
  bt_->world.removeConstraint(j.constraint_.get());
  j.constraint_.reset();
}

void PhysicsWorld::place_joints(Rigidbody& rb) {
  for (size_t i = 0; i < rb.joints_.size(); ++i) place_joint(*rb.joints_[i]);
}

void PhysicsWorld::unplace_joints(Rigidbody& rb) {
  for (Joint* j : rb.joints_) unplace_joint(*j);
}

void PhysicsWorld::place_joint(Joint& j) {
  unplace_joint(j);
  Rigidbody* a = j.body_;
  Rigidbody* b = j.other_;
  if (j.world_ != this || !a || a->world_ != this || (b && b->world_ != this)) return;
  if (!is_dynamic(a) && !is_dynamic(b)) return;
  if (!j.rest_taken_) {
    // The frame in the world now, then in each body's object space, unscaled (as the
    // bodies' centres of mass are).
    const Transform& ta = a->transform();
    Vec3 at = ta.transform_point(j.anchor_);
    Quat frame = ta.rotation() * j.frame_rotation();
    Quat inv_a = ta.rotation().inverse();
    j.rest_position_a_ = inv_a * (at - ta.position());
    j.rest_rotation_a_ = inv_a * frame;
    if (b) {
      const Transform& tb = b->transform();
      Quat inv_b = tb.rotation().inverse();
      j.rest_position_b_ = inv_b * (at - tb.position());
      j.rest_rotation_b_ = inv_b * frame;
    } else {
      j.rest_position_b_ = at;
      j.rest_rotation_b_ = frame;
    }
    j.rest_taken_ = true;
  }
  // Bullet's frames are relative to each body's centre of mass.
  btTransform in_a = to_bt(j.rest_position_a_ - a->com_, j.rest_rotation_a_);
  btTransform in_b = b ? to_bt(j.rest_position_b_ - b->com_, j.rest_rotation_b_)
                       : to_bt(j.rest_position_b_, j.rest_rotation_b_);
  btRigidBody& other = b ? *b->body_ : btTypedConstraint::getFixedBody();
  j.constraint_ = j.make_constraint(*a->body_, other, in_a, in_b);
  if (j.constraint_) bt_->world.addConstraint(j.constraint_.get(), !j.enable_collision_);
}

// ---- queries ------------------------------------------------------------------------------

namespace {

struct RayQuery : btBroadphaseRayCallback {
  Vec3 origin, dir;
  float limit = 0;
  int mask = 0;
  bool triggers = true;
  bool all = false;
  bool found = false;
  RaycastHit best;
  std::vector<RaycastHit>* out = nullptr;

  RayQuery(Vec3 o, Vec3 d, float max_distance) : origin(o), dir(d), limit(max_distance) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // Broadphase bounds of a shape can be exactly its surface; the slack keeps a hit at
    // the very end of the ray from being culled before the exact test.
    m_lambda_max = max_distance + kBoundsSlack;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A moved object's box in the tree is widened by a margin of its own (see Broadphase);
    // the proxy keeps the object's own box, up to date since the sync.
    if (obj->isStaticOrKinematicObject() && !meets_box(proxy->m_aabbMin, proxy->m_aabbMax)) return true;
    if (obj->getUserIndex() == kOwnerCollider) {
      test(*static_cast<Collider*>(obj->getUserPointer()));
    } else if (obj->getUserIndex() == kOwnerBody) {
      for (Collider* c : static_cast<Rigidbody*>(obj->getUserPointer())->colliders()) test(*c);
    }
    return true;
  }

  // Whether the ray, up to where a hit still counts, passes through the box widened by the
  // query slack.
  bool meets_box(const btVector3& lo, const btVector3& hi) const {
    float reach = all || !found ? limit : best.distance;
    float enter = 0, leave = reach + kBoundsSlack;
    for (int i = 0; i < 3; ++i) {
      float o = origin[i], a = lo[i] - kBoundsSlack, b = hi[i] + kBoundsSlack;
      if (dir[i] == 0) {
        if (o < a || o > b) return false;
        continue;
      }
      float inv = 1.0f / dir[i];
      float t0 = (a - o) * inv, t1 = (b - o) * inv;
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return false;
    }
    return true;
  }

  void test(Collider& c) {
    if (!triggers && c.is_trigger()) return;
    if (!(mask & (1 << c.object().layer()))) return;
    Quat inv = c.world_rotation().inverse();
    Vec3 o = inv * (origin - c.world_center());
    Vec3 d = inv * dir;
    Vec3 dims = c.world_dims();
    float reach = all || !found ? limit : best.distance;
    float t = 0;
    Vec3 n;
    bool hit = false;
    switch (c.shape_kind()) {
      case ShapeKind::Box:
        hit = shape_tests::ray_box(o, d, dims, reach, t, n);
        break;
      case ShapeKind::Sphere:
        hit = shape_tests::ray_sphere(o, d, dims.x, reach, t, n);
        break;
      case ShapeKind::Capsule: {
        int axis = static_cast<int>(dims.z);
        hit = shape_tests::ray_capsule(shape_tests::to_capsule_frame(o, axis),
                                       shape_tests::to_capsule_frame(d, axis), dims.x, dims.y, reach, t, n);
        n = shape_tests::from_capsule_frame(n, axis);
        break;
      }
      case ShapeKind::None:
        break;
    }
    if (!hit) return;
    RaycastHit h;
    h.point = origin + dir * t;
    h.normal = c.world_rotation() * n;
    h.distance = t;
    h.collider = &c;
    h.rigidbody = c.attached_rigidbody();
    h.object = &c.object();
    if (all) {
      out->push_back(h);
    } else if (!found || t < best.distance || (t == best.distance && c.serial() < best.collider->serial())) {
      best = h;
      found = true;
    }
  }
};

struct OverlapQuery : btDbvt::ICollide {
  Vec3 centre;
  float radius = 0;
  int mask = 0;
  bool triggers = true;
  std::vector<Collider*>* out = nullptr;

  void Process(const btDbvtNode* leaf) override {
    auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getUserIndex() == kOwnerCollider) {
      test(*static_cast<Collider*>(obj->getUserPointer()));
    } else if (obj->getUserIndex() == kOwnerBody) {
      for (Collider* c : static_cast<Rigidbody*>(obj->getUserPointer())->colliders()) test(*c);
    }
  }

  void test(Collider& c) {
    if (!triggers && c.is_trigger()) return;
    if (!(mask & (1 << c.object().layer()))) return;
    Vec3 p = c.world_rotation().inverse() * (centre - c.world_center());
    Vec3 dims = c.world_dims();
    bool touch = false;
    switch (c.shape_kind()) {
      case ShapeKind::Box:
        touch = shape_tests::sphere_box(p, radius, dims);
        break;
      case ShapeKind::Sphere:
        touch = shape_tests::sphere_sphere(p, radius, dims.x);
        break;
      case ShapeKind::Capsule:
        touch = shape_tests::sphere_capsule(shape_tests::to_capsule_frame(p, static_cast<int>(dims.z)),
                                            radius, dims.x, dims.y);
        break;
      case ShapeKind::None:
        break;
    }
    if (touch) out->push_back(&c);
  }
};

bool by_distance(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider->serial() < b.collider->serial();
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 unit_dir, float max_distance, int mask, bool triggers,
                           RaycastHit* hit) {
  sync();
  float limit = std::min(max_distance, kFarDistance);
  RayQuery q(origin, unit_dir, limit);
  q.mask = mask;
  q.triggers = triggers;
  const btVector3 slack_min(-kBoundsSlack, -kBoundsSlack, -kBoundsSlack), slack_max = -slack_min;
  bt_->broadphase.rayTest(to_bt(origin), to_bt(origin + unit_dir * limit), q, slack_min, slack_max);
  if (q.found && hit) *hit = q.best;
  return q.found;
}

size_t PhysicsWorld::raycast_all(Vec3 origin, Vec3 unit_dir, float max_distance, int mask, bool triggers,
                                 std::vector<RaycastHit>& out) {
  sync();
  out.clear();
  float limit = std::min(max_distance, kFarDistance);
  RayQuery q(origin, unit_dir, limit);
  q.mask = mask;
  q.triggers = triggers;
  q.all = true;
  q.out = &out;
  const btVector3 slack_min(-kBoundsSlack, -kBoundsSlack, -kBoundsSlack), slack_max = -slack_min;
  bt_->broadphase.rayTest(to_bt(origin), to_bt(origin + unit_dir * limit), q, slack_min, slack_max);
  std::sort(out.begin(), out.end(), by_distance);
  return out.size();
}

size_t PhysicsWorld::overlap_sphere(Vec3 centre, float radius, int mask, bool triggers,
                                    std::vector<Collider*>& out) {
  sync();
  out.clear();
  OverlapQuery q;
  q.centre = centre;
  q.radius = radius;
  q.mask = mask;
  q.triggers = triggers;
  q.out = &out;
  btVector3 r(radius + kBoundsSlack, radius + kBoundsSlack, radius + kBoundsSlack);
  btDbvtVolume volume = btDbvtVolume::FromMM(to_bt(centre) - r, to_bt(centre) + r);
  for (btDbvt& tree : bt_->broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, volume, bt_->stack, q);
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
  return out.size();
}

// ---- contacts -----------------------------------------------------------------------------

namespace {

Collider* collider_of(const btCollisionObject* o, int child) {
  if (o->getUserIndex() == kOwnerCollider) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() != kOwnerBody) return nullptr;
  auto& solids = static_cast<Rigidbody*>(o->getUserPointer())->colliders();
  if (child >= 0 && child < static_cast<int>(solids.size())) return solids[static_cast<size_t>(child)];
  return solids.size() == 1 ? solids[0] : nullptr;
}

}  // namespace

void PhysicsWorld::collect_contacts() {
  points_.clear();
  btCollisionDispatcher& disp = bt_->dispatcher;
  int manifolds = disp.getNumManifolds();
  // The points of one manifold mostly join the same two colliders: the answer for the last
  // two is kept.
  const Collider *last0 = nullptr, *last1 = nullptr;
  bool last_allowed = false;
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = disp.getManifoldByIndexInternal(i);
    int n = m->getNumContacts();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > kContactOffset) continue;
      Collider* c0 = collider_of(m->getBody0(), pt.m_index0);
      Collider* c1 = collider_of(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (c0 != last0 || c1 != last1) {
        last0 = c0;
        last1 = c1;
        last_allowed = pair_allowed(c0, c0->attached_rigidbody(), c1, c1->attached_rigidbody());
      }
      if (!last_allowed) continue;
      Point p;
      ContactPoint& cp = p.contact;
      cp.separation = pt.getDistance();
      if (c0->serial_ < c1->serial_) {
        cp.this_collider = c0;
        cp.other_collider = c1;
        cp.point = from_bt(pt.m_positionWorldOnB);
        cp.normal = from_bt(pt.m_normalWorldOnB);
      } else {
        cp.this_collider = c1;
        cp.other_collider = c0;
        cp.point = from_bt(pt.m_positionWorldOnA);
        cp.normal = -from_bt(pt.m_normalWorldOnB);
      }
      p.sa = cp.this_collider->serial_;
      p.sb = cp.other_collider->serial_;
      p.order = points_.size();
      points_.push_back(p);
    }
  }
  // Sorted as a stable sort would, without the buffer one takes.
  std::sort(points_.begin(), points_.end(), [](const Point& x, const Point& y) {
    if (x.sa != y.sa) return x.sa < y.sa;
    return x.sb != y.sb ? x.sb < y.sb : x.order < y.order;
  });
  // One entry per pair, its points gathered in that order. The entries left from two
  // steps ago are filled again, so that their point lists keep their storage.
  size_t w = 0;
  for (size_t r = 0; r < points_.size(); ++r) {
    const Point& pt = points_[r];
    if (w > 0 && current_[w - 1].sa == pt.sa && current_[w - 1].sb == pt.sb) {
      current_[w - 1].contacts.push_back(pt.contact);
      continue;
    }
    if (w == current_.size()) current_.emplace_back();
    Pair& p = current_[w++];
    p.sa = pt.sa;
    p.sb = pt.sb;
    p.a = pt.contact.this_collider;
    p.b = pt.contact.other_collider;
    p.trigger = p.a->trigger_ || p.b->trigger_;
    p.contacts.clear();
    p.contacts.push_back(pt.contact);
  }
  current_.resize(w);
}

void PhysicsWorld::forget_pairs(const Collider& c) {
  std::erase_if(pairs_, [&](const Pair& p) { return p.a == &c || p.b == &c; });
  for (size_t i = event_cursor_; i < event_count_; ++i) {
    if (events_[i].a == &c) events_[i].a = nullptr;
    if (events_[i].b == &c) events_[i].b = nullptr;
  }
}

namespace {

bool hears_contacts(const Object& o) {
  for (const auto& c : o.components())
    if (c->hears_contacts()) return true;
  return false;
}

// The objects that hear about contacts of `self`: its own object and its body's object.
// Either is left out (null) when none of its components has a contact hook.
std::array<Object*, 2> contact_targets(Collider& self) {
  std::array<Object*, 2> targets{&self.object(), nullptr};
  if (Rigidbody* rb = self.attached_rigidbody(); rb && &rb->object() != &self.object())
    targets[1] = &rb->object();
  for (Object*& o : targets)
    if (o && !hears_contacts(*o)) o = nullptr;
  return targets;
}

// Calls one contact hook on every active, enabled component of the target objects.
template <class F>
void notify(const std::array<Object*, 2>& targets, F&& hook, const char* what,
            std::vector<Component*>& comps) {
  for (Object* o : targets) {
    if (!o) continue;
    comps.clear();
    for (auto& c : o->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->is_active_and_enabled()) continue;
      try {
        hook(*c);
      } catch (const std::exception& e) {
        log_error(std::string(what) + " of " + c->type_name() + " on \"" + o->path() +
                  "\" failed: " + e.what());
      }
    }
  }
}

Vec3 body_velocity(const Collider& c) {
  const Rigidbody* rb = c.attached_rigidbody();
  return rb ? rb->velocity_before_step() : Vec3{};
}

}  // namespace

void PhysicsWorld::dispatch_contacts() {
  // Entries of events_ past event_count_ are spare ones kept for their storage.
  event_count_ = 0;
  event_cursor_ = 0;
  size_t i = 0, j = 0;
  auto key_less = [](const Pair& x, const Pair& y) { return x.sa != y.sa ? x.sa < y.sa : x.sb < y.sb; };
  // A pair of this step hands its points over to its event (the lists trade storage): the
  // pairs kept for the next step are only compared by their colliders.
  auto add = [&](Event::Kind k, Pair& p, bool with_contacts) {
    if (event_count_ == events_.size()) events_.emplace_back();
    Event& e = events_[event_count_++];
    e.kind = k;
    e.trigger = p.trigger;
    e.a = p.a;
    e.b = p.b;
    if (with_contacts)
      e.contacts.swap(p.contacts);
    else
      e.contacts.clear();
  };
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && key_less(pairs_[i], current_[j]))) {
      add(Event::Exit, pairs_[i++], false);
    } else if (i == pairs_.size() || key_less(current_[j], pairs_[i])) {
      add(Event::Enter, current_[j++], true);
    } else {
      if (pairs_[i].trigger != current_[j].trigger) {  // the trigger flag changed meanwhile
        add(Event::Exit, pairs_[i], false);
        add(Event::Enter, current_[j], true);
      } else {
        add(Event::Stay, current_[j], true);
      }
      ++i;
      ++j;
    }
  }
  pairs_.swap(current_);

  std::vector<Component*>& comps = hook_targets_;
  for (; event_cursor_ < event_count_; ++event_cursor_) {
    Event& e = events_[event_cursor_];
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a : e.b;
      Collider* other = side == 0 ? e.b : e.a;
      if (!e.a || !e.b) break;  // one left the world during an earlier hook
      const std::array<Object*, 2> targets = contact_targets(*self);
      if (!targets[0] && !targets[1]) continue;
      if (e.trigger) {
        notify(
            targets,
            [&](Component& c) {
              if (e.kind == Event::Enter)
                c.on_trigger_enter(*other);
              else if (e.kind == Event::Stay)
                c.on_trigger_stay(*other);
              else
                c.on_trigger_exit(*other);
            },
            "trigger hook", comps);
        continue;
      }
      Collision& col = collision_;
      col.collider = other;
      col.rigidbody = other->attached_rigidbody();
      col.object = &other->object();
      col.relative_velocity = body_velocity(*other) - body_velocity(*self);
      col.contacts.clear();
      if (side == 0) {
        col.contacts.assign(e.contacts.begin(), e.contacts.end());
      } else {
        for (const ContactPoint& cp : e.contacts) {
          ContactPoint f;
          f.point = cp.point + cp.normal * cp.separation;  // the same point on a's surface
          f.normal = -cp.normal;
          f.separation = cp.separation;
          f.this_collider = self;
          f.other_collider = other;
          col.contacts.push_back(f);
        }
      }
      notify(
          targets,
          [&](Component& c) {
            if (e.kind == Event::Enter)
              c.on_collision_enter(col);
            else if (e.kind == Event::Stay)
              c.on_collision_stay(col);
            else
              c.on_collision_exit(col);
          },
          "collision hook", comps);
    }
  }
  event_count_ = 0;
  event_cursor_ = 0;
}

KX_SYSTEM(PhysicsWorld);

}  // namespace kx
