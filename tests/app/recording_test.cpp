// Session recordings: a mission played in the window with mouse, wheel and keys, recorded
// and replayed headless to the same end; recordings that a kill cut short or a crash
// ended, replayed up to their last complete frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <sstream>

#include "app/scenario_parser.h"
#include "app/scenario_runner.h"
#include "app/session_recorder.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"
#include "tests/app/window_events.h"
#include "tests/engine/render/display.h"
#include "tests/engine_fixture.h"

namespace kx::scenario {
namespace {

using testing::key;
using testing::mouse_button;
using testing::mouse_motion;
using testing::wheel;

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where a session ended: what the recording must bring the replay to.
struct End {
  std::string scene;
  bool over = false;
  std::string result;  // the result page's title
  int kills = 0, headshots = 0, coins = 0, grenades = 0, unlocked = 0;
  long long frame = 0;
  bool operator==(const End&) const = default;
};

std::ostream& operator<<(std::ostream& o, const End& e) {
  return o << e.scene << (e.over ? " over (" + e.result + ")" : " in play") << ", kills " << e.kills
           << ", head-shots " << e.headshots << ", coins " << e.coins << ", grenades " << e.grenades
           << ", unlocked " << e.unlocked << ", frame " << e.frame;
}

End end_now() {
  End e;
  Engine& eng = Engine::get();
  e.scene = eng.active_scene_name();
  if (UIcontrol* ui = UIcontrol::Obj.get()) {
    e.over = ui->is_mission_over;
    if (e.over && ui->Levelstatustitle && ui->Levelstatustitle->sprite)
      e.result = ui->Levelstatustitle->sprite->name;
  }
  e.kills = UIcontrol::Noofenemieskilled;
  e.headshots = UIcontrol::Noofheadshots;
  e.coins = prefs().get_int("TotalcashCounterkorvantix");
  e.grenades = prefs().get_int("GrenadesavailableCounterkorvantix");
  e.unlocked = prefs().get_int("TotalmissionsunlockedCounterkorvantix");
  e.frame = static_cast<long long>(eng.clock().frame);
  return e;
}

// Replays `file` headless as `korvantix scenario` does; `end` gets where it got.
int replay(const std::string& file, End& end, std::string& out) {
  RunOptions o;
  o.file = file;
  o.ended = [&] { end = end_now(); };
  std::ostringstream s;
  int status = run_scenario_file(o, s);
  out = s.str();
  return status;
}

class RecordingTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    file_ = temp_file("session.scn");
  }
  // The start of `korvantix play [--mission N] [--autopilot] --record FILE` (mission 0:
  // the first scene of the build list).
  std::unique_ptr<SessionRecorder> start(int mission, bool autopilot, uint64_t seed) {
    apply_start_state(eng(), seed);
    input().test_keys = false;
    auto rec = std::make_unique<SessionRecorder>(file_, seed);
    if (mission > 0) {
      rec->start_mission(mission);
      UIcontrol::start_mission(mission);
    } else {
      rec->start_scene(eng().build_list()[0]);
      eng().load_scene(0);
    }
    if (autopilot) {
      rec->autopilot_on();
      Autopilot::set(true);
    }
    return rec;
  }
  std::string file_;
};

