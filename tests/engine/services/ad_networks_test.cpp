// The advertising adapter: loads that take their time or fail, overlays that freeze the
// game, and the one answer per rewarded video.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/services/ad_networks.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// Network 1 always fills; network 2 never; network 3 never answers.
const char* kNetworks = R"({"seed": 3, "networks": [
  {"number": 1, "name": "Always",
   "interstitial": {"fill_rate": 1, "load_seconds": 0.5, "seconds": 2},
   "rewarded": {"fill_rate": 1, "load_seconds": 0.5, "seconds": 3}},
  {"number": 2, "name": "Never",
   "interstitial": {"fill_rate": 0, "load_seconds": 0.5},
   "rewarded": {"fill_rate": 0, "load_seconds": 0.5}},
  {"number": 3, "name": "Silent",
   "interstitial": {"timeout_rate": 1, "timeout_seconds": 2},
   "rewarded": {"timeout_rate": 1, "timeout_seconds": 2}}]})";

// Gives each test an engine whose ad networks come from kNetworks, and helpers to read and tap the
// overlay. A test loads an ad, lets seconds pass for the load, shows it, lets its countdown run
// and then taps the close button; that tap is what ends the show and brings a rewarded video's
// answer.
class AdNetworksTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string path = temp_file("networks.json");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before configure() reads it. The setting must also be in place by then.
    std::ofstream(path) << kNetworks;
    set_setting("ad_networks", path);
    ads = system<AdNetworks>();
    ASSERT_NE(ads, nullptr);
    ads->configure();
  }
  // Finds a text by its path below the overlay's root; null when there is no such object.
  Text* overlay_text(const char* path) {
    Object* o = eng().find_path(std::string("AdOverlay/") + path);
    return o ? o->get_component<Text>() : nullptr;
  }
  // Clicks the component directly, so the check that the button is active stands in for a player
  // being able to see it. A failed ASSERT leaves only this helper, and the calling test goes on.
  void tap_close() {
    Object* close = eng().find_path("AdOverlay/Creative/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->active_in_hierarchy()) << "the close button is not there";
    close->get_component<Button>()->click();
  }
  AdNetworks* ads = nullptr;
};

TEST_F(AdNetworksTest, ALoadTakesItsTimeAndEndsAsTheNetworkFills) {
  ads->load(AdKind::Interstitial, 1);
  ads->load(AdKind::Interstitial, 2);
  ads->load(AdKind::Interstitial, 3);
  EXPECT_EQ(ads->state(AdKind::Interstitial, 1), AdNetworks::State::Loading);
  // The loads take 0.5 seconds: at 0.3 they are still under way, and at 0.6 networks 1 and 2 have
  // answered. The 1.5 more further down make 2.1, past the 2-second timeout of network 3.
  seconds(0.3);
  EXPECT_EQ(ads->state(AdKind::Interstitial, 1), AdNetworks::State::Loading);
  seconds(0.3);
  EXPECT_TRUE(ads->ready(AdKind::Interstitial, 1));
  EXPECT_EQ(ads->state(AdKind::Interstitial, 2), AdNetworks::State::Empty);
  EXPECT_EQ(ads->last_error(AdKind::Interstitial, 2), "no fill");
  EXPECT_EQ(ads->state(AdKind::Interstitial, 3), AdNetworks::State::Loading);  // no answer yet
  seconds(1.5);
  EXPECT_EQ(ads->state(AdKind::Interstitial, 3), AdNetworks::State::Empty);
  EXPECT_EQ(ads->last_error(AdKind::Interstitial, 3), "timed out");
}

TEST_F(AdNetworksTest, LoadsRunThroughPausesAndFailAtOnceWithoutNetwork) {
  set_time_scale(0);  // a paused game: the network SDK still loads
  ads->load(AdKind::Rewarded, 1);
  // The load runs on although game time stands still, so it is timed by a clock that the time
  // scale does not touch.
  seconds(0.6);
  EXPECT_TRUE(ads->ready(AdKind::Rewarded, 1));
  set_network_reachable(false);
  ads->load(AdKind::Interstitial, 1);
  // No time is stepped after the load, so the failure must be set within the call itself.
  EXPECT_EQ(ads->state(AdKind::Interstitial, 1), AdNetworks::State::Empty);
  EXPECT_EQ(ads->last_error(AdKind::Interstitial, 1), "no connection");
}

