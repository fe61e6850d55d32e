// The progress store: the keys' defaults, the coin operations and the gun unlock string.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/store/store.h"
#include "game/progress/Counters.h"
#include "game/progress/MyGamePrefs.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine/store/temp_dir.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// Runs the progress operations against a real store in a temporary folder and reads the results
// back through the same prefs() connection. Each test starts with no keys at all, so one that
// needs the defaults calls Initializedata itself. Some checks spell the keys out instead of using
// the constants, which pins the names that saved progress is stored under. The later tests cover
// the limits of the 32-bit counters and the statics that the registry resets.
class Progress : public EngineTest {
 protected:
  // The store is closed before the directory changes, so that the next prefs() opens a file in the
  // new folder instead of keeping a connection to the old one.
  void SetUp() override {
    EngineTest::SetUp();
    close_prefs();
    set_data_dir(dir.path());
  }
  // Closes the store while its folder still exists; dir is destroyed only after TearDown.
  void TearDown() override {
    close_prefs();
    set_data_dir("");
    EngineTest::TearDown();
  }
  Store& store() { return prefs(); }
  TempDir dir;
};

TEST_F(Progress, FirstStartWritesEveryDefaultAndASecondStartChangesNothing) {
  Upgradepage::Initializedata();
  EXPECT_EQ(store().get_string("GunsunlockedCounterkorvantix"), "10000000000000000000000");
  EXPECT_EQ(store().get_int("TotalcashCounterkorvantix"), 0);
  // get_int also gives 0 for a missing key, so only has() shows that the default was written.
  EXPECT_TRUE(store().has("TotalcashCounterkorvantix"));
  EXPECT_EQ(store().get_int("TotalmissionsunlockedCounterkorvantix"), 1);
  EXPECT_EQ(store().get_int("SensitivityvalueCounterkorvantix"), 5);
  EXPECT_EQ(store().get_int("GrenadesavailableCounterkorvantix"), 2);

  // 700 and 4 differ from the defaults 0 and 1, so a second start that wrote them again would be
  // noticed.
  store().set_int(Upgradepage::Totalcash, 700);
  store().set_int(Upgradepage::Totalmissionsunlocked, 4);
  Upgradepage::Initializedata();
  EXPECT_EQ(store().get_int(Upgradepage::Totalcash), 700);
  EXPECT_EQ(store().get_int(Upgradepage::Totalmissionsunlocked), 4);
}

TEST_F(Progress, KeysAlreadyPresentKeepTheirValueWhateverItIs) {
  struct Case {
    std::string key;
    int value;
  };
  // Presence decides, not value: a stored 0 must not be taken for missing and turned into 1
  // mission, 5 for sensitivity or 2 grenades. The coins default to 0 themselves, so -40 is the row
  // that would expose an overwrite there.
  for (const Case& c : {Case{Upgradepage::Totalcash, 0}, Case{Upgradepage::Grenadesavailable, 0},
                        Case{Upgradepage::Totalmissionsunlocked, 0}, Case{Upgradepage::Sensitivityvalue, 0},
                        Case{Upgradepage::Totalcash, -40}}) {
    store().remove_all();
    store().set_int(c.key, c.value);
    Upgradepage::Initializedata();
    EXPECT_EQ(store().get_int(c.key), c.value) << c.key;
  }
  // A string shorter than the 23-character default is kept as it is, not padded.
  store().remove_all();
  store().set_string(Upgradepage::Gunsunlocked, "11");
  Upgradepage::Initializedata();
  EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), "11");
}

// Deductcash does not refuse: 950 less 1000 leaves -50. A check that the player can pay has to
// come before the call.
TEST_F(Progress, CoinsAreReadModifyWriteWithoutBounds) {
  store().set_int(Upgradepage::Totalcash, 250);
  Upgradepage::Addcash(1000);
  EXPECT_EQ(Upgradepage::CheckCash(), 1250);
  Upgradepage::Deductcash(300);
  EXPECT_EQ(Upgradepage::CheckCash(), 950);
  Upgradepage::Deductcash(1000);
  EXPECT_EQ(Upgradepage::CheckCash(), -50);
  EXPECT_EQ(store().get_int("TotalcashCounterkorvantix"), -50);
}

// Without Initializedata there are no keys, so missions read 0 and not the default 1, and the gun
// string is empty.
TEST_F(Progress, AMissionStartedWithoutTheMenuReadsZeroes) {
  EXPECT_EQ(Upgradepage::CheckCash(), 0);
  EXPECT_EQ(store().get_int(Upgradepage::Totalmissionsunlocked), 0);
  EXPECT_EQ(store().get_int(Upgradepage::Sensitivityvalue), 0);
  EXPECT_EQ(store().get_int(Upgradepage::Grenadesavailable), 0);
  EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), "");
}

