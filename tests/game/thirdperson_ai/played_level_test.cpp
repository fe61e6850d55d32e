// The third-person levels against their soldiers. Every level of both level scenes fills
// its waves with soldiers (and aircraft, in later waves); the built-in player wins the menu's ground missions
// for seeds 1 to 5; and in level 1 of "1_AbandonedCity" played to its end, at the end of every frame each
// soldier's animator holds the soldier's state number in "AnimCount", and stands in the state of that number,
// or of the previous frame's number when the state changed after the animators ran (a wait at a route node, a
// reload ending), through patrols, alerts, fights, hits and deaths. A soldier is checked from its first frame
// in play on: the frame its wave comes in, its components have not started yet, and the alert that the death
// of the last wave's soldier gives it reaches its animator at its first frame step.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/animation/animator.h"
#include "engine/input/input.h"
#include "game/autopilot/autopilot.h"
#include "game/autopilot/autopilot_soldier.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson_ai/EnemyPatrol.h"
#include "game/thirdperson_ai/EnemyShooting.h"
#include "game/thirdperson_ai/EnemyStatus.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using PlayedLevel = EngineTest;

TEST_F(PlayedLevel, EverySoldiersAnimatorFollowsItsStateOnEveryFrame) {
  Upgradepage::Initializedata();
  UIcontrol::Levelselected = 5;
  eng().load_scene_now("1_AbandonedCity");
  install_autopilot();
  Autopilot::set(true);
  int soldiers = 0;
  for (const Waves& w : Level_Info::myScript->Total_Waves) soldiers += static_cast<int>(w.Enemies.size());
  ASSERT_GT(soldiers, 0);

  std::set<int> seen;
  std::map<const EnemyStatus*, int> before;  // each soldier's state at the previous frame
  int checks = 0, mismatches = 0;
  for (int frame = 0; frame < 60 * 240 && GameManager::myScript &&
                      GameManager::myScript->CurrentGameState == GameManager::GameStates::At_InGame;
       ++frame) {
    eng().step();
    for (EnemyStatus* s : eng().find_components<EnemyStatus>()) {
      const Animator* anim = s->object().get_component<Animator>();
      ASSERT_NE(anim, nullptr) << s->object().path();
      const int now = s->state();
      seen.insert(now);
      if (!before.count(s)) {
        before[s] = now;
        continue;
      }
      ++checks;
      const int was = before[s];
      before[s] = now;
      const std::string& shown = anim->state_name();
      if (anim->get_integer("AnimCount") != now ||
          (shown != EnemyStatus::state_name(now) && shown != EnemyStatus::state_name(was))) {
        if (++mismatches <= 5)
          ADD_FAILURE() << "frame " << frame << ": " << s->object().path() << " is in "
                        << EnemyStatus::state_name(s->state()) << ", its animator has AnimCount "
                        << anim->get_integer("AnimCount") << " in state " << anim->state_name();
      }
    }
  }
  Autopilot::set(false);
  EXPECT_EQ(mismatches, 0);
  ASSERT_TRUE(GameManager::myScript);
  EXPECT_EQ(GameManager::myScript->CurrentGameState, GameManager::GameStates::At_LC);
  EXPECT_EQ(GameManager::myScript->TotalKills, soldiers);
  // The run went through the states that matter: the patrol, the alert, firing and death.
  using S = EnemyStatus::EnemyState;
  for (S s : {S::IdleWalk, S::Alert, S::StandandFire, S::NormalDeath})
    EXPECT_TRUE(seen.count(static_cast<int>(s))) << EnemyStatus::state_name(static_cast<int>(s));
  EXPECT_GT(checks, 1000);
}

TEST_F(PlayedLevel, EveryLevelFillsItsWavesWithSoldiersOnRoutesWithCover) {
  for (const char* level :
       {"1_AbandonedCity/1", "1_AbandonedCity/2", "1_AbandonedCity/3", "1_AbandonedCity/4",
        "1_AbandonedCity/5", "2_RuinedHarbour/1", "2_RuinedHarbour/2"}) {
    SCOPED_TRACE(level);
    eng().load_scene_now(level);
    int soldiers = 0, gunners = 0;
    ASSERT_FALSE(Level_Info::myScript->Total_Waves.empty());
    for (const Waves& w : Level_Info::myScript->Total_Waves) {
      EXPECT_FALSE(w.Enemies.empty()) << w.WaveName;
      for (const auto& e : w.Enemies) {
        ASSERT_TRUE(e) << w.WaveName;
        // Tanks and gun trucks are wave enemies too; they have no routes.
        if (e->get_component("PanzerManager") || e->get_component("VehicleAmmoManager")) continue;
        // Aircraft come in later waves only.
        if (e->get_component("HelicopterManager") || e->get_component("DroneManager") ||
            e->get_component("AircraftTest")) {
          EXPECT_NE(&w, &Level_Info::myScript->Total_Waves.front()) << e->path();
          continue;
        }
        auto* status = e->get_component<EnemyStatus>();
        auto* patrol = e->get_component<EnemyPatrol>();
        ASSERT_TRUE(status && patrol && e->get_component<EnemyShooting>()) << e->path();
        EXPECT_GE(patrol->PatrolBetweenPoints.size(), 2u) << e->path();
        EXPECT_EQ(patrol->CrouchPoints.size(), 1u) << e->path();
        ++soldiers;
        if (status->EnemyTypes == EnemyStatus::ET::HardEnemy) ++gunners;
      }
    }
    EXPECT_GE(soldiers, 5);
    // Level 1 is riflemen only; the later levels bring gunners in.
    if (std::string(level) == "1_AbandonedCity/1")
      EXPECT_EQ(gunners, 0);
    else
      EXPECT_GT(gunners, 0);
  }
}

// One case per ground mission of the menu, so that they run side by side.
class GroundMission : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(GroundMission, TheBuiltInPlayerWinsItForSeedsOneToFive) {
  const int mission = GetParam();
  bool ground = false;
  const std::string scene = Upgradepage::menu_mission_scene(mission, &ground);
  ASSERT_TRUE(ground);
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    TearDown();
    SetUp();
    ::testing::internal::CaptureStdout();
    const int rc = run_autopilot_ground_mission(mission, scene, seed);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << "seed " << seed << ": " << out;
    EXPECT_NE(out.find(": won,"), std::string::npos) << out;
  }
}

// Mission 20 is the harbour's level played with the scoped gun, through its scope view.
INSTANTIATE_TEST_SUITE_P(Menu, GroundMission, ::testing::Values(5, 10, 15, 16, 17, 18, 19, 20),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "mission_" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace kx::testing