TEST_F(AdNetworksTest, AWatchedVideoEarnsOnceAndTheGameWaitsForIt) {
  ads->load(AdKind::Rewarded, 1);
  seconds(0.6);
  int answers = 0;
  bool earned = false;
  ASSERT_TRUE(ads->show_rewarded(1, [&](bool e) {
    ++answers;
    earned = e;
  }));
  EXPECT_TRUE(ads->showing());
  EXPECT_EQ(time_scale(), 0);
  EXPECT_EQ(overlay_text("Creative/Network")->text, "Always");
  EXPECT_EQ(overlay_text("Creative/Kind")->text, "REWARDED VIDEO");
  double frozen = game_time();
  // Just past the 3 seconds of the video. The countdown moves on while game time stays where it
  // was.
  seconds(3.1);
  EXPECT_EQ(game_time(), frozen);
  EXPECT_EQ(overlay_text("Creative/Countdown")->text, "Reward earned");
  // Earning the reward and reporting it are separate: the callback waits until the player closes
  // the video.
  EXPECT_EQ(answers, 0);
  tap_close();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(earned);
  EXPECT_FALSE(ads->showing());
  EXPECT_EQ(time_scale(), 1);
  EXPECT_FALSE(eng().find_path("AdOverlay")->active_in_hierarchy());
  ads->close();  // nothing showing: no second answer
  seconds(1);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(ads->state(AdKind::Rewarded, 1), AdNetworks::State::Empty);  // used up
}

TEST_F(AdNetworksTest, AVideoClosedEarlyEarnsNothing) {
  ads->load(AdKind::Rewarded, 1);
  seconds(0.6);
  // An optional keeps "not answered yet" apart from "answered with false"; the last two checks
  // look at one and then the other.
  std::optional<bool> earned;
  ads->show_rewarded(1, [&](bool e) { earned = e; });
  seconds(1.2);
  // 3 - 1.2 = 1.8 seconds are left, and the countdown shows them rounded up.
  EXPECT_EQ(overlay_text("Creative/Countdown")->text, "Reward in 2 s");
  tap_close();
  ASSERT_TRUE(earned);
  EXPECT_FALSE(*earned);
}

TEST_F(AdNetworksTest, AVideoThatCannotShowIsNeverAnswered) {
  int answers = 0;
  EXPECT_FALSE(ads->show_rewarded(2, [&](bool) { ++answers; }));  // nothing loaded
  EXPECT_FALSE(ads->showing());
  // Another ad on screen: the second request shows nothing; only the first is answered.
  ads->load(AdKind::Rewarded, 1);
  seconds(0.6);
  ASSERT_TRUE(ads->show_rewarded(1, [&](bool) { ++answers; }));
  // Adding 100 instead of 1 makes an answer to the refused request stand out in the total,
  // whichever callback ran.
  EXPECT_FALSE(ads->show_rewarded(1, [&](bool) { answers += 100; }));
  seconds(3.1);
  tap_close();
  seconds(0.5);
  EXPECT_EQ(answers, 1);
}

TEST_F(AdNetworksTest, AnInterstitialClosesOnlyAfterItsCountdown) {
  EXPECT_FALSE(ads->show_interstitial(1));  // none loaded
  ads->load(AdKind::Interstitial, 1);
  seconds(0.6);
  ASSERT_TRUE(ads->show_interstitial(1));
  EXPECT_FALSE(eng().find_path("AdOverlay/Creative/Close")->active_in_hierarchy());
  EXPECT_EQ(overlay_text("Creative/Countdown")->text, "Close in 2");
  // Until the countdown ends, close() does nothing for an interstitial, whereas a rewarded video
  // can be closed early at the cost of its reward.
  ads->close();
  EXPECT_TRUE(ads->showing());
  seconds(2.1);
  tap_close();
  EXPECT_FALSE(ads->showing());
}

