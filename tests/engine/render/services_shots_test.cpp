// The services in the window: the start-up scene's welcome gift, an advertisement over the
// menu, the exit dialog answering Escape and the game-services list are drawn where their
// elements sit, above the scene's own pages.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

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
