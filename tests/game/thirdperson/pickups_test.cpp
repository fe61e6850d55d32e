// The medical kit and the enemy health bar.
#include <gtest/gtest.h>

#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progress/MyGamePrefs.h"
#include "game/thirdperson/EnemyHealthBar.h"
#include "game/thirdperson/MedKitManager.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

TEST_F(LevelTest, AMedicalKitRestoresFullHealthAndIsSpentOnlyWhenItHelps) {
  struct Case {
    int kits, health;
    int kits_after, health_after;
    bool none;
  };
  // At full health the kit is kept (3 stays 3), while 99 is already low enough to spend the last
  // one. With no kits health stays at 40, and a negative count is treated like zero: -2 is neither
  // used nor reset.
  for (Case c : {Case{3, 100, 3, 100, false}, Case{3, 40, 2, 100, false}, Case{1, 99, 0, 100, false},
                 Case{0, 40, 0, 40, true}, Case{-2, 40, -2, 40, true}}) {
    // The framework's own SetUp and TearDown run once around the whole loop, so each row restarts
    // the engine by hand. The log count depends on it: a "No Med Kits" line kept from the fourth
    // row would make the fifth count 2.
    TearDown();
    SetUp();
    prefs().set_int(MyGamePrefs::TotalMedKit, c.kits);
    load(controller(1) +
         R"(, {"name": "Kits", "components": [{"type": "MedKitManager"}, {"type": "Text"}]})");
    auto* kits = eng().find("Kits")->get_component<MedKitManager>();
    // The scene text leaves this reference unset, so it is wired before the first frame, after
    // which the label must show the stored count.
    kits->Text_MedKitCount = kits->object().get_component<Text>();
    frames(1);
    EXPECT_EQ(kits->Text_MedKitCount->text, std::to_string(c.kits));
    PlayerManager::myScript->PlayerHealth = c.health;
    kits->CheckMedKit();
    frames(1);
    EXPECT_EQ(prefs().get_int(MyGamePrefs::TotalMedKit), c.kits_after) << c.kits << " " << c.health;
    EXPECT_EQ(PlayerManager::myScript->PlayerHealth, c.health_after) << c.kits << " " << c.health;
    EXPECT_EQ(kits->Text_MedKitCount->text, std::to_string(c.kits_after));
    EXPECT_EQ(eng().log().count("No Med Kits"), c.none ? 1u : 0u);
  }
}

TEST_F(EngineTest, TheEnemyHealthBarShowsItsBackgroundOnlyWithHealthLeft) {
  Object* o = Object::create("Bar");
  auto* bar = o->add_component<EnemyHealthBar>();
  bar->HealthBar = Object::create("Fill")->add_component<Image>();
  bar->HealthBarBG = Object::create("Back")->add_component<Image>();
  frames(1);
  EXPECT_EQ(EnemyHealthBar::myScript.get(), bar);
  bar->ShowBarPercentage(0.4f);
  EXPECT_TRUE(bar->HealthBarBG->enabled());
  EXPECT_FLOAT_EQ(bar->HealthBar->fill_amount, 0.4f);
  // Zero must still be written to the fill, replacing the earlier 0.4, as well as switching the
  // background off.
  bar->ShowBarPercentage(0);
  EXPECT_FALSE(bar->HealthBarBG->enabled());
  EXPECT_FLOAT_EQ(bar->HealthBar->fill_amount, 0);
}

}  // namespace
}  // namespace kx::testing
