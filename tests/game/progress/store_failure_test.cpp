// A store that fails during play: the step it belonged to stores nothing, the rest of the
// step still runs, and the failure is reported.
#include <gtest/gtest.h>

#include <string>

#include "engine/store/store.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine/store/fault_vfs.h"
#include "tests/engine/store/other_writer.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class FailingStore : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    vfs = std::make_unique<FaultVfs>();  // before the game's store opens
    clear_store_failures();
  }
  void TearDown() override {
    close_prefs();
    vfs.reset();
    clear_store_failures();
    EngineTest::TearDown();
  }
  std::unique_ptr<FaultVfs> vfs;
};

TEST_F(FailingStore, ACompletionOnAFullDiskShowsItsResultAndStoresNothingOfIt) {
  UIcontrol::Levelselected = 1;
  prefs().set_int(Upgradepage::Totalmissionsunlocked, 1);
  eng().load_scene_now("THEME1");
  eng().step();
  UIcontrol* ui = UIcontrol::Obj.get();
  ASSERT_NE(ui, nullptr);

  vfs->disk_full(true);
  ui->ShowLevelComplete();
  vfs->disk_full(false);
  EXPECT_TRUE(ui->Levelcompleteset->active_in_hierarchy());
  EXPECT_EQ(ui->Totalreward->text, "500");
  EXPECT_EQ(ui->Totalcoinstext->text, "0");
  EXPECT_EQ(store_failures().count, 1);
  EXPECT_NE(store_failures().last.find("the disk is full"), std::string::npos) << store_failures().last;
  EXPECT_EQ(log().count("store failed: " + prefs().path()), 1u);
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 1);
  EXPECT_EQ(Upgradepage::CheckCash(), 0);
  // The store itself is sound again once the disk has room.
  Upgradepage::Addcash(20);
  EXPECT_EQ(Upgradepage::CheckCash(), 20);
  EXPECT_EQ(store_failures().count, 1);
}

// Another program holding the store is a failure only for a step that has something to
// write: opening the menu on a store with every default, or winning a mission already won.
TEST_F(FailingStore, ALockedStoreIsNoFailureWhenNothingIsToBeWritten) {
  UIcontrol::Levelselected = 1;
  Upgradepage::Initializedata();
  prefs().set_int(Upgradepage::Totalmissionsunlocked, 3);
  eng().load_scene_now("THEME1");
  eng().step();
  {
    OtherWriter other(prefs().path());
    Upgradepage::Initializedata();
    UIcontrol::Obj->ShowLevelComplete();
    EXPECT_EQ(store_failures().count, 0) << store_failures().last;
    UIcontrol::start_mission(3);  // the highest unlocked one pays: that write must wait
    eng().step();
    UIcontrol::Obj->ShowLevelComplete();
    EXPECT_EQ(store_failures().count, 1);
    EXPECT_NE(store_failures().last.find("locked by another program"), std::string::npos);
  }
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 3);
}

TEST_F(FailingStore, AGunWhoseUnlockCannotBeStoredCostsNothing) {
  prefs().set_int(Upgradepage::Totalcash, 1000);
  eng().load_scene_now("Menu");
  eng().step();
  Upgradepage* page = Upgradepage::Obj.get();
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* name;
    std::string guns;
    bool full;
  };
  for (const Case& c : {Case{"full disk", Upgradepage::kDefaultGunsUnlocked, true},
                        Case{"unlock string too short for the gun", "1", false}}) {
    SCOPED_TRACE(c.name);
    prefs().set_string(Upgradepage::Gunsunlocked, c.guns);
    vfs->disk_full(c.full);
    Upgradepage::Gunindexvalue = 1;  // 500 coins
    page->Purchasegunnow();
    vfs->disk_full(false);
    EXPECT_EQ(Upgradepage::CheckCash(), 1000);
    EXPECT_EQ(prefs().get_string(Upgradepage::Gunsunlocked), c.guns);
    EXPECT_EQ(page->Availablecahtext->text, "1000");
  }
  EXPECT_EQ(store_failures().count, 1);
}

}  // namespace
}  // namespace kx::testing