TEST_F(RecordingTest, AMissionPlayedInTheWindowReplaysHeadlessToTheSameEnd) {
  KX_REQUIRE_DISPLAY();
  // A small window keeps the software renderer quick; the replay takes its size.
  const Vec2 screen{320, 180};
  // The game from its first scene, the built-in player switched on (it waits for a mission).
  auto rec = start(0, true, 7);
  WindowOptions o;
  o.width = static_cast<int>(screen.x);
  o.height = static_cast<int>(screen.y);
  o.audio = false;
  o.vsync = false;
  o.fixed_step = true;
  o.frames = 100000;  // driven here, at full speed
  // The first start switches the window to full screen: the mouse follows the window's
  // size as it is now. The player's mouse: the welcome gift claimed, the game-services sign-in declined,
  // through the menu to mission 1, each button clicked once it has shown for 0.6 s; in the mission, beside
  // the built-in player, a grenade thrown (it costs one from the store), the view dragged away and the wheel
  // turned (the built-in player has to find its targets again), a key pressed and released.
  const char* const menu[] = {"AdManager/Canvas/WelcomeGiftPage/PopUp/Claim",
                              "GameServicesOverlay/Dialog/NotNow",
                              "Canvas/Menupage/Missions",
                              "Canvas/Missionselectionpage/Missionlist/Mission 1",
                              "Canvas/Gunupgradepopup/Close",
                              "Canvas/Upgradepage/Play"};
  size_t next = 0;
  int shown_at = -1, mission_at = -1, thrown_at = -1;
  std::optional<Vec2> pressed;
  auto click = [&](Vec2 at) {
    mouse_button(at, true, kx::input().screen_size());
    pressed = at;
  };
  o.on_frame = [&](int frame) {
    if (pressed) {  // a click is a press and, a frame later, the release
      mouse_button(*pressed, false, kx::input().screen_size());
      pressed.reset();
      return;
    }
    if (next < std::size(menu)) {
      Object* button = eng().find(menu[next]);
      if (!button || !button->active_in_hierarchy()) return;
      if (shown_at < 0) shown_at = frame;
      if (frame < shown_at + 36) return;
      std::optional<Vec2> at = ui_screen_center(*button);
      ASSERT_TRUE(at) << menu[next];
      click(*at);
      ++next;
      shown_at = -1;
      return;
    }
    Playercontrol* p = Playercontrol::Obj.get();
    UIcontrol* ui = UIcontrol::Obj.get();
    if (!p || !ui) return;
    if (mission_at < 0) mission_at = frame;
    const int t = frame - mission_at;
    // Once the soldier stands at his post with the tutorial closed.
    if (thrown_at < 0 && t >= 90 && !p->IsRunning && ui->Tutorialset &&
        !ui->Tutorialset->active_in_hierarchy()) {
      Object* button = eng().find("Canvas/Controls/Grenade");
      ASSERT_NE(button, nullptr);
      std::optional<Vec2> at = ui_screen_center(*button);
      ASSERT_TRUE(at);
      click(*at);
      thrown_at = t;
    }
    if (t == 200) mouse_button({160, 100}, true, kx::input().screen_size());
    if (t > 200 && t < 210)
      mouse_motion({160.0f + 7 * static_cast<float>(t - 200), 100}, kx::input().screen_size());
    if (t == 210) mouse_button({223, 100}, false, kx::input().screen_size());
    if (t == 260) wheel(-2);
    if (t == 300) key(SDLK_c, true);
    if (t == 303) key(SDLK_c, false);
  };
  rec->attach(o.on_frame, o.before_step);
  Window w;
  ASSERT_EQ(w.open(o), kWindowOk);
  // Played until the result page has been up a second, within a mission's length.
  int after = -1;
  while (after < 60 && w.frames_run() < 4000) {
    ASSERT_TRUE(w.frame());
    w.show();
    UIcontrol* ui = UIcontrol::Obj.get();
    if (after >= 0 || (ui && ui->is_mission_over)) ++after;
  }
  w.close();
  rec->finish();
  const End played = end_now();
  ASSERT_EQ(next, std::size(menu)) << "the menu was not clicked through";
  ASSERT_TRUE(played.over) << played;
  EXPECT_GT(played.kills, 0) << played;
  EXPECT_GT(played.coins, 0) << played;
  EXPECT_EQ(played.grenades, 1) << "the grenade thrown with the mouse: " << played;

  const std::string text = read_file(file_);
  for (const char* fed :
       {"load \"Startup\"", "autopilot on", "touch-down 0 ", "touch-move 0 ", "touch-up 0",
        "key-down \"mouse 0\"", "key-down \"c\"", "key-up \"c\"", "scroll -0.2", "screen 320 180"})
    EXPECT_NE(text.find(fed), std::string::npos) << "the recording lacks \"" << fed << "\":\n" << text;

  engine_.reset();
  close_prefs();
  End replayed;
  std::string out;
  EXPECT_EQ(replay(file_, replayed, out), 0) << out << text;
  EXPECT_EQ(replayed, played) << out;
  EXPECT_NE(out.find("scenario: "), std::string::npos);
  EXPECT_EQ(out.find(" 0 passed"), std::string::npos) << "the recording checks nothing: " << out;
}