// The index is the character's position from 0: gun 3 sets the fourth character, a repeat changes
// nothing, and 22 is the last of the 23.
TEST_F(Progress, UnlockingAGunSetsOnlyItsCharacter) {
  Upgradepage::Initializedata();
  Upgradepage::Unlockbikenow(3);
  EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), "10010000000000000000000");
  Upgradepage::Unlockbikenow(3);
  EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), "10010000000000000000000");
  Upgradepage::Unlockbikenow(22);
  EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), "10010000000000000000001");
}

TEST_F(Progress, AnIndexOutsideTheStoredStringChangesNothing) {
  for (const char* stored : {"10000000000000000000000", "10", ""}) {
    store().set_string(Upgradepage::Gunsunlocked, stored);
    for (int i : {-1, 23, 100}) {
      if (i >= 0 && i < static_cast<int>(std::string(stored).size())) continue;
      Upgradepage::Unlockbikenow(i);
      EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), stored) << "index " << i;
    }
  }
  // The limit is the length of the stored string, not the number of guns: index 1 is the last one
  // valid in "10".
  store().set_string(Upgradepage::Gunsunlocked, "10");
  Upgradepage::Unlockbikenow(1);
  EXPECT_EQ(store().get_string(Upgradepage::Gunsunlocked), "11");
}

TEST_F(Progress, CountersAreHeldAtTheirLimitInsteadOfWrapping) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  struct Case {
    int32_t value;
    int64_t change;
    int32_t result;
    bool logged;
  };
  // Reaching a limit exactly is not an overflow: kMax - 5 plus 5 gives kMax silently, while plus 6
  // gives the same value and one log line. The change is 64 bits wide, so it can exceed the
  // counter's range by itself.
  for (const Case& c :
       {Case{250, 1000, 1250, false}, Case{kMax - 5, 5, kMax, false}, Case{kMax - 5, 6, kMax, true},
        Case{kMax, 1, kMax, true}, Case{kMin + 1, -1, kMin, false}, Case{kMin, -1, kMin, true},
        Case{0, INT64_MAX, kMax, true}, Case{0, INT64_MIN, kMin, true}, Case{kMax, -1, kMax - 1, false},
        Case{-20, 5, -15, false}}) {
    SCOPED_TRACE(std::to_string(c.value) + " changed by " + std::to_string(c.change));
    // The rows share one log, so each is judged by the lines it adds.
    size_t before = log().count("held at");
    EXPECT_EQ(Counters::add(c.value, c.change, "coins"), c.result);
    EXPECT_EQ(log().count("coins held at") - before, c.logged ? 1u : 0u);
  }
}

TEST_F(Progress, CoinsAndGrenadesInTheStoreNeverWrap) {
  // The plain sum would be 2147484547, which is 900 above the limit and would wrap to a negative
  // balance.
  store().set_int(Upgradepage::Totalcash, INT32_MAX - 100);
  Upgradepage::Addcash(1000);
  EXPECT_EQ(Upgradepage::CheckCash(), INT32_MAX);
  store().set_int(Upgradepage::Totalcash, INT32_MIN + 10);
  Upgradepage::Deductcash(500);
  EXPECT_EQ(Upgradepage::CheckCash(), INT32_MIN);
  EXPECT_EQ(log().count("coins held at"), 2u);
}

TEST_F(Progress, ThirdPersonKeysAreApartFromTheUpgradePageKeys) {
  EXPECT_EQ(MyGamePrefs::TotalCash, "TotalCashA");
  EXPECT_NE(MyGamePrefs::TotalCash, Upgradepage::Totalcash);
  // An assertion, because the element checks below would read out of bounds on a shorter list.
  // Entry i holds the number i + 1.
  ASSERT_EQ(MyGamePrefs::StarCount.size(), 50u);
  EXPECT_EQ(MyGamePrefs::StarCount.front(), "StarCount1");
  EXPECT_EQ(MyGamePrefs::StarCount[9], "StarCount10");
  EXPECT_EQ(MyGamePrefs::StarCount.back(), "StarCount50");

  store().set_int(MyGamePrefs::TotalCash, 5000);
  EXPECT_EQ(Upgradepage::CheckCash(), 0);
}

// Statics outlive a single scene, so both are changed first to show that the reset restores their
// initial values, including one element inside a list.
TEST_F(Progress, TheChosenGunIsAStaticThatResetsToGunZero) {
  Upgradepage::Gunindexvalue = 7;
  MyGamePrefs::StarCount[0] = "changed";
  Registry::get().reset_statics();
  EXPECT_EQ(Upgradepage::Gunindexvalue, 0);
  EXPECT_EQ(MyGamePrefs::StarCount[0], "StarCount1");
  EXPECT_EQ(Upgradepage::Totalcash, "TotalcashCounterkorvantix");
}

}  // namespace
}  // namespace kx::testing
