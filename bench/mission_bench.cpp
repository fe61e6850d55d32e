// Whole missions, headless, and what a frame costs as the fight grows.
//
//   load     the mission scene loaded with its navigation mesh built (cold: nothing kept)
//            and taken from the disk cache (warm: the memory cache emptied, as in a new run)
//   sim      a mission played by the autopilot from the scene going live to the result
//            page: game seconds over the seconds it took, by the thread's CPU time (what a
//            core of its own would take) and by the wall clock; the sniper missions of
//            THEME1 and the ground missions' third-person levels
//   process  the korvantix executable itself (`play --headless --autopilot --mission N`)
//            from start to exit, sniper missions 1 and 3 and ground mission 5, the mesh
//            cache warm: game seconds over its wall time and over its CPU time (medians of
//            the runs); with KX_BASELINE_KORVANTIX=PATH another build's executable too, run
//            by run in turn, for a before / after ratio
//   fight    one engine frame with 10 to 200 soldiers alerted, in cover and firing
//
// At the end the program prints the multiples against their targets (simulation >= 1,000x
// for every mission, whole process >= 500x with a warm cache) and the cost each soldier
// adds to a frame between the fight sizes (linear: about the same at every size).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/store.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/GameManager.h"

namespace {

using namespace kx;
namespace fs = std::filesystem;

// The levels the simulation and process benchmarks play: every sniper mission of THEME1,
// then the ground missions of the menu's list in their third-person levels. `number` is the
// mission of the menu's list.
struct Level {
  const char* kind;
  const char* scene;
  int number;
};
constexpr int kLevels = 18;
std::vector<Level> levels() {
  std::vector<Level> out;
  for (int m = 1; m <= 15; ++m) out.push_back({"sniper", "THEME1", m});
  out.push_back({"ground", "1_AbandonedCity/1", 5});
  out.push_back({"ground", "1_AbandonedCity/2", 10});
  out.push_back({"ground", "2_RuinedHarbour/1", 15});
  return out;
}

// A folder of the benchmark's own under /tmp, removed at exit.
struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/kx-bench-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Folder() { fs::remove_all(path); }
};

// Navigation meshes are kept here, never in the user's cache.
const std::string& cache_folder() {
  static Folder f;
  return f.path;
}

// A fresh engine over an empty data directory of its own, statics at their defaults.
struct Run {
  Folder data;
  std::unique_ptr<Engine> engine;
  Run() {
    close_prefs();
    set_data_dir(data.path);
    NavMesh::set_cache_folder(cache_folder());
    Registry::get().reset_statics();
    engine = std::make_unique<Engine>();
    engine->log().set_level(LogLevel::Off);
  }
  ~Run() {
    engine.reset();
    close_prefs();
  }
};

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Results by name, for the summary at the end.
std::map<std::string, double> results;

void BM_LoadMission(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NavMesh::clear_cache();
    fs::remove_all(cache_folder());
    if (warm) {
      Run fill;
      UIcontrol::Levelselected = 1;
      fill.engine->load_scene_now("THEME1");
      NavMesh::clear_cache();
    }
    Run r;
    UIcontrol::Levelselected = 1;
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    r.engine->load_scene_now("THEME1");
    total += seconds_since(t0);
  }
  results[warm ? "load warm ms" : "load cold ms"] = total * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadMission)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond)->Iterations(5);

// Plays the level until the result page (the level-complete panel of a third-person level)
// shows; returns the game seconds it took.
double play(Run& r, const Level& l) {
  Autopilot::set(true);
  double start = game_time();
  Handle<Object> result;
  if (UIcontrol* ui = UIcontrol::Obj.get()) result = ui->Levelcompleteset;
  if (GameManager* gm = GameManager::myScript.get()) result = gm->LevelComplete_Obj;
  while (result && !result->active_in_hierarchy() && game_time() - start < 600) r.engine->step();
  Autopilot::set(false);
  return game_time() - start;
}

// Dynamic bodies in the world and how many of them are still awake (not asleep, not
// frozen): dead soldiers' bones that have not settled.
struct BodyCount {
  int dynamic = 0, awake = 0;
};
BodyCount count_bodies() {
  BodyCount n;
  for (Rigidbody* rb : engine().find_components<Rigidbody>()) {
    if (rb->is_kinematic()) continue;
    ++n.dynamic;
    n.awake += !rb->is_frozen() && !rb->is_sleeping();
  }
  return n;
}

