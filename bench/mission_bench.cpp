// Sniper missions: a whole mission played headless by the autopilot, and the frame cost of
// a fight with 50 soldiers alerted and firing. Third-person levels: a whole level played
// headless by the autopilot.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/GameManager.h"

namespace {

using namespace kx;

// A fresh engine over an empty data directory of its own, statics at their defaults.
struct Run {
  std::string dir;
  std::unique_ptr<Engine> engine;
  Run() {
    char tmpl[] = "/tmp/kx-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    close_prefs();
    set_data_dir(dir);
    Registry::get().reset_statics();
    engine = std::make_unique<Engine>();
    engine->log().set_level(LogLevel::Off);
  }
  ~Run() {
    engine.reset();
    close_prefs();
    std::filesystem::remove_all(dir);
  }
};

// Mission N from the scene going live to the result page, the autopilot playing. The load
// (navigation mesh build of the 400 x 400 ground included) is timed apart.
void BM_AutopilotMission(benchmark::State& state) {
  int mission = static_cast<int>(state.range(0));
  double sim = 0, wall = 0, load = 0;
  for (auto _ : state) {
    Run r;
    Upgradepage::Initializedata();
    UIcontrol::Levelselected = mission;
    auto t0 = std::chrono::steady_clock::now();
    r.engine->load_scene_now("THEME1");
    auto t1 = std::chrono::steady_clock::now();
    Autopilot::set(true);
    double start = game_time();
    UIcontrol* ui = UIcontrol::Obj.get();
    while (!(ui->Levelcompleteset && ui->Levelcompleteset->active_in_hierarchy()) &&
           game_time() - start < 600)
      r.engine->step();
    auto t2 = std::chrono::steady_clock::now();
    Autopilot::set(false);
    sim += game_time() - start;
    load += std::chrono::duration<double>(t1 - t0).count();
    wall += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["mission_s"] = sim / static_cast<double>(state.iterations());
  state.counters["sim_over_wall"] = sim / wall;
  state.counters["load_ms"] = load * 1000 / static_cast<double>(state.iterations());
  state.counters["frame_us"] = wall / (sim * 60) * 1e6;
}
BENCHMARK(BM_AutopilotMission)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 soldiers on mission 1's ground, every one alerted, in cover and shooting at a player
// who cannot die; one iteration is one engine frame.
void BM_FiftySoldiersFiring(benchmark::State& state) {
  Run r;
  UIcontrol::Levelselected = 1;
  r.engine->load_scene_now("THEME1");
  r.engine->step();
  if (Poolmanager* pool = Poolmanager::Obj.get())
    pool->Allbulletobjects[Poolmanager::kEnemyBullet].Maximumvalue = 2000;
  int have = static_cast<int>(UIcontrol::Obj->AllAIagents.size());
  for (int i = have; i < 50; ++i) {
    Vec3 at{-20.0f + static_cast<float>(i % 10) * 4.5f, 0, 55.0f + static_cast<float>(i / 10) * 6.0f};
    r.engine->instantiate_template("AIcharacter1", at, Quat::identity());
  }
  r.engine->step();
  Playercontrol::Obj->Health = 1e9f;
  for (auto& h : UIcontrol::Obj->AllAIagents)
    if (auto* s = dynamic_cast<AIbehaviour*>(h.get())) s->CheckAlertnow();
  for (int i = 0; i < 600; ++i) r.engine->step();  // into cover and the fire cycle
  int attacking = 0;
  for (auto& h : UIcontrol::Obj->AllAIagents)
    if (auto* s = dynamic_cast<AIbehaviour*>(h.get()); s && s->IsAlerted) ++attacking;
  for (auto _ : state) r.engine->step();
  state.counters["soldiers"] = static_cast<double>(attacking);
  state.counters["bullets_made"] =
      static_cast<double>(Poolmanager::Obj->Allbulletobjects[Poolmanager::kEnemyBullet].Objectpool.size());
}
BENCHMARK(BM_FiftySoldiersFiring)->Unit(benchmark::kMicrosecond);

// Ground mission 5, level 1 of "1_AbandonedCity", from the scene going live to the win,
// the autopilot playing (tutorial, cover, three waves of stand-in targets). The load
// (navigation mesh build included) is timed apart.
double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_AutopilotGroundLevel(benchmark::State& state) {
  double sim = 0, wall = 0, load = 0, cpu = 0;
  bool won = true;
  for (auto _ : state) {
    Run r;
    Upgradepage::Initializedata();
    UIcontrol::Levelselected = 5;
    auto t0 = std::chrono::steady_clock::now();
    r.engine->load_scene_now("1_AbandonedCity");
    auto t1 = std::chrono::steady_clock::now();
    double c1 = thread_cpu_seconds();
    Autopilot::set(true);
    double start = game_time();
    GameManager* gm = GameManager::myScript.get();
    while (gm->CurrentGameState == GameManager::GameStates::At_InGame && game_time() - start < 600)
      r.engine->step();
    auto t2 = std::chrono::steady_clock::now();
    cpu += thread_cpu_seconds() - c1;
    Autopilot::set(false);
    won = won && gm->CurrentGameState == GameManager::GameStates::At_LC;
    sim += game_time() - start;
    load += std::chrono::duration<double>(t1 - t0).count();
    wall += std::chrono::duration<double>(t2 - t1).count();
  }
  if (!won) state.SkipWithError("the autopilot did not win the level");
  state.counters["level_s"] = sim / static_cast<double>(state.iterations());
  state.counters["sim_over_wall"] = sim / wall;
  // The same over the main thread's own processor time: what a quiet machine would show.
  state.counters["sim_over_cpu"] = sim / cpu;
  state.counters["load_ms"] = load * 1000 / static_cast<double>(state.iterations());
  state.counters["frame_us"] = wall / (sim * 60) * 1e6;
}
BENCHMARK(BM_AutopilotGroundLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
