// Frame time of the window front end: a sniper mission at 1280 x 720, the whole frame
// (events, the engine's frame, drawing the level and the display, showing the picture).
// It needs a display; the figures in bench/README.md come from Xvfb with Mesa's software
// renderer on two cores:
//
//   taskset -c 0,1 env LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
//     xvfb-run -a -s "-screen 0 1280x720x24" ./build/bench/bench_window_bench
// (one command line).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/render/window.h"
#include "engine/store/store.h"

namespace {

// A fresh engine on a throw-away data directory, the way a first start sees the game.
struct Session {
  std::string dir;
  std::unique_ptr<kx::Engine> engine;
  Session() {
    char tmpl[] = "/tmp/kx-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    kx::close_prefs();
    kx::set_data_dir(dir);
    kx::Registry::get().reset_statics();
    engine = std::make_unique<kx::Engine>();
    engine->log().set_level(kx::LogLevel::Off);
  }
  ~Session() {
    engine.reset();
    kx::close_prefs();
    std::filesystem::remove_all(dir);
  }
};

void choose_gun(int index) {
  const kx::ComponentType* t = kx::Registry::get().component("Upgradepage");
  const kx::StaticFieldInfo* f = t ? t->find_static_field("Gunindexvalue") : nullptr;
  if (f && f->type == kx::type_desc<int>()) *static_cast<int*>(f->address) = index;
}

// state.range(0): 1 looks through the scope, 0 over the open level; state.range(1): 1 with
// the sun's shadows, 0 without (the baseline of what shadows cost).
void BM_SniperMissionFrame(benchmark::State& state) {
  if (!kx::display_available()) {
    state.SkipWithError("no display: run under xvfb-run (see the top of bench/window_bench.cpp)");
    return;
  }
  Session s;
  choose_gun(3);  // a sniper rifle, so the zoom shows the scope
  s.engine->load_scene_now("THEME1");
  kx::Window w;
  kx::WindowOptions o;
  o.vsync = false;
  if (w.open(o) != kx::kWindowOk) {
    state.SkipWithError("the window cannot be opened");
    return;
  }
  w.set_shadows(state.range(1) == 1);
  for (int i = 0; i < 30; ++i) {
    if (i == 10 && state.range(0) == 1)
      if (kx::Object* p = s.engine->find("Playersoldier")) p->send_message("Zoombuttonclicked");
    w.frame();
    w.show();
  }
  for (auto _ : state) {
    w.frame();
    w.show();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SniperMissionFrame)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void BM_MenuFrame(benchmark::State& state) {
  if (!kx::display_available()) {
    state.SkipWithError("no display: run under xvfb-run (see the top of bench/window_bench.cpp)");
    return;
  }
  Session s;
  s.engine->load_scene_now("Menu");
  kx::Window w;
  kx::WindowOptions o;
  o.vsync = false;
  if (w.open(o) != kx::kWindowOk) {
    state.SkipWithError("the window cannot be opened");
    return;
  }
  for (auto _ : state) {
    w.frame();
    w.show();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
