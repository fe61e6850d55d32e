// Cost of the tween slot: one frame with many running tweens, and one curve evaluation.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween.h"

namespace {

void BM_FrameWithMoveTweens(benchmark::State& state) {
  kx::Engine engine;
  engine.log().set_level(kx::LogLevel::Off);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    kx::Object* o = engine.create_object("Tweened");
    // The tween lasts one second but loops, so all n keep running however many frames the
    // benchmark takes.
    kx::Tween::move_to(o, {10, 0, static_cast<float>(i)}, 1.0f,
                       {.ease = "easeInOutElastic", .loop = "pingPong"});
  }
  for (auto _ : state) engine.step();
  // One item is one tween in one frame: 500 frames of 100 tweens count as 50000.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithMoveTweens)->Arg(10)->Arg(100)->Arg(1000);

void BM_EaseFactor(benchmark::State& state) {
  auto e = static_cast<kx::Ease>(state.range(0));
  float t = 0;
  for (auto _ : state) {
    t += 0.001f;
    // t sweeps the unit range in about 1000 steps, so the figure averages the whole curve rather
    // than one point.
    if (t > 1) t = 0;
    benchmark::DoNotOptimize(kx::ease_factor(e, t));
  }
  state.SetLabel(kx::ease_name(e));
}
BENCHMARK(BM_EaseFactor)->DenseRange(0, kx::kEaseCount - 1);

}  // namespace

BENCHMARK_MAIN();