TEST_F(AdNetworksTest, AutoLoadKeepsOneReadyAfterEveryShow) {
  ads->set_auto_load(AdKind::Interstitial, 1, true);
  // Enough for the 0.5-second load, which starts from the auto-load switch with no call to load().
  // The same wait after the tap covers the next one.
  seconds(0.7);
  ASSERT_TRUE(ads->ready(AdKind::Interstitial, 1));
  ASSERT_TRUE(ads->show_interstitial(1));
  seconds(2.1);
  tap_close();
  seconds(0.7);
  EXPECT_TRUE(ads->ready(AdKind::Interstitial, 1));
}

TEST_F(AdNetworksTest, TheOverlayKeepsAcrossSceneLoadsAndRestoresAPausedGame) {
  ads->load(AdKind::Interstitial, 1);
  seconds(0.6);
  // The scale must be 0 before the ad shows: the overlay has to put back the scale it found, and a
  // plain return to 1 would set the paused game running.
  set_time_scale(0);  // the pause page was open
  ASSERT_TRUE(ads->show_interstitial(1));
  // Changes the scene while the ad is up. The overlay must outlive the objects of the old scene,
  // and its countdown and close button must still work afterwards.
  eng().load_scene_file(std::string(KX_SOURCE_DIR) + "/tests/scenes/scenario_ui.json", "scenario_ui");
  frames(2);
  EXPECT_TRUE(eng().find_path("AdOverlay/Creative")->active_in_hierarchy());
  seconds(2.1);
  tap_close();
  EXPECT_EQ(time_scale(), 0);
}

// Each text has one fault, and the error must carry a JSON pointer to it. A missing key is named
// by the path it would have had, as in /networks/0/name, and a repeated number is blamed on the
// second network that uses it.
TEST(AdNetworkFile, FaultsNameTheirPlace) {
  struct Case {
    const char* text;
    const char* pointer;
  } cases[] = {
      {R"({"networks": 3})", ""},
      {R"({"seed": -1, "networks": []})", "/seed"},
      {R"({"networks": [{"number": 4, "name": "A"}]})", "/networks/0/number"},
      {R"({"networks": [{"number": 1, "name": "A"}, {"number": 1, "name": "B"}]})", "/networks/1/number"},
      {R"({"networks": [{"number": 1}]})", "/networks/0/name"},
      {R"({"networks": [{"number": 1, "name": "A", "colour": [1, 1, 1, 1]}]})", "/networks/0/colour"},
      {R"({"networks": [{"number": 1, "name": "A", "color": [1, 1]}]})", "/networks/0/color"},
      {R"({"networks": [{"number": 2, "name": "A", "interstitial": {"fill_rate": 1.5}}]})",
       "/networks/0/interstitial/fill_rate"},
      {R"({"networks": [{"number": 2, "name": "A", "rewarded": {"seconds": -1}}]})",
       "/networks/0/rewarded/seconds"},
      {R"({"networks": [{"number": 2, "name": "A", "rewarded": {"auto_load": 1}}]})",
       "/networks/0/rewarded/auto_load"},
      {R"({"networks": [{"number": 2, "name": "A", "rewarded": {"fill": 1}}]})", "/networks/0/rewarded/fill"},
  };
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/kx-ads-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  for (const Case& c : cases) {
    std::string path = dir + "/n.json";
    std::ofstream(path) << c.text;
    try {
      read_ad_networks(path);
      // Reached only when the reader did not throw. It records the failure without leaving the
      // loop, so the other cases still run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.pointer, c.pointer) << c.text << ": " << e.what();
      EXPECT_EQ(e.file, path);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(AdNetworkFile, TheShippedFileNamesThreeNetworks) {
  AdNetworkFile f = read_ad_networks(std::string(KX_SOURCE_DIR) + "/content/ad_networks.json");
  ASSERT_EQ(f.networks.size(), 3u);
  // The order in the file matters as well: index 0 must hold network 1, and so on up to 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.networks[static_cast<size_t>(i)].number, i + 1);
}

}  // namespace
}  // namespace kx
