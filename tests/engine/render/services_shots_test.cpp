// The services in the window: the start-up scene's welcome gift, the cross-promotion
// picture of the sample configuration over the menu, an advertisement over the menu, the
// exit dialog answering Escape and the game-services list are drawn where their elements
// sit, above the scene's own pages.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <SDL2/SDL.h>

#include "app/serve_config.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/services/ad_networks.h"
#include "engine/services/game_services.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "tests/engine/render/window_fixture.h"

namespace kx::testing {
namespace {

class ServiceShots : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Full screen stays as it is: the first start's switch would resize the picture.
    prefs().set_int("EnableFullScreen", 1);
    set_setting("ad_networks", std::string(KX_SOURCE_DIR) + "/tests/scenes/ad_networks_always.json");
  }
  static void push_escape(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
};

TEST_F(ServiceShots, TheFirstStartShowsTheWelcomeGift) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Startup");
  Picture p = shoot(40);
  for (const char* path :
       {"AdManager/Canvas/WelcomeGiftPage/PopUp/Title", "AdManager/Canvas/WelcomeGiftPage/PopUp/Desc",
        "AdManager/Canvas/WelcomeGiftPage/PopUp/Claim"})
    expect_drawn(p, path);
}

TEST_F(ServiceShots, TheSampleConfigurationsPictureShowsOverTheMenu) {
  KX_REQUIRE_DISPLAY();
  ConfigServer server({.folder = std::string(KX_SOURCE_DIR) + "/content/config"});
  set_setting("config_host", server.url());
  prefs().set_string("IsGotWelcomeGift", "true");
  prefs().set_string("IsGoogleAuthenticate", "true");
  eng().load_scene_now("Startup");
  // The documents and the picture come over the loopback address; the menu opens as soon
  // as the picture is there.
  for (int i = 0; i < 2000 && eng().active_scene_name() != "Menu"; ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(eng().active_scene_name(), "Menu");
  ASSERT_LT(kx::frame_count(), 400u) << "the menu waited out its 8 s instead of the picture";
  // The page opens 1 s after the menu and fades its picture in over 1 s more.
  Picture before = shoot(20);
  Picture after = shoot(130);
  ASSERT_TRUE(eng().find_path("AdManager/Canvas/MenuAdPage")->active_in_hierarchy());
  // Where the picture sits the menu is covered by it: most pixels changed, and they hold
  // the picture's many colours (sky, hills, sight, lettering), not a plain panel.
  Rect r = rect_of("AdManager/Canvas/MenuAdPage/Picture");
  int changed = 0, all = 0;
  for (int y = static_cast<int>(r.min.y) + 1; y < static_cast<int>(r.max().y); y += 4)
    for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max().x); x += 4) {
      Color a = before.at(x, y), b = after.at(x, y);
      ++all;
      if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.05f) ++changed;
    }
  EXPECT_GT(changed, all * 3 / 4) << changed << " of " << all << " pixels changed";
  EXPECT_GT(after.colours(r), 20);
}

TEST_F(ServiceShots, AnAdvertisementCoversTheMenu) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Menu");
  auto* ads = system<AdNetworks>();
  ads->configure();
  ads->load(AdKind::Rewarded, 2);
  Picture p = shoot(60, [&](int frame) {
    if (frame == 45) ads->show_rewarded(2, nullptr);
  });
  ASSERT_TRUE(ads->showing());
  for (const char* path : {"AdOverlay/Creative", "AdOverlay/Creative/Network", "AdOverlay/Creative/Kind",
                           "AdOverlay/Creative/Close"})
    expect_drawn(p, path);
}

TEST_F(ServiceShots, EscapeInTheMenuOpensTheExitDialog) {
  KX_REQUIRE_DISPLAY();
  prefs().set_string("IsGotWelcomeGift", "true");
  prefs().set_string("IsGoogleAuthenticate", "true");
  eng().load_scene_now("Startup");
  Picture p = shoot(100, [&](int frame) {
    if (frame == 2) eng().load_scene("Menu");
    if (frame == 40) push_escape(true);
    if (frame == 42) push_escape(false);
  });
  EXPECT_EQ(eng().active_scene_name(), "Menu");
  for (const char* path : {"AdManager/Canvas/ExitPopUp/ExitInNoNet/PopUp/Title",
                           "AdManager/Canvas/ExitPopUp/ExitInNoNet/PopUp/Yes",
                           "AdManager/Canvas/ExitPopUp/ExitInNoNet/PopUp/No"})
    expect_drawn(p, path);
}

TEST_F(ServiceShots, TheAchievementsListShowsOverTheMenu) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Menu");
  auto* gs = system<GameServices>();
  gs->authenticate(false, [](bool) {});
  eng().find_path("GameServicesOverlay/Dialog/SignIn")->get_component<Button>()->click();
  gs->report_progress("achievement_first_blood", 100, nullptr);
  ASSERT_TRUE(gs->show_achievements());
  Picture p = shoot(20);
  for (const char* path : {"GameServicesOverlay/Screen/Title", "GameServicesOverlay/Screen/Row 1",
                           "GameServicesOverlay/Screen/Row 10", "GameServicesOverlay/Screen/Close"})
    expect_drawn(p, path);
}

}  // namespace
}  // namespace kx::testing
