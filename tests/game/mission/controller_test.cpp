// UIcontrol: the timer text, the revive offer, the outcomes and their writes to the store.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "game/progress/Upgradepage.h"
#include "tests/game/mission/mission_fixture.h"

namespace kx::testing {
namespace {

using Controller = MissionTest;

// Fractions are cut off, not rounded: 59.5 shows 0:59 and 3599.9 shows 59:59. Minutes have no
// upper limit and never turn into hours, so 6009 is 100 * 60 + 9, shown as 100:09.
TEST(Timertext, MinutesAndTwoDigitSecondsNeverBelowZero) {
  struct Case {
    float left;
    const char* shown;
  };
  for (Case c : {Case{75, "1:15"}, Case{59.5f, "0:59"}, Case{60, "1:00"}, Case{0.4f, "0:00"}, Case{0, "0:00"},
                 Case{-0.01f, "0:00"}, Case{-75, "0:00"}, Case{600, "10:00"}, Case{3599.9f, "59:59"},
                 Case{65, "1:05"}, Case{6009, "100:09"}, Case{36000, "600:00"}})
    EXPECT_EQ(UIcontrol::format_time(c.left), c.shown) << c.left;
}

// The time table is indexed by the mission number itself. The first frame both loads the value and
// takes one frame's time from it, hence the subtraction in the check.
TEST_F(Controller, TheMissionTimeComesFromTheTableOfTheChosenMission) {
  for (int mission : {1, 2, 3}) {
    TearDown();
    SetUp();
    UIcontrol::Levelselected = mission;
    make_controller();
    // The tutorial object must be assigned before the first frame, which leaves it on for mission
    // 1 and switches it off for the others.
    ui->Tutorialset = Object::create("Tutorial");
    frames(1);
    EXPECT_NEAR(ui->LevelTimervalue, ui->AllLevelTimervalues[mission] - delta_time(), 1e-4);
    EXPECT_EQ(ui->Tutorialset->active_self(), mission == 1);
  }
}

TEST_F(Controller, AMissionMissingFromTheTablesKeepsItsSixtySecondsAndPaysNothing) {
  UIcontrol::Levelselected = 9;
  make_controller();
  frames(1);
  EXPECT_NEAR(ui->LevelTimervalue, 60 - delta_time(), 1e-4);
  // Making mission 9 the highest unlocked one removes the other reason for paying nothing, that of
  // a mission won before. The zero therefore comes from the missing table entry.
  prefs().set_int(Upgradepage::Totalmissionsunlocked, 9);
  ui->ShowLevelComplete();
  EXPECT_EQ(Upgradepage::CheckCash(), 0);
  EXPECT_EQ(ui->Totalreward->text, "0");
}

// The text follows the time every frame, also when it is set back up (a revive's new minute).
TEST_F(Controller, TheTimerTextFollowsTheTimeEachFrame) {
  make_controller();
  frames(1);
  struct Case {
    float left;
    const char* shown;
    float min, sec;
  };
  for (Case c : {Case{61.5f, "1:01", 1, 1}, Case{61.4f, "1:01", 1, 1}, Case{60.5f, "1:00", 1, 0},
                 Case{59.5f, "0:59", 0, 59}, Case{61.5f, "1:01", 1, 1}, Case{121.5f, "2:01", 2, 1},
                 Case{1.5f, "0:01", 0, 1}}) {
    // The frame takes its own time off before it writes the text, so that amount is added first
    // and the text is made from c.left itself.
    ui->LevelTimervalue = c.left + delta_time();
    frames(1);
    EXPECT_EQ(ui->LevelTimertext->text, c.shown) << c.left;
    EXPECT_EQ(ui->niceTime, c.shown) << c.left;
    EXPECT_EQ(ui->Min, c.min) << c.left;
    EXPECT_EQ(ui->Sec, c.sec) << c.left;
  }
}

// The remaining 0.01 s is less than a frame of 1/60 s, so the time falls just below zero and is
// shown as 0:00. The offer opens only when the next frame finds the time used up.
TEST_F(Controller, TheFrameThatCrossesZeroShowsZeroAndTheNextOpensTheTimeOffer) {
  make_controller();
  frames(1);
  ui->LevelTimervalue = 0.01f;
  frames(1);
  EXPECT_EQ(ui->LevelTimertext->text, "0:00");
  EXPECT_FALSE(ui->Isresumepageopened);
  frames(1);
  EXPECT_TRUE(ui->Isresumepageopened);
  EXPECT_TRUE(UIcontrol::IsgamePaused);
  EXPECT_TRUE(ui->Resumepageset->active_self());
  EXPECT_EQ(ui->Resumetypetext->text, "GET MORE TIME NOW!");
}

// Resumegame gives back whatever ran out. Here that is the time, so health stays at 30 and is not
// set to the 50 that a revival gives.
TEST_F(Controller, TheVideoAfterTheTimeRanOutGivesSixtySecondsAndLeavesHealthAlone) {
  make_controller();
  make_player();
  frames(1);
  player->Health = 30;
  ui->LevelTimervalue = 0;
  frames(1);
  ASSERT_TRUE(ui->Isresumepageopened);
  ui->Resumegame();
  EXPECT_FLOAT_EQ(ui->LevelTimervalue, 60);
  EXPECT_FLOAT_EQ(player->Health, 30);
  EXPECT_FALSE(UIcontrol::IsgamePaused);
  EXPECT_FALSE(ui->Resumepageset->active_self());
}

TEST_F(Controller, DeathsOfferARevivalTwiceAndTheThirdFailsAtOnce) {
  make_controller();
  make_player();
  frames(1);
  for (int death = 1; death <= 2; ++death) {
    SCOPED_TRACE(death);
    // No frame runs between this reading and the check after the revival, so the time must match
    // exactly: a revival after a death adds none.
    float time_left = ui->LevelTimervalue;
    player->Checkhealth(200);
    EXPECT_TRUE(player->Isdead);
    EXPECT_TRUE(ui->Isresumepageopened);
    EXPECT_EQ(ui->Resumetypetext->text, "GET 50% HEALTH NOW!");
    player->Checkhealth(10);  // while dead: nothing
    EXPECT_EQ(player->Nooftimesdead, death);
    ui->Resumegame();
    EXPECT_FLOAT_EQ(player->Health, 50);
    EXPECT_FALSE(player->Isdead);
    EXPECT_FLOAT_EQ(ui->LevelTimervalue, time_left);
    EXPECT_FLOAT_EQ(ui->Healthvalue->fill_amount, 0.5f);
    frames(1);
  }
  // A hit of 50 on a health of 50 leaves exactly 0, which already counts as dead. Being the third
  // death, it goes straight to the end page with no reward.
  player->Checkhealth(50);
  EXPECT_FALSE(ui->Isresumepageopened);
  EXPECT_TRUE(ui->Levelcompleteset->active_self());
  EXPECT_EQ(ui->Totalreward->text, "0");
}

// The countdown runs on game time: 294 frames use 4.9 s of it, and the 3 s at time scale 0 use
// none. Six more frames then complete the 5 s.
TEST_F(Controller, AnUntakenOfferFailsTheMissionAfterFiveSecondsOfGameTime) {
  make_controller();
  frames(1);
  ui->ShowResuemPage();
  frames(294);  // 4.9 s
  EXPECT_TRUE(ui->Isresumepageopened);
  EXPECT_FALSE(ui->Levelcompleteset->active_self());
  set_time_scale(0);  // the pause page holds the countdown
  seconds(3);
  EXPECT_TRUE(ui->Isresumepageopened);
  set_time_scale(1);
  // 5 s is 300 frames of 1/60 s: the offer fails on the 300th, not a frame or a step later.
  frames(5);
  EXPECT_TRUE(ui->Isresumepageopened);
  frames(1);
  EXPECT_FALSE(ui->Isresumepageopened);
  EXPECT_TRUE(ui->Levelcompleteset->active_self());
  // The countdown is back at its full 5 s, ready for another offer, and the failed mission has
  // written no unlock to the store.
  EXPECT_FLOAT_EQ(ui->timervalue, 5);
  EXPECT_FALSE(prefs().has(Upgradepage::Totalmissionsunlocked));
}

// Mission 3 is the highest unlocked, so winning it raises the count to 4 and adds its 300 to the
// 50 in the store. The second call must find the win already recorded, or it would unlock and pay
// again.
TEST_F(Controller, WinningTheHighestUnlockedMissionUnlocksTheNextAndPaysOnce) {
  UIcontrol::Levelselected = 3;
  prefs().set_int(Upgradepage::Totalmissionsunlocked, 3);
  prefs().set_int(Upgradepage::Totalcash, 50);
  make_controller();
  frames(1);
  ui->ShowLevelComplete();
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 4);
  EXPECT_EQ(Upgradepage::CheckCash(), 350);
  EXPECT_EQ(ui->Totalreward->text, "300");
  EXPECT_EQ(ui->Totalcoinstext->text, "350");
  ui->ShowLevelComplete();  // the helicopter and the last wave both complete
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 4);
  EXPECT_EQ(Upgradepage::CheckCash(), 350);
}

