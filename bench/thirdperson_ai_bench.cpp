// Third-person enemy soldiers: the frame cost of a street fight in level 1 of
// "1_AbandonedCity" with N riflemen alerted and firing at the player (who cannot die), and
// the same level with none of them, the baseline every other figure is read against.
#include <benchmark/benchmark.h>

#include "fresh_engine.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson_ai/EnemyPatrol.h"
#include "game/thirdperson_ai/EnemyShooting.h"
#include "game/thirdperson_ai/EnemyStatus.h"

namespace {

using namespace kx;

// N riflemen in rows across the street, 30 to 130 units ahead of the player, each its own
// one-node route, every one alerted; they stand and fire (the template's next state).
void BM_SoldiersFiring(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FreshEngine r;
  Upgradepage::Initializedata();
  r.engine->load_scene_now("1_AbandonedCity");
  r.engine->step();
  Level_Info& waves = *Level_Info::myScript;
  for (const Waves& w : waves.Total_Waves)
    for (const auto& e : w.Enemies)
      if (e) e->set_active(false);
  waves.Enemies_in_Wave.clear();
  waves.Total_Waves.clear();  // no wave follows, so the level never ends
  PlayerManager::myScript->PlayerHealth = 1'000'000'000;

  Object* squad = r.engine->create_object("Squad");
  squad->set_active(false);
  for (int i = 0; i < n; ++i) {
    const Vec3 at{-7.0f + static_cast<float>(i % 8) * 2.0f, 0, 30.0f + static_cast<float>(i / 8) * 4.0f};
    Object* post = r.engine->create_object("Post", &squad->transform());
    post->transform().set_position(at);
    Object* s = r.engine->instantiate_template("Rifleman", at, Quat::euler(0, 180, 0), &squad->transform());
    s->get_component<EnemyPatrol>()->PatrolBetweenPoints = {post};
    waves.Enemies_in_Wave.emplace_back(s);
  }
  squad->set_active(true);
  r.engine->step();
  waves.MakingAlertEnemy();
  for (int i = 0; i < 180; ++i) r.engine->step();  // the alert wait, then the fire cycle

  int firing = 0, shots_before = 0;
  for (EnemyStatus* s : r.engine->find_components<EnemyStatus>())
    if (s->CurrentEnemyState == EnemyStatus::EnemyState::StandandFire) ++firing;
  for (EnemyShooting* s : r.engine->find_components<EnemyShooting>()) shots_before += s->shots_fired;
  int frames = 0;
  for (auto _ : state) {
    r.engine->step();
    ++frames;
  }
  int shots = -shots_before;
  for (EnemyShooting* s : r.engine->find_components<EnemyShooting>()) shots += s->shots_fired;
  state.counters["firing"] = firing;
  state.counters["shots_per_s"] = frames ? shots / (frames / 60.0) : 0;
}
BENCHMARK(BM_SoldiersFiring)->Arg(0)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
