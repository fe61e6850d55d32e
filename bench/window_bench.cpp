// Frame time of the window front end: a sniper mission at 1280 x 720, the whole frame
// (events, the engine's frame, drawing the level and the display, showing the picture).
// It needs a display; the figures in bench/README.md come from Xvfb with Mesa's software
// renderer on two cores:
//
//   taskset -c 0,1 env LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
//     xvfb-run -a -s "-screen 0 1280x720x24" ./build/bench/bench_window_bench
// (one command line).
#include <benchmark/benchmark.h>

#include <algorithm>

#include <sys/resource.h>

#include "engine/render/window.h"
#include "fresh_engine.h"

namespace {

// CPU time of every thread of the process (the renderer's own threads included): on a
// machine with nothing else running, a frame of two busy cores takes about half of it.
double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// What the interface drew in the last frame: draw calls, triangles, the pixels its
// triangles cover (all and blended) in screens of 1280 x 720, and the draws of pictures
// texel for pixel.
void ui_counters(benchmark::State& state, const kx::Window& w) {
  const kx::UiDrawStats& u = w.ui_stats();
  constexpr double kScreen = 1280.0 * 720.0;
  state.counters["ui_draws"] = u.draws;
  state.counters["ui_tris"] = static_cast<double>(u.triangles);
  state.counters["ui_screens"] = u.pixels / kScreen;
  state.counters["ui_blended"] = u.blended_pixels / kScreen;
  state.counters["ui_texel"] = u.texel_draws;
}

void choose_gun(int index) {
  const kx::ComponentType* t = kx::Registry::get().component("Upgradepage");
  const kx::StaticFieldInfo* f = t ? t->find_static_field("Gunindexvalue") : nullptr;
  if (f && f->type == kx::type_desc<int>()) *static_cast<int*>(f->address) = index;
}

// state.range(0): 1 looks through the scope, 0 over the open level; state.range(1): 1 with
// the sun's shadows, 0 without (the baseline of what shadows cost); state.range(2): the 3D
// view's render scale in per cent (100: full size).
void BM_SniperMissionFrame(benchmark::State& state) {
  if (!kx::display_available()) {
    state.SkipWithError("no display: run under xvfb-run (see the top of bench/window_bench.cpp)");
    return;
  }
  FreshEngine s;  // a first start of the game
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
  w.set_render_scale(static_cast<float>(state.range(2)) / 100);
  for (int i = 0; i < 30; ++i) {
    if (i == 10 && state.range(0) == 1)
      if (kx::Object* p = s.engine->find("Playersoldier")) p->send_message("Zoombuttonclicked");
    w.frame();
    w.show();
  }
  const double cpu_before = process_cpu_seconds();
  int rebuilt = 0;
  for (auto _ : state) {
    w.frame();
    w.show();
    rebuilt += w.scene_stats().shadow_rebuilt;
  }
  state.counters["rebuilt"] =
      static_cast<double>(rebuilt) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["all_cpu_ms"] = (process_cpu_seconds() - cpu_before) * 1000 /
                                 static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const kx::SceneDrawStats& st = w.scene_stats();
  state.counters["meshes"] = st.meshes;
  state.counters["far"] = st.far;
  state.counters["cams"] = st.cameras;
  state.counters["particles"] = st.particles;
  state.counters["tris"] = static_cast<double>(st.triangles);
  state.counters["casters"] = st.shadow_casters;
  state.counters["shadow_tris"] = static_cast<double>(st.shadow_triangles);
  state.counters["still"] = st.shadow_still;
  ui_counters(state, w);
}
BENCHMARK(BM_SniperMissionFrame)
    ->Args({1, 1, 100})
    ->Args({1, 0, 100})
    ->Args({1, 1, 75})
    ->Args({0, 1, 100})
    ->Args({0, 0, 100})
    ->Args({0, 1, 75})
    ->Args({1, 1, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void BM_MenuFrame(benchmark::State& state) {
  if (!kx::display_available()) {
    state.SkipWithError("no display: run under xvfb-run (see the top of bench/window_bench.cpp)");
    return;
  }
  FreshEngine s;  // a first start of the game
  s.engine->load_scene_now("Menu");
  kx::Window w;
  kx::WindowOptions o;
  o.vsync = false;
  if (w.open(o) != kx::kWindowOk) {
    state.SkipWithError("the window cannot be opened");
    return;
  }
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state) {
    w.frame();
    w.show();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["all_cpu_ms"] = (process_cpu_seconds() - cpu_before) * 1000 /
                                 static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const kx::SceneDrawStats& st = w.scene_stats();
  state.counters["cams"] = st.cameras;
  state.counters["meshes"] = st.meshes;
  state.counters["tris"] = static_cast<double>(st.triangles);
  ui_counters(state, w);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
