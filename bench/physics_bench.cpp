// Physics queries and stepping.
//
// Ray casts and sphere overlaps against 1,000 and 10,000 static colliders (boxes, spheres
// and capsules on a jittered grid), each through the engine's queries and through Bullet's
// own btCollisionWorld::rayTest / contactTest on the same world in the same run, with the
// same rays. After the runs the program prints the engine-to-Bullet time ratio of each
// pair; the engine's query path must stay within 1.3 of Bullet's. "allocs" counts heap
// allocations per query on the engine path (it must be 0). Last, one physics step with
// 200 dynamic bodies falling onto a floor and into each other, through the engine and
// through Bullet's stepSimulation alone.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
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
  float extent = 0;
};

Scene& scene_with(int n) {
  static Scene s;
  if (s.colliders == n) return s;
  s.engine.reset();
  s.engine = std::make_unique<Engine>();
  s.engine->log().set_level(LogLevel::Off);
  s.colliders = n;
  s.rays.clear();
  s.centres.clear();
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
  }
  for (int i = 0; i < 1024; ++i) {
    Vec3 o{rnd() * s.extent, rnd() * s.extent, rnd() * s.extent};
    Vec3 d = Vec3{rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f}.normalized();
    if (d == Vec3{}) d = Vec3::forward();
    s.rays.push_back({o, d});
  }
  system<PhysicsWorld>()->sync();
  return s;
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

void build_200_bodies() {
  static bool built = false;
  if (!built) {
    built = true;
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
}

void BM_Step200Bodies(benchmark::State& state) {
  scene_with(-200);  // a world of its own
  build_200_bodies();
  PhysicsWorld& w = *system<PhysicsWorld>();
  for (auto _ : state) w.physics_step(0.02f);
  state.counters["bodies"] = static_cast<double>(w.body_count());
}

// Bullet's own step of the same world, without the engine's sync, write-back and
// contact events (run after the engine's: it leaves the transforms behind).
void BM_Step200BodiesBulletOnly(benchmark::State& state) {
  scene_with(-200);
  build_200_bodies();
  btDiscreteDynamicsWorld& w = system<PhysicsWorld>()->bullet();
  for (auto _ : state) w.stepSimulation(0.02f, 0, 0.02f);
}

BENCHMARK(BM_EngineRaycast)->Arg(1000);
BENCHMARK(BM_BulletRayTest)->Arg(1000);
BENCHMARK(BM_EngineOverlapSphere)->Arg(1000);
BENCHMARK(BM_BulletContactTest)->Arg(1000);
BENCHMARK(BM_EngineRaycast)->Arg(10000);
BENCHMARK(BM_BulletRayTest)->Arg(10000);
BENCHMARK(BM_EngineOverlapSphere)->Arg(10000);
BENCHMARK(BM_BulletContactTest)->Arg(10000);
BENCHMARK(BM_Step200Bodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step200BodiesBulletOnly)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
        ns[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool ok = true;
  auto ratio = [&](const char* what, const std::string& engine, const std::string& bullet) {
    auto e = reporter.ns.find(engine), b = reporter.ns.find(bullet);
    if (e == reporter.ns.end() || b == reporter.ns.end()) return;
    double r = e->second / b->second;
    std::printf("overhead ratio %-28s engine / Bullet = %.2f %s\n", what, r,
                r <= 1.3 ? "(ok, <= 1.3)" : "(OVER 1.3)");
    ok = ok && r <= 1.3;
  };
  for (const char* n : {"1000", "10000"}) {
    ratio((std::string("raycast, ") + n + " colliders").c_str(), std::string("BM_EngineRaycast/") + n,
          std::string("BM_BulletRayTest/") + n);
    ratio((std::string("overlap_sphere, ") + n + " colliders").c_str(),
          std::string("BM_EngineOverlapSphere/") + n, std::string("BM_BulletContactTest/") + n);
  }
  benchmark::Shutdown();
  return ok ? 0 : 1;
}
