// Frame cost per component, delayed calls, and scene loading speed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/engine.h"
#include "engine/core/scene_loader.h"

namespace {

class Ticker : public kx::Component {
 public:
  int n = 0;
  void on_update() override {}
  void Tick() { ++n; }
};
KX_COMPONENT(Ticker) {
  t.op("Tick", &Ticker::Tick);
}

std::unique_ptr<kx::Engine> fresh() {
  auto e = std::make_unique<kx::Engine>();
  e->log().set_level(kx::LogLevel::Off);
  return e;
}

// One frame with N active components whose per-frame hook is empty.
void BM_FramePerComponent(benchmark::State& state) {
  auto e = fresh();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) kx::Object::create("o")->add_component<Ticker>();
  e->step();
  for (auto _ : state) e->step();
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(n);
}
BENCHMARK(BM_FramePerComponent)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// Making N root objects, each with a component, in a running engine (the cost per object
// should not grow with N).
void BM_CreateRoots(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto e = fresh();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) kx::Object::create("o")->add_component<Ticker>();
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  state.counters["ns_per_object"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateRoots)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// Switching off every other one of N new components before their first frame.
void BM_DisableBeforeStart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto e = fresh();
    std::vector<Ticker*> ts;
    for (int i = 0; i < n; ++i) ts.push_back(kx::Object::create("o")->add_component<Ticker>());
    state.ResumeTiming();
    for (size_t i = 0; i < ts.size(); i += 2) ts[i]->set_enabled(false);
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  state.counters["ns_per_object"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisableBeforeStart)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// Scheduling 100,000 delayed calls spread over one second, then firing them all.
void BM_DelayedCalls(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = fresh();
    std::vector<Ticker*> ts;
    for (int i = 0; i < 1000; ++i) ts.push_back(kx::Object::create("o")->add_component<Ticker>());
    state.ResumeTiming();
    for (int i = 0; i < 100000; ++i)
      ts[static_cast<size_t>(i % 1000)]->invoke("Tick", static_cast<float>(i % 60) / 60.0f);
    for (int f = 0; f < 62; ++f) e->step();
    benchmark::DoNotOptimize(ts[0]->n);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DelayedCalls)->Unit(benchmark::kMillisecond);

// Building a scene of 10,000 objects from its description.
void BM_SceneLoad(benchmark::State& state) {
  auto e = fresh();
  nlohmann::json doc;
  doc["objects"] = nlohmann::json::array();
  for (int i = 0; i < 10000; ++i)
    doc["objects"].push_back({{"name", "o" + std::to_string(i)},
                              {"position", {i, 0, 0}},
                              {"rotation", {0, 90, 0}},
                              {"components", {{{"type", "Ticker"}}}}});
  for (auto _ : state) {
    kx::LoadContext ctx("bench.json");
    auto roots = kx::SceneLoader::build_scene(doc, ctx);
    state.PauseTiming();
    kx::SceneLoader::discard(roots);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

// Reading the largest scene file of the game: the strict content reader (which also
// refuses a key written twice) against a plain parse of the same file as the baseline.
const std::string kLargestScene = kx::content_dir() + "/scenes/THEME1.json";

void BM_ParseSceneFilePlain(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream f(kLargestScene);
    benchmark::DoNotOptimize(nlohmann::json::parse(f));
  }
}
BENCHMARK(BM_ParseSceneFilePlain)->Unit(benchmark::kMillisecond);

void BM_ReadSceneFileStrict(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kx::read_json_file(kLargestScene));
}
BENCHMARK(BM_ReadSceneFileStrict)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
