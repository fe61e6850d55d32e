// The ad placement manager: the rotations, which pages carry advertisements, the spacing,
// the prompts after a level, and the rewarded videos' callbacks.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "game/progress/Upgradepage.h"
#include "game/services/AdCallbacks.h"
#include "game/services/CoinsAddedPopup.h"
#include "game/services/RatePage.h"
#include "game/services/SharePage.h"
#include "game/shared/Peers.h"
#include "tests/game/services/services_fixture.h"

namespace kx::testing {
namespace {

using Page = AdManager::PageType;

// Drives the ad manager from its static rotation and path helpers up to the running instance of
// the start-up scene. The tests after the helpers load that scene, change the manager's public
// lists and delays, call a page action or a reward call, then move time on with seconds(). Results
// are read from pending delayed calls, network states, stored keys, cash and counts of log
// messages. Waits of 0.6 s let a network finish its 0.5 s load, and pairs of waits just under and
// just over a delay pin down its length.
TEST(AdRotation, EmptySlotsAreSkippedButAtMostThreeStepsAreTaken) {
  struct Case {
    std::vector<int> list;
    // An index of -1 stands before the first slot. The count holds the steps taken so far and goes
    // in as well as out: {0, 2, 0} from -1 steps to slot 0, which is empty, then to slot 1, giving
    // index 1 and count 2.
    int index, count;            // before
    int want_index, want_count;  // after one advance
  } cases[] = {
      {{1, 2, 3}, -1, 0, 0, 1},       // the start
      {{1, 2, 3}, 2, 0, 0, 1},        // past the end back to the first
      {{0, 2, 0}, -1, 0, 1, 2},       // a leading empty slot is skipped
      {{2, 0, 0, 0, 1}, 0, 0, 3, 3},  // three steps, still on an empty slot: stop there
      {{0, 0, 0}, -1, 0, 2, 3},       // only zeros
      {{3}, 0, 0, 0, 1},              // one slot
      {{}, -1, 0, -1, 0},             // an empty list names nothing
      {{1, 0, 2}, 0, 2, 1, 3},        // a count already at 2 allows one step
  };
  for (const Case& c : cases) {
    // Both are copied because the advance writes its results back into the variables it is given,
    // and the messages below still need the starting index.
    int index = c.index, count = c.count;
    AdManager::Advancerotation(c.list, index, count);
    EXPECT_EQ(index, c.want_index) << ::testing::PrintToString(c.list) << " from " << c.index;
    EXPECT_EQ(count, c.want_count) << ::testing::PrintToString(c.list) << " from " << c.index;
  }
}

TEST(AdRotation, EveryCategoryHasItsDocument) {
  using G = AdManager::GameCategory;
  // The paths are C strings, so the text is compared and not the pointers.
  EXPECT_STREQ(AdManager::Categorypath(G::Action), "/ads2018/Action.xml");
  EXPECT_STREQ(AdManager::Categorypath(G::Match3), "/ads2018/Match3.xml");
  // Other has no document under its own name; it uses the Innovative one.
  EXPECT_STREQ(AdManager::Categorypath(G::Other), "/ads2018/Innovative.xml");
}

class AdManagerTest : public ServicesTest {};

TEST_F(AdManagerTest, TheDefaultPagesShowInterstitialsOnlyAfterLevelCompleteAndLevelFail) {
  start();
  ASSERT_EQ(ad().AdInPages, (std::vector<int>{1, 0, 0, 4, 0, 6}));
  // The rotation must stand on network 1, since the loop below reads the state of that network to
  // tell whether a page made a request.
  ASSERT_EQ(AdManager::Entryat(ad().RotationAdsList, ad().AdIndexAtRAdsList), 1);
  struct Case {
    // shows_later means that a delayed ShowAd is pending right after the page action; requests
    // means that network 1 began loading within the same call.
    Page page;
    bool shows_later, requests;
  } cases[] = {
      {Page::Menu, false, false},    {Page::LvlSelection, false, false},
      {Page::Upgrade, false, false}, {Page::InGame, false, true},
      {Page::LC, true, false},       {Page::LF, true, false},
      {Page::PreLF, false, false},
  };
  for (const Case& c : cases) {
    ads().configure();  // every network empty again
    // A ShowAd left over from the LF row would still be pending in the PreLF row and make it fail.
    ad().cancel_invoke();
    ad().RunActions(c.page, 3, 0);
    // The registered enum name labels a failure; the lookup relies on the page values counting up
    // from zero in the order of the registered names.
    const char* name = kx::Registry::get().enum_names(typeid(Page))->at(static_cast<size_t>(c.page)).c_str();
    EXPECT_EQ(ad().is_invoking("ShowAd"), c.shows_later) << name;
    EXPECT_EQ(ads().state(AdKind::Interstitial, 1) == AdNetworks::State::Loading, c.requests) << name;
  }
}

// PreLF waits 0.5 s, checked at 0.4 and 0.6 s; LvlSelection waits 2 s, checked at 1.9 and 2.1 s.
// The log count runs on, so the second page has to raise it from 1 to 2. That second call is
// logged although it comes about two seconds after the first.
TEST_F(AdManagerTest, EveryPageOnUsesItsOwnDelay) {
  start();
  ad().AdInPages = {1, 2, 3, 4, 5, 6};
  ad().LsAdDelay = 2;
  ad().PreLfAdDelay = 0.5f;
  ad().RunActions(Page::Menu, 1, 0);
  EXPECT_EQ(ads().state(AdKind::Interstitial, 1), AdNetworks::State::Loading);
  ad().RunActions(Page::PreLF, 1, 0);
  seconds(0.4);
  EXPECT_EQ(logged("------------ Show Ad"), 0u);
  seconds(0.2);
  EXPECT_EQ(logged("------------ Show Ad"), 1u);
  ad().RunActions(Page::LvlSelection, 1, 0);
  seconds(1.9);
  EXPECT_EQ(logged("------------ Show Ad"), 1u);
  seconds(0.2);
  EXPECT_EQ(logged("------------ Show Ad"), 2u);
}

TEST_F(AdManagerTest, InterstitialsKeepTheirSpacingAndRotate) {
  start();
  ad().RequestAd();
  seconds(0.6);
  ASSERT_TRUE(ads().ready(AdKind::Interstitial, 1));
  ad().ShowAd();
  EXPECT_TRUE(ads().showing());
  // Kept so that the refused ShowAd further down can be shown to leave the time of the last ad
  // untouched.
  float shown_at = ad().LastAdShownTime;
  EXPECT_NEAR(shown_at, game_time(), 1e-4);
  // The index is zero-based and moves on when an ad is shown, not when the next one is requested.
  EXPECT_EQ(ad().AdIndexAtRAdsList, 1);  // network 2 is next
  seconds(2.1);
  ads().close();

  // A second page within AdDelay seconds: the wait message, nothing shows.
  ad().ShowAd();
  EXPECT_EQ(logged("------- Wait for addelay or Ads Not Activated"), 1u);
  EXPECT_FALSE(ads().showing());
  EXPECT_EQ(ad().LastAdShownTime, shown_at);

  // RequestAd inside the spacing waits half of what is left: (90 - 10) / 2 s.
  seconds(10);
  ad().RequestAd();
  EXPECT_TRUE(ad().is_invoking("RequestAdWithDelay"));
  EXPECT_EQ(ads().state(AdKind::Interstitial, 2), AdNetworks::State::Empty);
  // The two waits enclose the 40 s delay, at 39.5 and 40.5 s. The 2.1 s with the ad open are not
  // part of the 10 s elapsed; counting them would bring the request forward to about 39 s, before
  // the first check.
  seconds(39.5);
  EXPECT_EQ(ads().state(AdKind::Interstitial, 2), AdNetworks::State::Empty);
  seconds(1);
  // The request goes out at 40 s and a load takes 0.5 s, so at 40.5 s the network may be loading
  // or already ready; both count as requested.
  EXPECT_NE(ads().state(AdKind::Interstitial, 2), AdNetworks::State::Empty);
}

TEST_F(AdManagerTest, OnlyZerosShowNothingButStillRestartTheSpacing) {
  start();
  ad().RotationAdsList = {0, 0, 0};
  ad().SetInitialAdIndex();
  EXPECT_EQ(ad().AdIndexAtRAdsList, 2);
  EXPECT_EQ(ad().RotationAdCheckCount, 3);
  // Moves game time away from the start, so that the time stored by ShowAd is recognisably that of
  // this call.
  seconds(1);
  ad().ShowAd();
  EXPECT_EQ(logged("----------- Ads Not Activated"), 1u);
  EXPECT_FALSE(ads().showing());
  EXPECT_NEAR(ad().LastAdShownTime, game_time(), 1e-4);
  ad().RotationAdsList.clear();
  ad().SetInitialAdIndex();
  EXPECT_EQ(ad().AdIndexAtRAdsList, -1);
  ad().ShowAd();  // an empty list: nothing to index
  EXPECT_EQ(logged("------- Wait for addelay or Ads Not Activated"), 1u);
}

// The level asked about is 7. A prompt needs the level in its list and its key not yet "true";
// rating is tried first and sharing takes over when rating does not apply, as with {3} against
// {7}. Without the network neither is scheduled, even if both lists match.
TEST_F(AdManagerTest, RatingWinsOverSharingAndNeedsTheNetwork) {
  start();
  struct Case {
    std::vector<int> rate, share;
    const char* rated;
    const char* shared;
    bool network;
    bool result;
    const char* prompt;  // the delayed call, or ""
  } cases[] = {
      {{3, 7}, {7}, "false", "false", true, true, "ShowRatePopUp"},
      {{3, 7}, {7}, "true", "false", true, true, "ShowSharePopUp"},
      {{3, 7}, {7}, "true", "true", true, false, ""},
      {{3}, {7}, "false", "false", true, true, "ShowSharePopUp"},
      {{7}, {7}, "false", "false", false, false, ""},
      {{}, {}, "false", "false", true, false, ""},
  };
  for (const Case& c : cases) {
    // Drops the prompt scheduled by the previous row, which would otherwise still count as
    // pending.
    ad().cancel_invoke();
    ad().RatingPopInLevels = c.rate;
    ad().SharingPopInLevels = c.share;
    prefs().set_string("IsRated", c.rated);
    prefs().set_string("IsFBShared", c.shared);
    set_network_reachable(c.network);
    EXPECT_EQ(ad().CheckAndDisplayPopUp(7), c.result);
    EXPECT_EQ(ad().is_invoking("ShowRatePopUp"), std::string(c.prompt) == "ShowRatePopUp");
    EXPECT_EQ(ad().is_invoking("ShowSharePopUp"), std::string(c.prompt) == "ShowSharePopUp");
  }
  set_network_reachable(true);
  ad().cancel_invoke();
  prefs().set_string("IsRated", "false");
  ad().RatingPopInLevels = {7};
  ad().SharingPopInLevels = {7};
  ad().RunActions(Page::LC, 7, 0);
  // The flag is set as soon as the prompt is scheduled, about a second before the page itself
  // appears.
  EXPECT_TRUE(ad().isPopUpOpened);
  seconds(1.1);  // PopUpDelayTime
  EXPECT_TRUE(RatePage::instance->object().active_in_hierarchy());
  EXPECT_FALSE(SharePage::instance->object().active_in_hierarchy());
}

TEST_F(AdManagerTest, TheSecondRewardCallbackReplacesTheFirst) {
  start();
  seconds(0.6);  // network 1 keeps a video loaded
  int first = 0, second = 0;
  bool earned = false;
  ad().ShowRewardVideoWithCallback([&](bool) { ++first; });
  EXPECT_TRUE(ads().showing());
  // This call comes while the first video is still showing, so it changes who receives the answer
  // of that video.
  ad().ShowRewardVideoWithCallback([&](bool e) {
    ++second;
    earned = e;
  });
  // Closing after 3.1 s counts as watched; the mission test below closes after 1 s and gets false.
  seconds(3.1);
  ads().close();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(earned);
  // The callback is let go once it has answered, so a later video cannot call it again.
  EXPECT_FALSE(ad().RewardSuccessEvent);
}

TEST_F(AdManagerTest, WithoutACallbackOnlyAWatchedCoinsVideoPays) {
  start();
  struct Case {
    AdManager::RewardType type;
    bool rewarded;
    int paid;
  } cases[] = {
      {AdManager::RewardType::Coins, true, 300},
      {AdManager::RewardType::Coins, false, 0},
      {AdManager::RewardType::DoubleCoins, true, 0},
      {AdManager::RewardType::Resume, true, 0},
  };
  for (const Case& c : cases) {
    int before = Upgradepage::CheckCash();
    ad().VideoRewardCoins = 300;
    ad().VideoRewardType = c.type;
    // Called directly with no callback pending, which leads to the built-in reward: 300 coins for
    // a watched Coins video, nothing for the other types or a skipped one.
    ad().VideoWatchedSuccessfully(c.rewarded);
    EXPECT_EQ(Upgradepage::CheckCash() - before, c.paid);
  }
  EXPECT_TRUE(CoinsAddedPopup::instance->object().active_in_hierarchy());
  EXPECT_EQ(CoinsAddedPopup::instance->Desc, AdManager::RewardDescType::WatchVideo);
}

TEST_F(AdManagerTest, TheMissionsReachTheVideoThroughPeers) {
  start();
  seconds(0.6);
  // The optional keeps "never answered" apart from "answered false".
  std::optional<bool> watched;
  Peers::show_reward_video([&](bool w) { watched = w; });
  ASSERT_TRUE(ads().showing());
  seconds(1);
  ads().close();  // skipped
  ASSERT_TRUE(watched);
  EXPECT_FALSE(*watched);
}

TEST_F(AdManagerTest, AVideoThatCannotShowSaysSoAndLeavesTheCallbackPending) {
  start();
  ad().RotationVideoAdsList = {2};  // network 2 has nothing loaded yet
  ad().SetInitialAdIndex();
  int answers = 0;
  ad().ShowRewardVideoWithCallback([&](bool) { ++answers; });
  EXPECT_FALSE(ads().showing());
  EXPECT_EQ(logged("toast: No video available right now"), 1u);
  // Failing to show is not reported as false: the callback stays stored and unanswered, so a
  // caller must not wait for it to learn of the failure.
  EXPECT_TRUE(ad().RewardSuccessEvent);
  EXPECT_EQ(answers, 0);
}

TEST_F(AdManagerTest, FollowingAPageStoresItsKeyAndPaysAfterTwoSeconds) {
  start();
  int before = Upgradepage::CheckCash();
  ad().TwitterFollow(250);
  EXPECT_EQ(last_opened_url(), ad().TwitterLink);
  // The key is stored at once, while the coins follow two seconds later.
  EXPECT_EQ(prefs().get_string("TwitterUsed"), "true");
  seconds(1.9);
  EXPECT_EQ(Upgradepage::CheckCash(), before);
  seconds(0.2);
  EXPECT_EQ(Upgradepage::CheckCash(), before + 250);
  EXPECT_EQ(CoinsAddedPopup::instance->Desc, AdManager::RewardDescType::Sharing);
}

TEST_F(AdManagerTest, TheStartCountsAndASecondStartupSceneChangesNothing) {
  prefs().set_int("SessionCount", 4);
  start();
  // The member keeps the count read at start, 4, while the stored value has already gone up to 5
  // for the next run.
  EXPECT_EQ(ad().SessionCount, 4);
  EXPECT_EQ(prefs().get_int("SessionCount"), 5);
  EXPECT_EQ(ad().object().name(), "AdManager");
  AdManager* running = &ad();
  eng().load_scene_now("Startup");
  frames(2);
  // The first instance must survive the scene change: the same pointer, no second count of the
  // session and a single component left.
  EXPECT_EQ(AdManager::instance.get(), running);
  EXPECT_EQ(prefs().get_int("SessionCount"), 5);
  EXPECT_EQ(eng().find_components<AdManager>().size(), 1u);
}

}  // namespace
}  // namespace kx::testing
