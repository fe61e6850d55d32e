// The bookkeeping of a won third-person level: unlock, medals, coins with head-shots and
// the star record, for both rules of the level slot.
#include <gtest/gtest.h>

#include "engine/store/store.h"
#include "game/progress/MyGamePrefs.h"
#include "game/progress/Upgradepage.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

struct Completion {
  const char* what;
  const char* scene;
  int level;
  int stored_unlocked;  // MyGamePrefs.UnlockedLevels before
  const char* record;   // the stored star record before (nullptr: absent)
  int head_shots, kills, bullets;
  // Expected afterwards:
  int unlocked;
  const char* star_key;
  const char* stars;
  int medals, coins;
};

std::ostream& operator<<(std::ostream& o, const Completion& c) {
  return o << c.what;
}

class CompletionTest : public LevelTest, public ::testing::WithParamInterface<Completion> {};

// A reward table of 30 slots: slot s pays (s % 3 + 1) medals and 100 x (s + 1) coins; slot 2
// is (2, 500) as in the level rules' example.
std::string rewards() {
  std::string t = "[";
  for (int s = 0; s < 30; ++s) {
    int coins = s == 2 ? 500 : 100 * (s + 1);
    t += (s ? ", [" : "[") + std::to_string(s == 2 ? 2 : s % 3 + 1) + ", " + std::to_string(coins) + "]";
  }
  return t + "]";
}

TEST_P(CompletionTest, PaysUnlocksAndKeepsEveryStar) {
  const Completion& c = GetParam();
  Store& store = prefs();
  store.set_int(MyGamePrefs::UnlockedLevels, c.stored_unlocked);
  if (c.record) store.set_string(c.star_key, c.record);
  load(controller(c.level, "[90, 90, 90]", rewards()), c.scene);
  frames(1);
  gm().HeadShotCount = c.head_shots;
  gm().TotalKills = c.kills;
  gm().ShootedBulletCount = c.bullets;
  frames(1);  // the accuracy follows the counters every frame
  gm().LevelComplete_Stuff();

  EXPECT_EQ(store.get_int(MyGamePrefs::UnlockedLevels), c.unlocked);
  EXPECT_EQ(store.get_string(c.star_key), c.stars);
  EXPECT_EQ(store.get_int(MyGamePrefs::TotalBadge), c.medals);
  EXPECT_EQ(store.get_int(MyGamePrefs::TotalCash), c.coins);
  // The menu's coins are apart from these.
  EXPECT_EQ(Upgradepage::CheckCash(), 0);
  // A stored record of the wrong length is reported; an absent one is normal.
  const bool odd = c.record && std::string(c.record).size() != 3;
  EXPECT_EQ(eng().log().count("not three characters"), odd ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompletionTest,
    ::testing::Values(
        // Level 3 of the first scene is slot 2: (2, 500) and 4 head-shots pay 2 medals and 900.
        Completion{"first scene, level 3 at the unlock front", "1_AbandonedCity", 3, 3, nullptr, 4, 10, 40, 4,
                   "StarCount3", "101", 2, 900},
        Completion{"first scene, an earlier level leaves the unlock", "1_AbandonedCity", 2, 4, nullptr, 0, 5,
                   50, 4, "StarCount2", "100", 2, 200},
        // Any other scene: level 3 is slot 27 ("StarCount28").
        Completion{"second scene, level 3 is slot 27", "2_HarbourRuins", 3, 0, nullptr, 0, 2, 100, 4,
                   "StarCount28", "100", 1, 2800},
        // The second star halves the head-shots: 0 / 2 >= 0 earns it with no kills at all.
        Completion{"no kills earns the second star", "1_AbandonedCity", 1, 0, "100", 0, 0, 0, 2, "StarCount1",
                   "110", 1, 100},
        Completion{"3 head-shots of 10 kills at 30% accuracy: third star, not second", "1_AbandonedCity", 1,
                   0, "100", 3, 10, 33, 2, "StarCount1", "101", 1, 400},
        Completion{"a star once earned stays", "1_AbandonedCity", 1, 0, "111", 0, 9, 90, 2, "StarCount1",
                   "111", 1, 100},
        Completion{"kills by explosives alone earn no accuracy star", "1_AbandonedCity", 1, 0, nullptr, 0, 3,
                   0, 2, "StarCount1", "100", 1, 100},
        // Records of the wrong length are read as three characters and stored so.
        Completion{"a short record", "1_AbandonedCity", 1, 0, "1", 0, 9, 90, 2, "StarCount1", "100", 1, 100},
        Completion{"a long record", "1_AbandonedCity", 1, 0, "01111", 0, 9, 90, 2, "StarCount1", "111", 1,
                   100}));

TEST_F(LevelTest, ASlotBeyondTheTablesPaysNothingAndStoresNoStarsButStillUnlocks) {
  load(controller(30), "2_HarbourRuins");  // slot 54: no reward entry, no star record
  frames(1);
  gm().LevelComplete_Stuff();
  Store& store = prefs();
  EXPECT_EQ(store.get_int(MyGamePrefs::UnlockedLevels), 31);
  EXPECT_EQ(store.get_int(MyGamePrefs::TotalBadge), 0);
  EXPECT_EQ(store.get_int(MyGamePrefs::TotalCash), 0);
  EXPECT_EQ(eng().log().count("has no reward for level slot 54"), 1u);
  EXPECT_EQ(eng().log().count("level slot 54 has no star record"), 1u);
}

TEST_F(LevelTest, AMissionOfTheMenuListUnlocksTheNextMissionByTheMenusRule) {
  struct Case {
    int stored, mission, expected;
  };
  for (Case c : {Case{5, 5, 6}, Case{3, 5, 6}, Case{9, 5, 9}, Case{5, 0, 5}}) {
    TearDown();
    SetUp();
    prefs().set_int(Upgradepage::Totalmissionsunlocked, c.stored);
    load(controller(1, "[90]", "[[1, 100]]", ", \"mission_number\": " + std::to_string(c.mission)));
    frames(1);
    gm().LevelComplete_Stuff();
    EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), c.expected)
        << c.stored << " " << c.mission;
  }
}

TEST_F(LevelTest, AccuracyIsKillsPerBulletAsAPercentage) {
  struct Case {
    int kills, bullets;
    float accuracy;
  };
  load(controller(1));
  for (Case c : {Case{8, 20, 40}, Case{1, 3, 100.0f / 3}, Case{3, 0, 0}, Case{12, 4, 300}}) {
    gm().TotalKills = c.kills;
    gm().ShootedBulletCount = c.bullets;
    frames(1);
    EXPECT_FLOAT_EQ(gm().Accuracy, c.accuracy) << c.kills << " / " << c.bullets;
  }
}

}  // namespace
}  // namespace kx::testing
