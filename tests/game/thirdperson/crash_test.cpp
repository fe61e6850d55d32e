// A won level's completion (the unlocks, medals, coins and star record) survives a crash
// whole or not at all: the game is killed at each disk sync of the completion.
#include "game/progress/MyGamePrefs.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/GameManager.h"
#include "tests/game/progress/crash_fixture.h"

namespace kx::testing {
namespace {

TEST_F(Crash, AKillAtAnyDiskSyncOfALevelCompletionLeavesAllOfItOrNone) {
  auto progress = [](Store& s) {
    return "missions " + std::to_string(s.get_int(Upgradepage::Totalmissionsunlocked)) + ", levels " +
           std::to_string(s.get_int(MyGamePrefs::UnlockedLevels)) + ", medals " +
           std::to_string(s.get_int(MyGamePrefs::TotalBadge)) + ", coins " +
           std::to_string(s.get_int(MyGamePrefs::TotalCash)) + ", stars \"" +
           s.get_string(MyGamePrefs::StarCount[0]) + "\"";
  };
  check_whole_or_none({"level 1 of 1_AbandonedCity won with 4 head-shots", "1_AbandonedCity",
                       [](Store& s) {
                         s.set_int(Upgradepage::Totalmissionsunlocked, 5);
                         s.set_int(MyGamePrefs::UnlockedLevels, 1);
                         s.set_string(MyGamePrefs::StarCount[0], "001");
                       },
                       [] {
                         GameManager& gm = *GameManager::myScript;
                         gm.HeadShotCount = 4;
                         gm.LevelComplete_Stuff();
                       },
                       progress, "missions 5, levels 1, medals 0, coins 0, stars \"001\"",
                       "missions 6, levels 2, medals 2, coins 900, stars \"111\""});
}

}  // namespace
}  // namespace kx::testing
