// Physics queries and stepping.
//
// Ray casts and sphere overlaps against 1,000 and 10,000 static colliders (boxes, spheres
// and capsules on a jittered grid), each through the engine's queries and through Bullet's
// own btCollisionWorld::rayTest / contactTest on the same world in the same run, with the
// same rays; then the same ray casts with one collider moved before each query (the
// engine's transform set, against Bullet's object moved and its bounds updated). After
// the runs the program prints the engine-to-Bullet time ratio of each pair, the median
// of the repetitions; the engine's query path must stay within 1.3 of Bullet's. "allocs"
// counts heap allocations per query on the engine path (it must be 0). Last, the first
// 3 s of 200 dynamic bodies falling onto a floor and into each other, made afresh for
// every timed run, through the engine's steps and through Bullet's stepSimulation alone;
// and 3 s of 30 figures of kinematic bones walking about, with and without the step's
// shortcuts for kinematic bodies (their time ratio is printed too, without a target).
// Last, ragdolls of capsules, boxes and a sphere in compound shapes falling onto a floor
// box and cover boxes in a plain Bullet world until every bone sleeps, with Bullet's own
// dispatcher (its convex path for sphere-box and capsule-box pairs) and with the world's
// (contact_algorithms.h): the game seconds until all sleep and the time of a step.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/physics/contact_algorithms.h"
#include "engine/physics/physics.h"

namespace {

size_t g_allocations = 0;

}  // namespace

// Every heap allocation of the program is counted; the engine's query path must make none.
// (GCC sees malloc behind operator new once both are inlined and warns about the pairing,
// which is exactly what a replacement does.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace kx;

struct Ray {
  Vec3 origin, dir;
};

// One engine at a time: the world of the size the running benchmark asks for.
struct Scene {
  std::unique_ptr<Engine> engine;
  int colliders = 0;
  std::vector<Ray> rays;
  std::vector<Vec3> centres;
  std::vector<Object*> objects;
  std::vector<btCollisionObject*> bullet_objects;  // the same colliders in Bullet's world
  float extent = 0;
};

// The world of n static colliders, made again only when n changes (or `fresh` asks).
Scene& scene_with(int n, bool fresh = false) {
  static Scene s;
  if (s.colliders == n && !fresh) return s;
  s.engine.reset();
  s.engine = std::make_unique<Engine>();
  s.engine->log().set_level(LogLevel::Off);
  s.colliders = n;
  s.rays.clear();
  s.centres.clear();
  s.objects.clear();
  s.bullet_objects.clear();
  // Density stays the same at every size: one collider per 4 x 4 x 4 cell.
  int side = 1;
  while (side * side * side < n) ++side;
  s.extent = side * 4.0f;
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < n; ++i) {
    int x = i % side, y = (i / side) % side, z = i / (side * side);
    Vec3 p{x * 4.0f + rnd() * 2, y * 4.0f + rnd() * 2, z * 4.0f + rnd() * 2};
    Object* o = Object::create("C" + std::to_string(i));
    o->transform().set_position(p);
    o->transform().set_euler_angles({rnd() * 90, rnd() * 360, 0});
    switch (i % 3) {
      case 0:
        o->add_component<BoxCollider>()->set_size({1 + rnd(), 1 + rnd(), 1 + rnd()});
        break;
      case 1:
        o->add_component<SphereCollider>()->set_radius(0.5f + rnd() * 0.5f);
        break;
      default: {
        auto* c = o->add_component<CapsuleCollider>();
        c->set_radius(0.4f);
        c->set_height(2);
        c->set_direction(i % 2);
      }
    }
    s.centres.push_back(p);
    s.objects.push_back(o);
  }
  for (int i = 0; i < 1024; ++i) {
    Vec3 o{rnd() * s.extent, rnd() * s.extent, rnd() * s.extent};
    Vec3 d = Vec3{rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f}.normalized();
    if (d == Vec3{}) d = Vec3::forward();
    s.rays.push_back({o, d});
  }
  system<PhysicsWorld>()->sync();
  auto& all = system<PhysicsWorld>()->bullet().getCollisionObjectArray();
  s.bullet_objects.resize(s.objects.size());
  for (int i = 0; i < all.size(); ++i) {
    auto* c = static_cast<Collider*>(all[i]->getUserPointer());
    for (size_t k = 0; k < s.objects.size(); ++k)
      if (s.objects[k]->get_component<Collider>() == c) s.bullet_objects[k] = all[i];
  }
  return s;
}