void BM_SimulateMission(benchmark::State& state) {
  const Level l = levels()[static_cast<size_t>(state.range(0))];
  double game = 0, cpu = 0, wall = 0;
  BodyCount bodies;
  for (auto _ : state) {
    state.PauseTiming();
    Run r;
    Upgradepage::Initializedata();
    UIcontrol::Levelselected = l.number;
    r.engine->load_scene_now(l.scene);
    state.ResumeTiming();
    double c0 = thread_seconds();
    auto t0 = std::chrono::steady_clock::now();
    game += play(r, l);
    cpu += thread_seconds() - c0;
    wall += seconds_since(t0);
    state.PauseTiming();
    bodies = count_bodies();
    state.ResumeTiming();
  }
  std::string name = std::string(l.kind) + " " + std::to_string(l.number);
  results["sim cpu " + name] = game / cpu;
  results["sim wall " + name] = game / wall;
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["x_cpu"] = game / cpu;
  state.counters["x_wall"] = game / wall;
  state.counters["frame_us"] = cpu / (game * 60) * 1e6;
  state.counters["bodies_at_end"] = bodies.dynamic;
  state.counters["awake_at_end"] = bodies.awake;
}
BENCHMARK(BM_SimulateMission)->DenseRange(0, kLevels - 1)->Unit(benchmark::kMillisecond)->Iterations(2);

struct ProcessRun {
  double wall = 0, cpu = 0, game = 0;
  bool ok = false;
};

// The executable measured: this build's, or another build's for a baseline in the same run
// (KX_BASELINE_KORVANTIX=PATH: its multiples and the ratio are in the summary).
std::string this_build() {
  return KX_BINARY_DIR "/korvantix";
}
const char* baseline_build() {
  const char* p = std::getenv("KX_BASELINE_KORVANTIX");
  return p && *p ? p : nullptr;
}

// The executable from start to exit; its CPU time is that of every thread it ran.
ProcessRun run_process(int mission, const std::string& exe = this_build()) {
  ProcessRun out;
  Folder data;
  std::string log = data.path + "/out.txt";
  std::string cmd = "XDG_CACHE_HOME='" + cache_folder() + "/xdg' '" + exe +
                    "' play --headless "
                    "--autopilot --mission " +
                    std::to_string(mission) + " --data-dir '" + data.path + "' >'" + log + "' 2>&1";
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  auto t0 = std::chrono::steady_clock::now();
  int status = std::system(cmd.c_str());
  out.wall = seconds_since(t0);
  getrusage(RUSAGE_CHILDREN, &after);
  auto secs = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  out.cpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // A sniper mission ends with its "mission time", a ground mission with its "level time".
  for (const char* said : {"mission time ", "level time "}) {
    size_t at = s.find(said);
    if (status == 0 && at != std::string::npos) {
      out.game = std::atof(s.c_str() + at + std::strlen(said));
      out.ok = out.game > 0;
    }
  }
  return out;
}

