// Session recording: what a recorded frame costs against the same frame unrecorded, on
// mission 1 with the autopilot playing and a player's mouse drag fed every frame.
#include <benchmark/benchmark.h>

#include <optional>

#include "app/scenario_runner.h"
#include "app/session_recorder.h"
#include "engine/input/input.h"
#include "fresh_engine.h"
#include "game/mission/UIcontrol.h"

namespace {

using namespace kx;

// A fresh engine in mission 1 with the autopilot playing.
struct Run {
  FreshEngine fresh;
  std::optional<scenario::SessionRecorder> recorder;
  explicit Run(bool record) {
    scenario::apply_start_state(*fresh.engine, 1);
    if (record) recorder.emplace(fresh.dir + "/session.scn", 1);
    if (recorder) recorder->start_mission(1);
    UIcontrol::start_mission(1);
    if (recorder) recorder->autopilot_on();
    Autopilot::set(true);
  }
};

// One iteration is one frame: the input a window delivers (a drag of finger 0, a key now and
// then), then the engine's step.
void BM_MissionFrame(benchmark::State& state) {
  Run r(state.range(0) != 0);
  Input& in = input();
  long long frame = 0;
  in.feed_touch_down(0, {200, 200});
  for (auto _ : state) {
    if (r.recorder) r.recorder->input_begins();
    in.feed_touch_move(0, {200.0f + static_cast<float>(frame % 50), 200.5f});
    if (frame % 60 == 0) in.feed_key_down("c");
    if (frame % 60 == 1) in.feed_key_up("c");
    if (r.recorder) r.recorder->input_ends();
    r.fresh.engine->step();
    ++frame;
  }
}
BENCHMARK(BM_MissionFrame)
    ->ArgName("recorded")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1500)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
