// The prompts and the game-services link: rate, share, the welcome gift, the back key,
// full screen once, the social buttons, sign-in and achievements by level.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/game_services.h"
#include "engine/services/share.h"
#include "engine/services/web_view.h"
#include "engine/ui/text.h"
#include "game/progress/Upgradepage.h"
#include "game/services/CoinsAddedPopup.h"
#include "game/services/ExitPopUp.h"
#include "game/services/PlayServicesController.h"
#include "game/services/RatePage.h"
#include "game/services/SharePage.h"
#include "game/services/SocialPanel.h"
#include "game/services/WelcomeGiftPage.h"
#include "tests/game/services/services_fixture.h"

namespace kx::testing {
namespace {

// Exercises the prompt pages, the back key, the full-screen switch, the social panel and the
// game-services link in the real start-up scene. The tests press buttons by their scene path or
// call the page methods directly, then check stored keys, opened addresses, cash and log counts.
// Rewards arrive about two seconds after the action, so cash is read after a wait, except for the
// welcome gift, which pays at once. Tests that need a second run call TearDown and SetUp
// themselves and set by hand the keys that a former run would have left.
class PromptsTest : public ServicesTest {
 protected:
  std::string lit_stars() {
    std::string s;
    for (auto& star : RatePage::instance->FillStars) s += star->active_self() ? '*' : '.';
    return s;
  }
  // The names are joined, so both buttons showing together gives "ratethanks" and fails the
  // comparison, while neither gives an empty text.
  std::string shown_button() {
    RatePage& r = *RatePage::instance;
    return std::string(r.RateBtn->active_self() ? "rate" : "") +
           (r.ThankYouBtn->active_self() ? "thanks" : "");
  }
  GameServices& gs() { return *system<GameServices>(); }
  // Signs in at the service itself through its dialog, going round the controller; a test that
  // needs the controller's stored key sets it separately. The frame lets the result be delivered.
  void sign_in() {
    gs().authenticate(false, [](bool) {});
    click("GameServicesOverlay/Dialog/SignIn");
    frames(1);
  }
};

// Four or five stars offer the rating, three or fewer the thanks. The button follows the last tap
// while the stars only fill up: 5 then 2 leaves five lit but shows thanks.
TEST_F(PromptsTest, TheStarsChooseBetweenRatingAndThanks) {
  start();
  struct Case {
    std::vector<int> taps;
    const char* lit;
    const char* button;
  } cases[] = {
      {{4}, "****.", "rate"},   {{3}, "***..", "thanks"},    {{5}, "*****", "rate"},
      {{1}, "*....", "thanks"}, {{5, 2}, "*****", "thanks"},  // stars lit by an earlier tap stay lit
  };
  for (const Case& c : cases) {
    // Opening must clear the stars and both buttons left by the previous row, which the two checks
    // after it confirm.
    RatePage::instance->Open();
    EXPECT_EQ(lit_stars(), ".....");
    EXPECT_EQ(shown_button(), "");
    for (int n : c.taps) RatePage::instance->StarClick(n);
    EXPECT_EQ(lit_stars(), c.lit) << ::testing::PrintToString(c.taps);
    EXPECT_EQ(shown_button(), c.button) << ::testing::PrintToString(c.taps);
  }
  EXPECT_EQ(RatePage::instance->Desc->text, ad().RateDesc);
}

TEST_F(PromptsTest, RatingOpensTheStorePageAndPaysLaterThanksPaysNothing) {
  start();
  int told = 0;
  int id = RatePage::AddRateSuccessListener([&] { ++told; });
  int before = Upgradepage::CheckCash();
  RatePage::instance->Open();
  RatePage::instance->StarClick(5);
  click("AdManager/Canvas/RatePage/PopUp/Rate");
  EXPECT_EQ(prefs().get_string("IsRated"), "true");
  EXPECT_EQ(last_opened_url(), "market://details?id=" + application_id());
  EXPECT_FALSE(RatePage::instance->object().active_in_hierarchy());
  // Listeners are told at the click, before the coins are paid.
  EXPECT_EQ(told, 1);
  // The checks at 1.9 and 2.1 s enclose the two-second delay of the payment.
  seconds(1.9);
  EXPECT_EQ(Upgradepage::CheckCash(), before);
  seconds(0.2);
  EXPECT_EQ(Upgradepage::CheckCash(), before + ad().RateCoins);
  EXPECT_EQ(CoinsAddedPopup::instance->Desc, AdManager::RewardDescType::Rating);

  // Removed so that the key found afterwards must have been written by ThankYouClick and not by
  // the rating above.
  prefs().remove("IsRated");
  RatePage::instance->Open();
  RatePage::instance->StarClick(2);
  RatePage::instance->ThankYouClick();
  EXPECT_EQ(prefs().get_string("IsRated"), "true");
  EXPECT_EQ(told, 2);
  // With the listener gone, another thanks leaves the count at 2.
  RatePage::RemoveRateSuccessListener(id);
  RatePage::instance->ThankYouClick();
  EXPECT_EQ(told, 2);
  // Longer than the payment delay, so a reward wrongly scheduled by either thanks would have
  // arrived by now.
  seconds(2.5);
  EXPECT_EQ(Upgradepage::CheckCash(), before + ad().RateCoins);
}

TEST_F(PromptsTest, SharingStoresItsKeySharesTheLinkAndPays) {
  start();
  int before = Upgradepage::CheckCash();
  SharePage::instance->Open();
  EXPECT_EQ(SharePage::instance->Desc->text, ad().ShareDesc);
  SharePage::instance->ShareClick();
  EXPECT_EQ(prefs().get_string("IsFBShared"), "true");
  EXPECT_EQ(share::last_shared(), ad().ShareUrl);
  // A search that may match only at position 0 tests the beginning of the address; what follows
  // the prefix is left unchecked.
  EXPECT_EQ(last_opened_url().rfind("https://www.facebook.com/sharer/sharer.php?u=", 0), 0u);
  seconds(2.1);
  EXPECT_EQ(Upgradepage::CheckCash(), before + ad().ShareCoins);
}

TEST_F(PromptsTest, TheWelcomeGiftPaysOnceWithoutAPopupThenTheMenuComes) {
  start(/*first_start=*/true);
  ASSERT_TRUE(WelcomeGiftPage::instance->Isshowing());
  // The key is stored when the page opens, before the gift is claimed.
  EXPECT_EQ(prefs().get_string("IsGotWelcomeGift"), "true");
  EXPECT_EQ(logged("----------- welcomegift open"), 1u);
  seconds(0.5);
  click("AdManager/Canvas/WelcomeGiftPage/PopUp/Claim");
  // The store starts empty, so the whole cash equals the gift.
  EXPECT_EQ(Upgradepage::CheckCash(), ad().WelcomeGiftReward);
  EXPECT_FALSE(CoinsAddedPopup::instance->object().active_in_hierarchy());
  EXPECT_FALSE(WelcomeGiftPage::instance->ClaimBtn->interactable);
  EXPECT_FALSE(WelcomeGiftPage::instance->Isshowing());
  EXPECT_TRUE(showing("AdManager/Canvas/Loading"));
  // The menu comes 8 s after the claim: at 7.9 s the start-up scene is still active, at 8.1 s and
  // one more frame it has been replaced.
  seconds(7.9);
  EXPECT_EQ(eng().active_scene_name(), "Startup");
  seconds(0.2);
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "Menu");
  EXPECT_FALSE(showing("AdManager/Canvas/Loading"));
}

// The web view's exit page needs both a link and the network; if either is missing, the game's own
// dialog opens.
TEST_F(PromptsTest, TheBackKeyGoesToTheExitPageOrTheGamesOwnDialog) {
  start();
  ExitPopUp& exit = *ExitPopUp::instance;
  WebView& web = *system<WebView>();
  struct Case {
    const char* name;
    bool network;
    const char* exit_link;
    const char* dialog_after;  // "open" / "closed" after one press
    bool exit_page;            // the web view's exit page shows after the press
  } cases[] = {
      {"no exit link", true, "", "open", false},
      {"an exit link and the network", true, "https://example.org/exit", "closed", true},
      {"an exit link but no network", false, "https://example.org/exit", "open", false},
  };
  for (const Case& c : cases) {
    // Closes whatever the previous row opened, since a back press on an open dialog would close it
    // and not open it.
    exit.NoClick();
    web.hide_exit_view();
    ad().ExitLink = c.exit_link;
    web.preload_exit(c.exit_link);
    set_network_reachable(c.network);
    input().feed_key_down("escape");
    frames(1);
    // The key is released and given a frame, so that the next row's press counts as a new one.
    input().feed_key_up("escape");
    frames(1);
    EXPECT_EQ(exit.isNativeExtiOpened, std::string(c.dialog_after) == "open") << c.name;
    EXPECT_EQ(showing("AdManager/Canvas/ExitPopUp/ExitInNoNet"), std::string(c.dialog_after) == "open")
        << c.name;
    EXPECT_EQ(web.showing_exit_view(), c.exit_page) << c.name;
  }
  // With the dialog open, the key closes it again; No does the same; Yes quits.
  exit.Backkey();
  // The last row left the dialog open, so the first direct call closes it and the next one opens
  // it again for the No button.
  EXPECT_FALSE(exit.isNativeExtiOpened);
  exit.Backkey();
  seconds(1);
  click("AdManager/Canvas/ExitPopUp/ExitInNoNet/PopUp/No");
  EXPECT_FALSE(showing("AdManager/Canvas/ExitPopUp/ExitInNoNet"));
  exit.Backkey();
  seconds(1);
  click("AdManager/Canvas/ExitPopUp/ExitInNoNet/PopUp/Yes");
  // Quitting only raises a flag here, which lets the test process carry on.
  EXPECT_TRUE(eng().quit_requested);
}

TEST_F(PromptsTest, FullScreenIsSwitchedOnceInTheLifeOfTheInstallation) {
  set_full_screen(true);
  start();
  // The switch comes about a second after the start, so the display is still windowed after the
  // first frame.
  EXPECT_FALSE(full_screen());
  seconds(1.1);
  EXPECT_TRUE(full_screen());
  EXPECT_EQ(prefs().get_int("EnableFullScreen"), 1);
  // A later start leaves the display as the player has it.
  TearDown();
  SetUp();
  // Stands for the earlier run; with this key present the start must leave the windowed display
  // alone, even after the delay has passed.
  prefs().set_int("EnableFullScreen", 1);
  set_full_screen(false);
  start();
  seconds(1.5);
  EXPECT_FALSE(full_screen());
}

TEST_F(PromptsTest, EachFollowButtonPaysOnlyTheFirstTime) {
  start();
  SocialPanel& panel = *SocialPanel::instance;
  ad().ShowSocialBtns();
  EXPECT_TRUE(panel.object().active_in_hierarchy());
  EXPECT_TRUE(panel.YoutubeReward->active_in_hierarchy());
  int before = Upgradepage::CheckCash();
  click("AdManager/Canvas/SocialPanel/PopUp/Youtube");
  EXPECT_EQ(last_opened_url(), ad().YoutubeLink);
  // The reward mark goes at the click, before the coins arrive.
  EXPECT_FALSE(panel.YoutubeReward->active_in_hierarchy());
  seconds(2.1);
  EXPECT_EQ(Upgradepage::CheckCash(), before + panel.Followcoins);
  click("AdManager/Canvas/SocialPanel/PopUp/Youtube");
  seconds(2.1);
  // The second click adds nothing: the cash still holds a single Followcoins.
  EXPECT_EQ(Upgradepage::CheckCash(), before + panel.Followcoins);
  EXPECT_EQ(prefs().get_string("YoutubeUsed"), "true");
  // Each network has its own key, so following one leaves the other's reward open.
  EXPECT_EQ(prefs().get_string("InstagramUsed"), "");
  ad().HideSocialBtns();
  EXPECT_FALSE(panel.object().active_in_hierarchy());
}

TEST_F(PromptsTest, TheMenuSignsInOncePerRunSilentlyWhenSignedInBefore) {
  start();
  PlayServicesController& ps = *PlayServicesController::instance;
  EXPECT_EQ(logged("---------- play services authenticated=False"), 1u);
  EXPECT_EQ(ps.AchievementIds.size(), 10u);
  ad().RunActions(AdManager::PageType::Menu, 1, 0);
  EXPECT_TRUE(gs().dialog_showing());  // never signed in: the interactive dialog
  click("GameServicesOverlay/Dialog/SignIn");
  frames(1);
  EXPECT_EQ(prefs().get_string("IsGoogleAuthenticate"), "true");
  EXPECT_EQ(logged(" Signed in!"), 1u);

  // A later run: the key says signed in, so the menu signs in without asking, once.
  TearDown();
  SetUp();
  // Prepares an account that has signed in and out again. Together with the stored key this makes
  // the menu try silently, and the try fails without opening the dialog.
  sign_in();
  prefs().set_string("IsGoogleAuthenticate", "true");
  gs().sign_out();
  start();
  ad().RunActions(AdManager::PageType::Menu, 1, 0);
  EXPECT_FALSE(gs().dialog_showing());
  frames(1);
  EXPECT_EQ(logged("Sign-in failed"), 1u);  // the account has signed out meanwhile
  ad().RunActions(AdManager::PageType::Menu, 1, 0);
  frames(1);
  EXPECT_EQ(logged("Sign-in failed"), 1u);  // no second try this run
  // This flag marks the one try of a run. It is set even though the sign-in failed, which is why
  // the second menu visit logs nothing new.
  EXPECT_TRUE(PlayServicesController::instance->IsCheckedSignIn);
}

TEST_F(PromptsTest, CompletedLevelsUnlockTheirAchievementsAndTheScoreIsKept) {
  start();
  PlayServicesController& ps = *PlayServicesController::instance;
  // The position in this list picks the achievement: level 5 stands at index 3 and unlocks the
  // fourth. For a repeated level the first position counts, so level 2 unlocks index 1 and never
  // index 2.
  ps.UnlockAchievementsInLvls = {1, 2, 2, 5};
  ps.Check_UnlockAchievement(1);  // not signed in: nothing
  frames(1);
  EXPECT_FALSE(gs().unlocked(ps.AchievementIds[0]));
  sign_in();
  struct Case {
    int level;
    int achievement;  // -1: none
  } cases[] = {{1, 0}, {2, 1}, {5, 3}, {4, -1}};
  for (const Case& c : cases) {
    // Unlocks add up over the rows, so each row expects what was unlocked before plus its own
    // achievement, or nothing more for -1.
    std::vector<bool> before;
    for (auto& id : ps.AchievementIds) before.push_back(gs().unlocked(id));
    ps.Check_UnlockAchievement(c.level);
    frames(1);
    for (size_t i = 0; i < ps.AchievementIds.size(); ++i)
      EXPECT_EQ(gs().unlocked(ps.AchievementIds[i]), before[i] || static_cast<int>(i) == c.achievement)
          << "level " << c.level << ", achievement " << i + 1;
  }
  EXPECT_FALSE(gs().unlocked(ps.AchievementIds[2]));  // level 2's second position unlocks nothing
  // Levels 1, 2 and 5 account for the three messages; level 4 is not in the list and the call
  // before the sign-in did nothing.
  EXPECT_EQ(logged("Achievement unlocked True"), 3u);

  ad().RunActions(AdManager::PageType::LC, 5, 4200);
  // The score is reported back through the service, so a frame passes before it is read.
  frames(1);
  EXPECT_EQ(gs().best_score(PlayServicesController::kBestscoreleaderboard), 4200);
  EXPECT_EQ(logged("Score submitted to LB True"), 1u);
}

TEST_F(PromptsTest, TheScreensNeedASignInAndStartOne) {
  start();
  PlayServicesController& ps = *PlayServicesController::instance;
  ps.ShowAchievements();
  EXPECT_EQ(logged("Cannot show Achievements, not logged in"), 1u);
  EXPECT_TRUE(gs().dialog_showing());
  click("GameServicesOverlay/Dialog/SignIn");
  frames(1);
  ps.ShowAchievements();
  EXPECT_TRUE(gs().screen_showing());
  // Closed first, so that the next check can be met only by the leaderboard opening the screen.
  click("GameServicesOverlay/Screen/Close");
  ps.ShowLeaderBoards();
  EXPECT_TRUE(gs().screen_showing());
  // Achievements and leaderboards share one screen object; the title tells which of them is
  // showing.
  EXPECT_EQ(eng().find_path("GameServicesOverlay/Screen/Title")->get_component<Text>()->text, "BEST SCORE");
}

}  // namespace
}  // namespace kx::testing