// "sniper 1", "ground 5": a mission of the menu's list by its kind (the list plays missions
// 5, 10 and 15 on the ground, although THEME1 has sniper missions of those numbers too).
std::string mission_name(int mission) {
  const std::vector<Level> all = levels();
  for (auto l = all.rbegin(); l != all.rend(); ++l)
    if (l->number == mission) return std::string(l->kind) + " " + std::to_string(mission);
  return "mission " + std::to_string(mission);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Multiples are medians of the runs (game time over each run's wall and CPU time). With a
// baseline executable, each run of this build's is followed by one of the baseline's, so
// that both meet the same load.
void BM_WholeProcess(benchmark::State& state) {
  const int mission = static_cast<int>(state.range(0));
  const char* base = baseline_build();
  run_process(mission);  // fills the cache, untimed
  if (base) run_process(mission, base);
  std::vector<double> wall, cpu, base_wall, base_cpu;
  double game = 0;
  for (auto _ : state) {
    ProcessRun p = run_process(mission);
    ProcessRun b = base ? run_process(mission, base) : p;
    if (!p.ok || !b.ok) {
      state.SkipWithError(p.ok ? "the baseline did not finish the mission"
                               : "korvantix did not finish the mission");
      return;
    }
    wall.push_back(p.game / p.wall);
    cpu.push_back(p.game / p.cpu);
    base_wall.push_back(b.game / b.wall);
    base_cpu.push_back(b.game / b.cpu);
    game += p.game;
  }
  std::string name = mission_name(mission);
  results["process wall " + name] = median(wall);
  results["process cpu " + name] = median(cpu);
  if (base) {
    results["baseline wall " + name] = median(base_wall);
    results["baseline cpu " + name] = median(base_cpu);
    state.counters["base_x_wall"] = median(base_wall);
  }
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["x_wall"] = median(wall);
  state.counters["x_cpu"] = median(cpu);
}
BENCHMARK(BM_WholeProcess)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(5);

// `soldiers` soldiers on mission 1's ground, every one alerted, in cover and shooting at a
// player who cannot die; one iteration is one engine frame.
void BM_Fight(benchmark::State& state) {
  const int soldiers = static_cast<int>(state.range(0));
  Run r;
  UIcontrol::Levelselected = 1;
  r.engine->load_scene_now("THEME1");
  r.engine->step();
  if (Poolmanager* pool = Poolmanager::Obj.get())
    pool->Allbulletobjects[Poolmanager::kEnemyBullet].Maximumvalue = 40 * soldiers;
  auto& agents = UIcontrol::Obj->AllAIagents;
  // The mission's own soldiers first, then more in rows of ten behind them.
  for (int i = static_cast<int>(agents.size()); i < soldiers; ++i) {
    Vec3 at{-20.0f + static_cast<float>(i % 10) * 4.5f, 0, 55.0f + static_cast<float>(i / 10) * 6.0f};
    r.engine->instantiate_template("AIcharacter1", at, Quat::identity());
  }
  r.engine->step();
  Playercontrol::Obj->Health = 1e9f;
  for (auto& h : agents)
    if (auto* s = dynamic_cast<AIbehaviour*>(h.get())) s->CheckAlertnow();
  for (int i = 0; i < 600; ++i) r.engine->step();  // into cover and the fire cycle
  int alive = 0;
  for (auto& h : agents)
    if (auto* s = dynamic_cast<AIbehaviour*>(h.get()); s && s->IsAlerted && !s->IsDead) ++alive;
  double cpu = 0;
  for (auto _ : state) {
    double c0 = thread_seconds();
    r.engine->step();
    cpu += thread_seconds() - c0;
  }
  results["fight us " + std::to_string(soldiers)] = cpu / static_cast<double>(state.iterations()) * 1e6;
  state.counters["soldiers"] = alive;
  state.counters["bullets_made"] =
      static_cast<double>(Poolmanager::Obj->Allbulletobjects[Poolmanager::kEnemyBullet].Objectpool.size());
}
BENCHMARK(BM_Fight)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void summary() {
  auto get = [](const std::string& k) {
    auto it = results.find(k);
    return it == results.end() ? -1.0 : it->second;
  };
  std::printf("\n");
  if (get("load cold ms") >= 0)
    std::printf("load of THEME1: cold %.0f ms, warm cache %.1f ms (%.0fx faster)\n", get("load cold ms"),
                get("load warm ms"), get("load cold ms") / get("load warm ms"));
  double worst = -1;
  for (const Level& l : levels()) {
    std::string name = std::string(l.kind) + " " + std::to_string(l.number);
    double c = get("sim cpu " + name);
    if (c < 0) continue;
    std::printf("simulation, %-10s %7.0fx real time by CPU time, %7.0fx by the wall clock %s\n", name.c_str(),
                c, get("sim wall " + name),
                c >= 1000 ? "(target >= 1000x: met)" : "(target >= 1000x: NOT MET)");
    worst = worst < 0 ? c : std::min(worst, c);
  }
  if (worst >= 0) std::printf("simulation, slowest level: %.0fx\n", worst);
  for (int m : {1, 3, 5}) {
    std::string name = mission_name(m);
    double w = get("process wall " + name);
    if (w < 0) continue;
    std::printf("whole process, %-10s %5.0fx real time by the wall clock, %5.0fx by CPU time %s\n",
                name.c_str(), w, get("process cpu " + name),
                w >= 500 ? "(target >= 500x: met)" : "(target >= 500x: NOT MET)");
    double bw = get("baseline wall " + name);
    if (bw > 0)
      std::printf(
          "whole process, %-10s baseline %5.0fx by the wall clock, %5.0fx by CPU time: %.2f / %.2f "
          "times as fast\n",
          name.c_str(), bw, get("baseline cpu " + name), w / bw,
          get("process cpu " + name) / get("baseline cpu " + name));
  }
  const int sizes[] = {10, 25, 50, 100, 200};
  double lo = -1, hi = -1;
  for (size_t i = 1; i < std::size(sizes); ++i) {
    double a = get("fight us " + std::to_string(sizes[i - 1])),
           b = get("fight us " + std::to_string(sizes[i]));
    if (a < 0 || b < 0) continue;
    double per = (b - a) / (sizes[i] - sizes[i - 1]);
    std::printf("fight, %3d to %3d soldiers: %.2f us a frame per soldier added\n", sizes[i - 1], sizes[i],
                per);
    lo = lo < 0 ? per : std::min(lo, per);
    hi = std::max(hi, per);
  }
  if (lo > 0) std::printf("fight, most / least cost per soldier added: %.2f (linear: near 1)\n", hi / lo);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  summary();
  benchmark::Shutdown();
  return 0;
}