// Mission 2 is below the highest unlocked one, so neither the count nor the cash changes. The page
// still shows the mission's reward of 200, so that text does not tell whether anything was paid.
TEST_F(Controller, WinningAMissionWonBeforeChangesNothingInTheStore) {
  UIcontrol::Levelselected = 2;
  prefs().set_int(Upgradepage::Totalmissionsunlocked, 4);
  make_controller();
  frames(1);
  ui->ShowLevelComplete();
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 4);
  EXPECT_EQ(Upgradepage::CheckCash(), 0);
  EXPECT_EQ(ui->Totalreward->text, "200");
}

// The hits come at 0 and 0.2 s. The flash is still on at 0.4 s, counted from the first hit, and
// off by 0.6 s, which is 0.4 s after the second. The health bar shows health / 100, so 90 fills
// 0.9 of it.
TEST_F(Controller, TheHitFlashComesOnWithEachHealthChangeAndGoesOffAgain) {
  make_controller();
  make_player();
  frames(1);
  player->Checkhealth(10);
  EXPECT_TRUE(ui->Hiteffect->object().active_self());
  EXPECT_FLOAT_EQ(ui->Healthvalue->fill_amount, 0.9f);
  seconds(0.2);
  player->Checkhealth(10);
  seconds(0.2);
  EXPECT_TRUE(ui->Hiteffect->object().active_self());  // the second hit restarted it
  seconds(0.2);
  EXPECT_FALSE(ui->Hiteffect->object().active_self());
}

}  // namespace
}  // namespace kx::testing
