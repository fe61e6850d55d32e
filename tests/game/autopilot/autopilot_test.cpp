// The built-in player on the real mission scene: it wins missions 1 to 3 in order, each
// win unlocking the next mission and paying once, and the same seed plays the same run.
#include <gtest/gtest.h>

#include "engine/store/store.h"
#include "game/autopilot/autopilot.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using Autopilotrun = EngineTest;

TEST_F(Autopilotrun, WinsMissionsOneToThreeInOrderAndEachWinPaysOnce) {
  int paid = 0;
  for (int mission : {1, 2, 3}) {
    ::testing::internal::CaptureStdout();
    int rc = run_autopilot_mission(mission, 3);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("mission " + std::to_string(mission) + ": won"), std::string::npos) << out;
    EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), mission + 1);
    paid += std::vector<int>{0, 500, 750, 1000}[static_cast<size_t>(mission)];
    EXPECT_EQ(Upgradepage::CheckCash(), paid) << out;
  }
  // Winning mission 1 again pays nothing more.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_autopilot_mission(1, 3), 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("reward 0,"), std::string::npos) << out;
  EXPECT_EQ(Upgradepage::CheckCash(), paid);
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 4);
}

TEST_F(Autopilotrun, TheSameSeedPlaysTheSameRun) {
  std::string first, second;
  for (std::string* out : {&first, &second}) {
    TearDown();
    SetUp();
    ::testing::internal::CaptureStdout();
    run_autopilot_mission(2, 7);
    *out = ::testing::internal::GetCapturedStdout();
  }
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace kx::testing
