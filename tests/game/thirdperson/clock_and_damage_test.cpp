// The level clock and the player's health: the clock's label and colour, when it runs,
// and the damage rules, in a third-person level and beside a sniper-mission controller.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/scene/screen_overlay.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/mission/UIcontrol.h"
#include "tests/game/thirdperson/level_fixture.h"

namespace kx::testing {
namespace {

TEST_F(LevelTest, TheClockShowsTheTimeLeftRoundedUpAndTurnsRedBelowFiveSeconds) {
  struct Case {
    float left;
    const char* shows;
    bool red;
  };
  load(controller(1));
  frames(1);
  TimerScript& clock = *TimerScript::myScript;
  clock.Text_Time = Object::create("Clock")->add_component<Text>();
  const float dt = eng().headless_frame_time;
  // The label rounds up but the colour follows the exact time: 4.98 still shows 00:05 yet is
  // already red, while 5.0 is not. The last case comes after red ones, so it also shows that the
  // colour returns to white.
  for (Case c : {Case{64.2f, "01:05", false}, Case{60.0f, "01:00", false}, Case{5.0f, "00:05", false},
                 Case{4.98f, "00:05", true}, Case{3.5f, "00:04", true}, Case{0.3f, "00:01", true},
                 Case{600.0f, "10:00", false}}) {
    // The clock takes off one frame before it writes the label, so a frame is added first and the
    // label is made from exactly the time in the table.
    clock.TimerTimeInSec = c.left + dt;
    frames(1);
    EXPECT_NEAR(clock.TimerTimeInSec, c.left, 1e-4f);
    EXPECT_EQ(clock.Text_Time->text, c.shows) << c.left;
    EXPECT_EQ(clock.Text_Time->color, c.red ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1)) << c.left;
  }
}

TEST_F(LevelTest, TheClockStandsWhileStoppedOrOnceTheLevelHasEnded) {
  load(controller(2));
  frames(1);
  TimerScript& clock = *TimerScript::myScript;
  // One frame has already run, so the 120 seconds are short by that frame.
  EXPECT_FLOAT_EQ(clock.TimerTimeInSec, 120 - eng().headless_frame_time);  // level 2's time
  clock.Is_RunTimer = false;
  float left = clock.TimerTimeInSec;
  frames(30);
  EXPECT_FLOAT_EQ(clock.TimerTimeInSec, left);
  clock.Is_RunTimer = true;
  // The clock is switched on again here, so the game state alone must hold it.
  gm().CurrentGameState = GameManager::GameStates::At_LF;
  frames(30);
  EXPECT_FLOAT_EQ(clock.TimerTimeInSec, left);
}

TEST_F(LevelTest, ALevelTheTimeTableDoesNotCoverKeepsTheClocksOwnTimeAndSaysSo) {
  load(controller(4, "[90, 120]"));
  // Set after loading but before the first frame, which is when a time from the table would
  // replace it. The table has two entries and the level is 4, so 75 stays, less the one frame
  // allowed for by the tolerance.
  TimerScript::myScript->TimerTimeInSec = 75;
  frames(1);
  EXPECT_NEAR(TimerScript::myScript->TimerTimeInSec, 75, 0.02f);
  EXPECT_EQ(eng().log().count("GameManager.LevelTime has no time for level 4 (2 entries)"), 1u);
  EXPECT_EQ(eng().log().count("LevelManager.LevelPositions has no start position for level 4"), 1u);
  EXPECT_EQ(LevelManager::myScript->CurrentLevelPos.get(), nullptr);
}

TEST_F(LevelTest, DamageStopsAtZeroHealthAndIsIgnoredAfterwardsAndWhileTheClockIsStopped) {
  load(controller(1));
  frames(1);
  PlayerManager& player = *PlayerManager::myScript;
  player.PlayerHealth = 20;
  player.PlayerDamage(30);
  // 20 - 30 stops at 0 instead of going to -10.
  EXPECT_EQ(player.PlayerHealth, 0);
  player.PlayerDamage(10);
  EXPECT_EQ(player.PlayerHealth, 0);
  // Counts the times health ran out. The second hit, taken at 0 health, adds nothing.
  EXPECT_EQ(player.count, 1);

  player.PlayerHealth = 80;
  TimerScript::myScript->Is_RunTimer = false;  // an offer is showing
  player.PlayerDamage(10);
  EXPECT_EQ(player.PlayerHealth, 80);
  TimerScript::myScript->Is_RunTimer = true;
  player.PlayerDamage(10);
  EXPECT_EQ(player.PlayerHealth, 70);
}

TEST_F(LevelTest, AHitFlashesTheScreenBloodAndPlaysOneHurtSoundAtATime) {
  load(controller(1) + R"(, {"name": "Eye", "components": [{"type": "ScreenOverlay", "fadePerSecond": 0.5}]},
                        {"name": "Voice", "components": [{"type": "AudioSource", "playOnAwake": false}]})");
  frames(1);
  PlayerManager& player = *PlayerManager::myScript;
  AudioSource* voice = eng().find("Voice")->get_component<AudioSource>();
  player.Currentaudiosource = voice;
  player.Hurtsounds = {AudioClip::find("Hurt1"), AudioClip::find("Hurt2")};
  ScreenOverlay* blood = ScreenOverlay::first();
  ASSERT_NE(blood, nullptr);
  // Fixes the next random pick to index 1, which is Hurt2. The 0 queued later would pick Hurt1, so
  // an unchanged clip shows that the second hit did not replace the sound.
  eng().random().queue(1);
  player.PlayerDamage(5);
  EXPECT_FLOAT_EQ(blood->intensity, 0.45f);
  EXPECT_TRUE(voice->is_playing());
  EXPECT_EQ(voice->clip, AudioClip::find("Hurt2"));
  // While it plays, another hit keeps it.
  eng().random().queue(0);
  player.PlayerDamage(5);
  EXPECT_EQ(voice->clip, AudioClip::find("Hurt2"));
  seconds(0.5);
  // The second hit sets the intensity back to 0.45 rather than adding to it. Half a second at 0.5
  // per second takes off 0.25 and leaves 0.2, and the next second would take off 0.5 but stops at
  // 0.
  EXPECT_NEAR(blood->intensity, 0.2f, 0.02f);
  seconds(1);
  EXPECT_FLOAT_EQ(blood->intensity, 0);
}

// Beside a sniper-mission controller (no level clock), the damage is always taken, feeds the
// controller's health bar, and reaching 0 health offers a resume twice, then fails.
TEST_F(LevelTest, BesideASniperMissionControllerTheThirdDeathFailsTheMission) {
  // The scene has no TimerScript, so the rule that a stopped clock blocks damage has nothing to
  // act on here.
  load(R"({"name": "Controller", "components": [{"type": "UIcontrol"}, {"type": "PlayerManager"}]},
          {"name": "Bar", "components": [{"type": "Image"}]},
          {"name": "Resume", "active": false}, {"name": "Result", "active": false})",
       "THEME1");
  UIcontrol& ui = *UIcontrol::Obj;
  ui.Healthvalue = eng().find("Bar")->get_component<Image>();
  ui.Resumepageset = eng().find_path("Resume");
  ui.Levelcompleteset = eng().find_path("Result");
  frames(1);
  PlayerManager& player = *PlayerManager::myScript;
  player.PlayerDamage(35);
  EXPECT_EQ(player.PlayerHealth, 65);
  // The bar is filled by the share of health left: 65 of 100 gives 0.65.
  EXPECT_FLOAT_EQ(ui.Healthvalue->fill_amount, 0.65f);
  for (int death = 1; death <= 3; ++death) {
    player.PlayerHealth = 10;
    // Closes the page opened by the previous death, so that the check below sees what this death
    // did.
    ui.HideResumepage();
    player.PlayerDamage(25);
    EXPECT_EQ(player.PlayerHealth, 0);
    EXPECT_EQ(player.count, death);
    // Deaths 1 and 2 open the resume page. Death 3 leaves it closed and shows the result object
    // instead, which must stay hidden until then.
    EXPECT_EQ(ui.Isresumepageopened, death < 3) << death;
    EXPECT_EQ(ui.Levelcompleteset->active_self(), death == 3) << death;
  }
}

}  // namespace
}  // namespace kx::testing
