// The local game-services provider: sign-in, achievements and the best score, kept in the
// data directory's store, and its screens.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/services/game_services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// Signs in, reports progress and scores, and opens the screens of the game services on a fresh
// engine, tapping the overlay's buttons as a player would. Answers come through callbacks on a
// later frame, so a test runs frames(1) before it reads one. Reports and screens are refused until
// a sign-in has gone through, which the sign_in() helper does by way of the dialog. The last test
// needs no engine and gives faulty account files to the reader.
class GameServicesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gs = system<GameServices>();
  }
  void tap(const char* path) {
    Object* o = eng().find_path(std::string("GameServicesOverlay/") + path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not showing";
    o->get_component<Button>()->click();
  }
  // The text of a list row, counted from 1. A row that is missing and one that is hidden both read
  // as empty, so rows left over from a longer list do not count.
  std::string row(int n) {
    Object* o = eng().find_path("GameServicesOverlay/Screen/Row " + std::to_string(n));
    return o && o->active_in_hierarchy() ? o->get_component<Text>()->text : "";
  }
  // Signs in through the dialog.
  void sign_in() {
    // The dialog opens within this call, so its button can be tapped at once; the frame after the
    // tap delivers the answer.
    gs->authenticate(false, [](bool) {});
    tap("Dialog/SignIn");
    frames(1);
  }
  GameServices* gs = nullptr;
};

TEST_F(GameServicesTest, SilentSignInNeedsAnEarlierOneOnThisDevice) {
  std::optional<bool> ok;
  gs->authenticate(true, [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);  // later, never inside the call
  frames(1);
  // The check above asks whether there is an answer at all; this one reads the answer itself,
  // which is no.
  EXPECT_FALSE(*ok);
  EXPECT_FALSE(gs->dialog_showing());

  gs->authenticate(false, [&](bool r) { ok = r; });
  EXPECT_TRUE(gs->dialog_showing());
  tap("Dialog/SignIn");
  frames(1);
  EXPECT_TRUE(*ok);
  EXPECT_TRUE(gs->authenticated());
  EXPECT_FALSE(eng().find_path("GameServicesOverlay")->active_in_hierarchy());

  // The next run signs in silently.
  engine_.reset();
  // The engine goes first and the open store after it, so the new engine has to get the earlier
  // sign-in from what was kept in the data directory.
  close_prefs();
  engine_ = std::make_unique<Engine>();
  // The old pointer belonged to the engine that was just destroyed.
  gs = system<GameServices>();
  // Still holds true from the dialog; without clearing it the last check could pass with no new
  // answer.
  ok.reset();
  gs->authenticate(true, [&](bool r) { ok = r; });
  frames(1);
  EXPECT_TRUE(*ok);
}

TEST_F(GameServicesTest, DecliningTheDialogAnswersFalseToEveryoneWaiting) {
  int answers = 0, yes = 0;
  // Counts the calls and the yeses separately, as a true adds 1 to yes. Two answers with no yes
  // means that both callers were told no.
  gs->authenticate(false, [&](bool r) { ++answers, yes += r; });
  gs->authenticate(false, [&](bool r) { ++answers, yes += r; });  // one dialog for both
  tap("Dialog/NotNow");
  frames(1);
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(gs->authenticated());
}

TEST_F(GameServicesTest, ReportsNeedASignedInPlayerAndAnIdOfTheAccount) {
  std::optional<bool> ok;
  gs->report_progress("achievement_first_blood", 100, [&](bool r) { ok = r; });
  frames(1);
  EXPECT_FALSE(*ok);
  // The refused report leaves nothing behind, so signing in later does not bring it back.
  EXPECT_EQ(gs->progress("achievement_first_blood"), 0);

  sign_in();
  gs->report_progress("achievement_first_blood", 100, [&](bool r) { ok = r; });
  frames(1);
  EXPECT_TRUE(*ok);
  EXPECT_TRUE(gs->unlocked("achievement_first_blood"));
  // A lower value after 100 is dropped. The callback may be null when nobody wants the answer.
  gs->report_progress("achievement_first_blood", 20, nullptr);  // progress never goes back
  EXPECT_TRUE(gs->unlocked("achievement_first_blood"));
  gs->report_progress("achievement_nothing", 100, [&](bool r) { ok = r; });
  frames(1);
  EXPECT_FALSE(*ok);

  gs->report_score("leaderboard_best_score", 1200, nullptr);
  // Only a higher score replaces the best one: 900 leaves 1200 standing, and 5000 takes its place.
  gs->report_score("leaderboard_best_score", 900, nullptr);
  EXPECT_EQ(gs->best_score("leaderboard_best_score"), 1200);
  gs->report_score("leaderboard_best_score", 5000, nullptr);
  EXPECT_EQ(gs->best_score("leaderboard_best_score"), 5000);
  gs->report_score("leaderboard_none", 1, [&](bool r) { ok = r; });
  frames(1);
  EXPECT_FALSE(*ok);
}

TEST_F(GameServicesTest, TheScreensListTheAccount) {
  EXPECT_FALSE(gs->show_achievements());  // not signed in
  sign_in();
  gs->report_progress("achievement_steady_aim", 100, nullptr);
  ASSERT_TRUE(gs->show_achievements());
  EXPECT_TRUE(gs->screen_showing());
  EXPECT_EQ(row(1), "First Blood - Complete mission 1   LOCKED");
  EXPECT_EQ(row(2), "Steady Aim - Complete mission 2   UNLOCKED");
  // A tenth row with text shows that the list goes on well past the first two.
  EXPECT_NE(row(10), "");
  tap("Screen/Close");
  EXPECT_FALSE(gs->screen_showing());

  gs->set_default_leaderboard("leaderboard_best_score");
  ASSERT_TRUE(gs->show_leaderboard());
  EXPECT_EQ(row(1), "No score yet");
  // Both screens use the same rows, so those filled by the achievements must be hidden when the
  // leaderboard has less to show.
  EXPECT_EQ(row(2), "");
  gs->report_score("leaderboard_best_score", 4200, nullptr);
  // Shows the screen again so that its rows are filled from the score just reported.
  gs->show_leaderboard();
  EXPECT_EQ(row(1), "1.   You   4200");
  // An id given here is used instead of the default leaderboard, and one that the account does not
  // have shows nothing.
  EXPECT_FALSE(gs->show_leaderboard("leaderboard_none"));
}

// Each text breaks one rule: the wrong kind of root or list, an unknown key, a missing name, a
// repeated id or a bad order. The error must point at that place, and for a repeated id that is
// the second entry.
TEST(GameServicesAccountFile, FaultsNameTheirPlace) {
  struct Case {
    const char* text;
    const char* pointer;
  } cases[] = {
      {R"([])", ""},
      {R"({"trophies": []})", "/trophies"},
      {R"({"achievements": {}})", "/achievements"},
      {R"({"achievements": [{"id": "a"}]})", "/achievements/0/name"},
      {R"({"achievements": [{"id": "a", "name": "A"}, {"id": "a", "name": "B"}]})", "/achievements/1/id"},
      {R"({"leaderboards": [{"id": "b", "name": "B", "order": 1}]})", "/leaderboards/0/order"},
  };
  char tmpl[] = "/tmp/kx-gs-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  for (const Case& c : cases) {
    std::string path = dir + "/a.json";
    // Opening the stream empties the file left by the case before, and the temporary closes it
    // before the reader opens it.
    std::ofstream(path) << c.text;
    try {
      read_game_services_account(path);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.pointer, c.pointer) << c.text << ": " << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kx