// The collider moved before query i: one of them, in turn, shifted back and forth by a
// few centimetres, so the world stays the same on average.
Vec3 moved_position(const Scene& s, size_t i, size_t& which) {
  which = (i * 7919) % s.objects.size();
  return s.centres[which] + Vec3{0.05f, 0, 0} * static_cast<float>(i & 1);
}

constexpr float kRayLength = 40;
constexpr float kOverlapRadius = 2.5f;

void BM_EngineRaycast(benchmark::State& state) {
  Scene& s = scene_with(static_cast<int>(state.range(0)));
  size_t i = 0, hits = 0;
  RaycastHit hit;
  size_t before = g_allocations;
  for (auto _ : state) {
    const Ray& r = s.rays[i++ & 1023];
    hits += physics::raycast(r.origin, r.dir, hit, kRayLength, kAllLayers);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["allocs"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}

void BM_BulletRayTest(benchmark::State& state) {
  Scene& s = scene_with(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& w = system<PhysicsWorld>()->bullet();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = s.rays[i++ & 1023];
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    btVector3 to = from + btVector3(r.dir.x, r.dir.y, r.dir.z) * kRayLength;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    w.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_EngineOverlapSphere(benchmark::State& state) {
  Scene& s = scene_with(static_cast<int>(state.range(0)));
  std::vector<Collider*> found;
  found.reserve(64);
  size_t i = 0, total = 0;
  size_t before = g_allocations;
  for (auto _ : state) {
    total += physics::overlap_sphere(s.rays[i++ & 1023].origin, kOverlapRadius, found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  state.counters["allocs"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}

void BM_EngineRaycastMoving(benchmark::State& state) {
  Scene& s = scene_with(static_cast<int>(state.range(0)));
  size_t i = 0, hits = 0, which = 0;
  RaycastHit hit;
  size_t before = g_allocations;
  for (auto _ : state) {
    Vec3 p = moved_position(s, i, which);
    s.objects[which]->transform().set_position(p);
    const Ray& r = s.rays[i++ & 1023];
    hits += physics::raycast(r.origin, r.dir, hit, kRayLength, kAllLayers);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["allocs"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}

// Bullet's own way to move a static object and cast: set its pose, refit its bounds.
void BM_BulletRayTestMoving(benchmark::State& state) {
  Scene& s = scene_with(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& w = system<PhysicsWorld>()->bullet();
  size_t i = 0, hits = 0, which = 0;
  for (auto _ : state) {
    Vec3 p = moved_position(s, i, which);
    btCollisionObject* o = s.bullet_objects[which];
    o->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
    w.updateSingleAabb(o);
    const Ray& r = s.rays[i++ & 1023];
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    btVector3 to = from + btVector3(r.dir.x, r.dir.y, r.dir.z) * kRayLength;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    w.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

struct CollectAll : btCollisionWorld::ContactResultCallback {
  std::vector<const btCollisionObject*>* out = nullptr;
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper* other, int, int) override {
    if (out->empty() || out->back() != other->getCollisionObject())
      out->push_back(other->getCollisionObject());
    return 0;
  }
};

void BM_BulletContactTest(benchmark::State& state) {
  Scene& s = scene_with(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& w = system<PhysicsWorld>()->bullet();
  btSphereShape shape(kOverlapRadius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  std::vector<const btCollisionObject*> found;
  found.reserve(64);
  CollectAll cb;
  cb.out = &found;
  size_t i = 0, total = 0;
  for (auto _ : state) {
    Vec3 c = s.rays[i++ & 1023].origin;
    probe.getWorldTransform().setOrigin(btVector3(c.x, c.y, c.z));
    found.clear();
    w.contactTest(&probe, cb);
    total += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

// 200 bodies dropped onto a floor in a fresh world of their own.
void build_200_bodies() {
  scene_with(0, true);
  Object* floor = Object::create("Floor");
  floor->transform().set_position({0, -0.5f, 0});
  floor->add_component<BoxCollider>()->set_size({60, 1, 60});
  for (int i = 0; i < 200; ++i) {
    Object* o = Object::create("Body" + std::to_string(i));
    o->transform().set_position(
        {(i % 10) * 1.5f - 7, 1 + (i / 100) * 1.5f + (i % 7) * 0.3f, ((i / 10) % 10) * 1.5f - 7});
    if (i % 2)
      o->add_component<SphereCollider>()->set_radius(0.5f);
    else
      o->add_component<BoxCollider>()->set_size({0.9f, 0.9f, 0.9f});
    o->add_component<Rigidbody>();
  }
}

// The first 3 s of the pile-up (150 steps of 0.02 s), the world made afresh, untimed, for
// each: the bodies fall, hit the floor and each other and settle, the costly part.
constexpr int kPileSteps = 150;

int awake_bodies() {
  int n = 0;
  auto& all = system<PhysicsWorld>()->bullet().getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) n += all[i]->isActive() && !all[i]->isStaticOrKinematicObject();
  return n;
}

void BM_Step200Bodies(benchmark::State& state) {
  int awake = 0;
  for (auto _ : state) {
    state.PauseTiming();
    build_200_bodies();
    PhysicsWorld& w = *system<PhysicsWorld>();
    w.sync();
    state.ResumeTiming();
    for (int i = 0; i < kPileSteps; ++i) w.physics_step(0.02f);
    state.PauseTiming();
    awake = awake_bodies();
    state.ResumeTiming();
  }
  state.counters["steps"] = kPileSteps;
  state.counters["awake_at_end"] = awake;
}

// Bullet's own steps of the same pile-up, without the engine's sync, write-back and
// contact events.
void BM_Step200BodiesBulletOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    build_200_bodies();
    system<PhysicsWorld>()->sync();
    system<PhysicsWorld>()->set_step_shortcuts(false);  // Bullet's step as Bullet has it
    btDiscreteDynamicsWorld& w = system<PhysicsWorld>()->bullet();
    state.ResumeTiming();
    for (int i = 0; i < kPileSteps; ++i) w.stepSimulation(0.02f, 0, 0.02f);
  }
  state.counters["steps"] = kPileSteps;
}

// 30 figures of 7 kinematic bones each (capsules under a root, as a living soldier's bones
// follow its animation) walking about in spells, a third of them at a time, over a floor
// with 20 dynamic boxes: the steps with the world's shortcuts for kinematic bodies (see
// PhysicsWorld::set_step_shortcuts) and without, in a fresh world for each timed run.
constexpr int kFigureSteps = 150;
std::vector<Transform*> g_figures;

void build_figures() {
  g_figures.clear();
  scene_with(0, true);
  Object* floor = Object::create("Floor");
  floor->transform().set_position({0, -0.5f, 0});
  floor->add_component<BoxCollider>()->set_size({80, 1, 80});
  for (int f = 0; f < 30; ++f) {
    Object* root = Object::create("Figure" + std::to_string(f));
    root->transform().set_position({(f % 6) * 6.0f - 15, 0, (f / 6) * 6.0f - 15});
    g_figures.push_back(&root->transform());
    for (int b = 0; b < 7; ++b) {
      Object* bone = Object::create("Bone" + std::to_string(b), &root->transform());
      bone->transform().set_local_position({0.3f * static_cast<float>(b % 3) - 0.3f, 0.3f + 0.25f * b, 0});
      auto* c = bone->add_component<CapsuleCollider>();
      c->set_radius(0.1f);
      c->set_height(0.4f);
      bone->add_component<Rigidbody>()->set_kinematic(true);
    }
  }
  for (int i = 0; i < 20; ++i) {
    Object* o = Object::create("Crate" + std::to_string(i));
    o->transform().set_position({(i % 5) * 6.0f - 12, 0.5f + (i % 3) * 0.2f, (i / 5) * 6.0f - 12});
    o->add_component<BoxCollider>()->set_size({0.8f, 0.8f, 0.8f});
    o->add_component<Rigidbody>();
  }
}

void move_figures(int step) {
  for (int f = 0; f < 30; ++f) {
    if ((f + step / 25) % 3) continue;  // a third walk, each for 25 steps in turn
    Transform& root = *g_figures[static_cast<size_t>(f)];
    root.set_position(root.position() + Vec3{0.01f, 0, 0});
    for (int b = 0; b < root.child_count(); ++b)
      root.child(b).set_local_euler_angles({0, 0, 10.0f * static_cast<float>((step + b) % 7)});
  }
}

void BM_StepFigures(benchmark::State& state) {
  bool shortcuts = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    build_figures();
    PhysicsWorld& w = *system<PhysicsWorld>();
    w.set_step_shortcuts(shortcuts);
    w.sync();
    state.ResumeTiming();
    for (int i = 0; i < kFigureSteps; ++i) {
      move_figures(i);
      w.physics_step(0.02f);
    }
  }
  state.counters["steps"] = kFigureSteps;
}

// Ragdolls standing, pushed over, falling onto the floor and across cover boxes: bones of
// capsules (arms, legs), boxes (hips, chest) and a sphere (head), each in a compound shape
// as the world's bodies are, joined by cone-twist joints.
struct RagdollDrop {
  static constexpr int kFigures = 12;
  btDefaultCollisionConfiguration config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  explicit RagdollDrop(bool ours) {
    dispatcher = ours ? std::make_unique<kx::ContactDispatcher>(&config)
                      : std::make_unique<btCollisionDispatcher>(&config);
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
    add_box(0, {0, -0.5f, 0}, {30, 0.5f, 30});
    for (int i = 0; i < 4; ++i) add_box(0, {i * 3.0f - 4.5f, 0.4f, 1.2f}, {0.6f, 0.4f, 0.3f});
    for (int f = 0; f < kFigures; ++f) figure({(f % 4) * 3.0f - 4.5f, 0, (f / 4) * 2.5f - 1.5f}, f);
  }
  ~RagdollDrop() {
    for (auto& j : joints) world->removeConstraint(j.get());
    for (auto& b : bodies) world->removeRigidBody(b.get());
  }
  btRigidBody* add(float mass, btConvexShape* child, btVector3 at) {
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform::getIdentity(), child);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) compound->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, compound.get(), inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    body->setFriction(0.8f);
    body->setDamping(0.05f, 0.3f);
    world->addRigidBody(body.get());
    shapes.push_back(std::move(compound));
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }
  btRigidBody* add_box(float mass, btVector3 at, btVector3 half) {
    auto* box = new btBoxShape(half);
    box->setMargin(std::min(0.04f, half[half.minAxis()]));
    shapes.emplace_back(box);
    return add(mass, box, at);
  }
  btRigidBody* add_capsule(float mass, btVector3 at, float radius, float length) {
    auto* c = new btCapsuleShape(radius, length);
    shapes.emplace_back(c);
    return add(mass, c, at);
  }
  // A cone-twist joint at `at` whose twist axis runs along the bones (y), limited as a
  // soldier's joints are.
  void join(btRigidBody* a, btRigidBody* b, btVector3 at) {
    const btQuaternion along_y(btVector3(0, 0, 1), SIMD_HALF_PI);
    btTransform in_a(along_y, a->getWorldTransform().invXform(at));
    btTransform in_b(along_y, b->getWorldTransform().invXform(at));
    auto j = std::make_unique<btConeTwistConstraint>(*a, *b, in_a, in_b);
    j->setLimit(0.7f, 0.7f, 0.4f);
    world->addConstraint(j.get(), true);
    joints.push_back(std::move(j));
  }
  void figure(btVector3 o, int n) {
    btRigidBody* hips = add_box(10, o + btVector3(0, 1.0f, 0), {0.15f, 0.1f, 0.1f});
    btRigidBody* chest = add_box(12, o + btVector3(0, 1.35f, 0), {0.18f, 0.2f, 0.1f});
    auto* head_shape = new btSphereShape(0.11f);
    shapes.emplace_back(head_shape);
    btRigidBody* head = add(4, head_shape, o + btVector3(0, 1.7f, 0));
    join(hips, chest, o + btVector3(0, 1.12f, 0));
    join(chest, head, o + btVector3(0, 1.57f, 0));
    for (float side : {-1.0f, 1.0f}) {
      btRigidBody* thigh = add_capsule(6, o + btVector3(side * 0.1f, 0.7f, 0), 0.07f, 0.3f);
      btRigidBody* shin = add_capsule(4, o + btVector3(side * 0.1f, 0.25f, 0), 0.06f, 0.3f);
      btRigidBody* arm = add_capsule(3, o + btVector3(side * 0.28f, 1.35f, 0), 0.05f, 0.22f);
      btRigidBody* forearm = add_capsule(2, o + btVector3(side * 0.28f, 1.0f, 0), 0.045f, 0.22f);
      join(hips, thigh, o + btVector3(side * 0.1f, 0.92f, 0));
      join(thigh, shin, o + btVector3(side * 0.1f, 0.47f, 0));
      join(chest, arm, o + btVector3(side * 0.28f, 1.53f, 0));
      join(arm, forearm, o + btVector3(side * 0.28f, 1.17f, 0));
    }
    // Shot: the chest pushed over, each figure its own way.
    chest->setLinearVelocity(btVector3(std::sin(n * 1.7f) * 2.5f, 0, std::cos(n * 1.7f) * 2.5f));
  }
  static constexpr int kBones = 11;  // of each figure, made in a row after the 5 boxes
  bool figure_asleep(int f) const {
    for (int b = 0; b < kBones; ++b)
      if (bodies[static_cast<size_t>(5 + f * kBones + b)]->getActivationState() != ISLAND_SLEEPING)
        return false;
    return true;
  }
};

constexpr int kSettleLimit = 1500;  // 30 s

// Each figure's time from the push until all its bones sleep (figures still awake at the
// limit count with the limit).
void BM_RagdollsSettle(benchmark::State& state) {
  bool ours = state.range(0) != 0;
  int steps = 0, settled = 0;
  double total = 0, last = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto drop = std::make_unique<RagdollDrop>(ours);
    std::vector<int> asleep_at(RagdollDrop::kFigures, kSettleLimit);
    state.ResumeTiming();
    int left = RagdollDrop::kFigures;
    for (steps = 1; steps <= kSettleLimit && left > 0; ++steps) {
      drop->world->stepSimulation(0.02f, 0, 0.02f);
      for (int f = 0; f < RagdollDrop::kFigures; ++f)
        if (asleep_at[static_cast<size_t>(f)] == kSettleLimit && drop->figure_asleep(f)) {
          asleep_at[static_cast<size_t>(f)] = steps;
          --left;
        }
    }
    state.PauseTiming();
    settled = RagdollDrop::kFigures - left;
    total = 0;
    last = 0;
    for (int a : asleep_at) {
      total += a * 0.02;
      last = std::max(last, a * 0.02);
    }
    drop.reset();
    state.ResumeTiming();
  }
  state.counters["settled"] = settled;
  state.counters["mean_settle_s"] = total / RagdollDrop::kFigures;
  state.counters["last_settle_s"] = last;
  state.counters["steps"] = steps - 1;
}

// The same figures all running (0.1 m a step, as a soldier runs at 5 m/s) with their bones
// swinging, with kinematic broadphase margins of 0.05 m (Bullet's own margin for every
// object) and 0.2 m (the world's default; see PhysicsWorld::set_moved_margin).
void BM_StepRunningFigures(benchmark::State& state) {
  float margin = static_cast<float>(state.range(0)) / 100;
  for (auto _ : state) {
    state.PauseTiming();
    build_figures();
    PhysicsWorld& w = *system<PhysicsWorld>();
    w.set_moved_margin(margin);
    w.sync();
    state.ResumeTiming();
    for (int i = 0; i < kFigureSteps; ++i) {
      for (Transform* root : g_figures) {
        float dir = (i / 50) % 2 ? -1.0f : 1.0f;
        root->set_position(root->position() + Vec3{0.1f * dir, 0, 0});
        for (int b = 0; b < root->child_count(); ++b)
          root->child(b).set_local_euler_angles({0, 0, 25.0f * std::sin(0.3f * static_cast<float>(i + b))});
      }
      w.physics_step(0.02f);
    }
    state.counters["refits"] = static_cast<double>(w.moved_box_refits());
  }
  state.counters["steps"] = kFigureSteps;
}

// Engine and Bullet alternate, so that a change in the machine's load falls on both.
constexpr int kRepetitions = 5;
BENCHMARK(BM_EngineRaycast)->Arg(1000)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletRayTest)->Arg(1000)->Repetitions(kRepetitions);
BENCHMARK(BM_EngineOverlapSphere)->Arg(1000)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletContactTest)->Arg(1000)->Repetitions(kRepetitions);
BENCHMARK(BM_EngineRaycastMoving)->Arg(1000)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletRayTestMoving)->Arg(1000)->Repetitions(kRepetitions);
BENCHMARK(BM_EngineRaycast)->Arg(10000)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletRayTest)->Arg(10000)->Repetitions(kRepetitions);
BENCHMARK(BM_EngineOverlapSphere)->Arg(10000)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletContactTest)->Arg(10000)->Repetitions(kRepetitions);
BENCHMARK(BM_EngineRaycastMoving)->Arg(10000)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletRayTestMoving)->Arg(10000)->Repetitions(kRepetitions);
BENCHMARK(BM_Step200Bodies)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Step200BodiesBulletOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_StepFigures)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_StepFigures)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_RagdollsSettle)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_RagdollsSettle)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_StepRunningFigures)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_StepRunningFigures)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// Keeps the CPU time per iteration of every repetition of each benchmark, so that the
// ratios printed at the end are of medians.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  // By function and arguments ("BM_EngineRaycast/1000"), without the repetition count.
  std::map<std::string, std::vector<double>> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration)
        ns[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)].push_back(
            r.GetAdjustedCPUTime());
    ConsoleReporter::ReportRuns(runs);
  }
  double median(const std::string& name) const {
    auto it = ns.find(name);
    if (it == ns.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool ok = true;
  auto ratio = [&](const std::string& what, const std::string& engine, const std::string& bullet,
                   bool target) {
    double e = reporter.median(engine), b = reporter.median(bullet);
    if (e < 0 || b < 0) return;
    double r = e / b;
    std::printf("overhead ratio %-40s engine / Bullet = %.2f %s\n", what.c_str(), r,
                !target    ? ""
                : r <= 1.3 ? "(ok, <= 1.3)"
                           : "(OVER 1.3)");
    if (target) ok = ok && r <= 1.3;
  };
  for (std::string n : {"1000", "10000"}) {
    ratio("raycast, " + n + " colliders", "BM_EngineRaycast/" + n, "BM_BulletRayTest/" + n, true);
    ratio("overlap_sphere, " + n + " colliders", "BM_EngineOverlapSphere/" + n, "BM_BulletContactTest/" + n,
          true);
    ratio("raycast, " + n + " colliders, one moved each", "BM_EngineRaycastMoving/" + n,
          "BM_BulletRayTestMoving/" + n, true);
  }
  ratio("200-body pile-up, 3 s (no target)", "BM_Step200Bodies", "BM_Step200BodiesBulletOnly", false);
  double with = reporter.median("BM_StepFigures/1"), without = reporter.median("BM_StepFigures/0");
  if (with > 0 && without > 0)
    std::printf("step ratio %-44s with / without = %.2f\n", "30 walking figures, shortcuts", with / without);
  double ours = reporter.median("BM_RagdollsSettle/1"), bullets = reporter.median("BM_RagdollsSettle/0");
  if (ours > 0 && bullets > 0)
    std::printf("time ratio %-44s world's / Bullet's = %.2f\n", "12 ragdolls until all sleep or 30 s",
                ours / bullets);
  double wide = reporter.median("BM_StepRunningFigures/20"),
         narrow = reporter.median("BM_StepRunningFigures/5");
  if (wide > 0 && narrow > 0)
    std::printf("step ratio %-44s 0.2 m / 0.05 m = %.2f\n", "30 running figures, kinematic margin",
                wide / narrow);
  benchmark::Shutdown();
  return ok ? 0 : 1;
}
