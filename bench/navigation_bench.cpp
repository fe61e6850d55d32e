// Navigation: building a 200 x 200 level with obstacles (afresh, from the disk cache, from
// memory), path queries across it, and 100 agents moving together through engine frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_walkable.h"
#include "engine/navigation/navigation_system.h"

namespace {

using namespace kx;

// A fixed pseudo-random sequence, so every run measures the same level.
struct Lcg {
  uint64_t s = 12345;
  float next(float lo, float hi) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>((s >> 40) & 0xffffff) / 16777216.0f;
  }
};

// 200 x 200 floor around the origin with 300 box obstacles (walls and crates).
NavGeometry level_geometry() {
  NavGeometry g;
  g.walkable.push_back({{0, -0.5f, 0}, Quat::identity(), {100, 0.5f, 100}});
  Lcg r;
  for (int i = 0; i < 300; ++i) {
    Vec3 c{r.next(-95, 95), 1, r.next(-95, 95)};
    Vec3 h = i % 3 == 0 ? Vec3{r.next(2, 8), 1, 0.5f} : Vec3{r.next(0.5f, 2), 1, r.next(0.5f, 2)};
    g.obstacles.push_back({c, Quat::euler(0, r.next(0, 180), 0), h});
  }
  return g;
}

// Built every time: nothing kept in memory or on disk.
void BM_BuildLevel200(benchmark::State& state) {
  NavGeometry g = level_geometry();
  NavBuildSettings s;
  int polys = 0;
  NavMesh::set_disk_cache(false);
  for (auto _ : state) {
    NavMesh::clear_cache();
    auto m = NavMesh::build(g, s);
    if (!m)
      state.SkipWithError("build failed");
    else
      polys = m->polygon_count();
  }
  NavMesh::set_disk_cache(true);
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_BuildLevel200)->Unit(benchmark::kMillisecond);

// As a later run of the game finds it: read from the disk cache.
void BM_BuildLevel200FromDisk(benchmark::State& state) {
  NavGeometry g = level_geometry();
  NavBuildSettings s;
  NavMesh::clear_cache();
  NavMesh::build(g, s);
  bool from_disk = true;
  for (auto _ : state) {
    NavMesh::clear_cache();
    auto m = NavMesh::build(g, s);
    from_disk = from_disk && m && m->from_disk();
  }
  if (!from_disk) state.SkipWithError("not read from disk");
}
BENCHMARK(BM_BuildLevel200FromDisk)->Unit(benchmark::kMillisecond);

void BM_BuildLevel200Cached(benchmark::State& state) {
  NavGeometry g = level_geometry();
  NavBuildSettings s;
  NavMesh::build(g, s);
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::build(g, s));
}
BENCHMARK(BM_BuildLevel200Cached)->Unit(benchmark::kMillisecond);

void BM_PathQuery200(benchmark::State& state) {
  auto m = NavMesh::build(level_geometry(), NavBuildSettings{});
  Lcg r;
  std::vector<std::pair<Vec3, Vec3>> pairs;
  for (int i = 0; i < 256; ++i)
    pairs.push_back({{r.next(-95, 95), 0, r.next(-95, 95)}, {r.next(-95, 95), 0, r.next(-95, 95)}});
  size_t i = 0;
  double corners = 0;
  for (auto _ : state) {
    NavPath p = m->find_path(pairs[i].first, pairs[i].second);
    corners += static_cast<double>(p.corners.size());
    benchmark::DoNotOptimize(p.length);
    i = (i + 1) % pairs.size();
  }
  state.counters["corners"] = benchmark::Counter(corners / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PathQuery200)->Unit(benchmark::kMicrosecond);

// One engine frame with 100 agents walking across the level; each gets a new far
// destination when it arrives (the destination setting is inside the timing).
void BM_HundredAgentsFrame(benchmark::State& state) {
  Registry::get().reset_statics();
  auto engine = std::make_unique<Engine>();
  engine->log().set_level(LogLevel::Off);
  NavigationSystem* nav = navigation();
  nav->rebuild(level_geometry(), NavBuildSettings{});
  Lcg r;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
    Object* o = engine->create_object("Agent");
    o->transform().set_position({r.next(-90, 90), 0, r.next(-90, 90)});
    auto* a = o->add_component<NavMeshAgent>();
    a->speed = 6;
    a->set_destination({r.next(-90, 90), 0, r.next(-90, 90)});
    agents.push_back(a);
  }
  const bool replan = state.range(1) != 0;
  for (auto _ : state) {
    for (NavMeshAgent* a : agents)
      if (replan || a->arrived()) a->set_destination({r.next(-90, 90), 0, r.next(-90, 90)});
    engine->step();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  engine.reset();
}
// Second argument 1: every agent is sent somewhere new every frame (the worst case of
// re-planning), instead of only on arrival.
BENCHMARK(BM_HundredAgentsFrame)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

// Meshes are kept in a folder of the program's own, never in the user's cache.
int main(int argc, char** argv) {
  char tmpl[] = "/tmp/kx-bench-nav-XXXXXX";
  std::string folder = mkdtemp(tmpl);
  NavMesh::set_cache_folder(folder);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