// A session that a kill stopped mid-line: every cut replays the complete lines before it
// and no more, whatever the cut split.
TEST_F(RecordingTest, ARecordingCutShortReplaysUpToItsLastCompleteLine) {
  auto rec = start(1, true, 3);
  for (int i = 0; i < 200; ++i) {
    rec->input_begins();
    if (i == 40) input().feed_touch_down(0, {640, 360});
    if (i == 41) input().feed_touch_move(0, {700.25f, 380});
    if (i == 42) input().feed_touch_up(0);
    rec->input_ends();
    eng().step();
  }
  rec->finish();
  engine_.reset();
  close_prefs();
  const std::string whole = read_file(file_);

  struct Cut {
    const char* what;
    std::string at;  // the cut falls inside the first line that starts so
    size_t into;     // characters of it kept
  };
  const Cut cuts[] = {
      {"a frame count cut to fewer digits", "frames 30", 8},
      {"a touch cut inside its position", "touch-move 0 ", 15},
      {"a command cut to its name", "touch-up", 5},
      {"a check cut before its value", "expect scene", 15},
      {"the whole of a line but its newline", "frames 30", 9},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.what);
    size_t line = whole.find("\n" + c.at);
    ASSERT_NE(line, std::string::npos) << c.at;
    const std::string kept = whole.substr(0, line + 1 + c.into);
    const std::string complete = kept.substr(0, line + 1);
    // What the complete lines run: the start's frames and every frames line.
    long long expected = 0;
    std::istringstream lines(complete);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("frames ", 0) == 0) expected += std::stoll(l.substr(7));
    const std::string cut_file = temp_file("cut.scn");
    std::ofstream(cut_file, std::ios::binary) << kept;
    End end;
    std::string out;
    EXPECT_EQ(replay(cut_file, end, out), 0) << out;
    EXPECT_EQ(end.frame, expected) << out;
    EXPECT_NE(out.find("the recording ends in a line cut short"), std::string::npos) << out;
  }
}

// A recording whose game crashed keeps every frame completed before the crash, then a
// note; one whose game was killed outright keeps what the writing thread had written, here
// the frames joined into lines (the frames of a line not yet begun are lost).
struct Ending {
  const char* what;
  int signal;
};

class RecordingEndTest : public RecordingTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RecordingEndTest, TheGameStoppedMidMissionLeavesAReplayableRecording) {
  const int kFrames = SessionRecorder::kFramesPerLine * 2 + 7;
  const int signal = GetParam().signal;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the child never returns into the test program
    try {
      auto rec = start(1, true, 5);
      for (int i = 0; i < kFrames; ++i) {
        rec->input_begins();
        rec->input_ends();
        eng().step();
      }
      rec->input_begins();
      rec->input_ends();
      if (signal == SIGABRT) abort();  // in the middle of the next frame
      // Killed once the thread has written the two lines of frames.
      const std::string line = "frames " + std::to_string(SessionRecorder::kFramesPerLine) + "\n";
      for (int i = 0; i < 10000; ++i) {
        const std::string text = read_file(file_);
        size_t first = text.find(line);
        if (first != std::string::npos && text.find(line, first + 1) != std::string::npos) raise(SIGKILL);
        usleep(1000);
      }
    } catch (...) {
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  const std::string text = read_file(file_);
  EXPECT_EQ(text.find("# the recording ends here: the game crashed\n") != std::string::npos,
            signal == SIGABRT)
      << text;
  engine_.reset();
  close_prefs();
  End end;
  std::string out;
  EXPECT_EQ(replay(file_, end, out), 0) << out << text;
  EXPECT_EQ(end.frame, signal == SIGABRT ? kFrames : 2 * SessionRecorder::kFramesPerLine) << text;
  EXPECT_EQ(end.scene, "THEME1");
}

INSTANTIATE_TEST_SUITE_P(Endings, RecordingEndTest,
                         ::testing::Values(Ending{"a crash", SIGABRT}, Ending{"a kill", SIGKILL}),
                         [](const auto& info) { return testing::case_name(info.param.what); });

TEST_F(RecordingTest, TheRecordingHoldsTheStoreItStartedFromAndNothingElse) {
  prefs().set_int("TotalcashCounterkorvantix", 1234);
  prefs().set_string("a note", "he said \"ok\"\nand left");
  prefs().set_int("TotalmissionsunlockedCounterkorvantix", 3);
  auto rec = start(2, false, 9);
  for (int i = 0; i < 5; ++i) {
    rec->input_begins();
    rec->input_ends();
    eng().step();
  }
  rec->finish();
  const std::string text = read_file(file_);
  EXPECT_EQ(text.find(data_dir_), std::string::npos) << "the data folder's path is in the file:\n" << text;
  Script parsed = parse_script(text, file_);  // an ordinary scenario
  EXPECT_EQ(parsed.cut_line, 0);
  engine_.reset();
  close_prefs();
  End end;
  std::string out;
  EXPECT_EQ(replay(file_, end, out), 0) << out << text;
  EXPECT_NE(text.find("expect prefs-string \"a note\" == \"he said \\\"ok\\\"\\nand left\""),
            std::string::npos)
      << text;
  EXPECT_EQ(end.coins, 1234) << text;
  EXPECT_EQ(end.unlocked, 3);
  EXPECT_EQ(end.scene, "THEME1");
}

}  // namespace
}  // namespace kx::scenario
