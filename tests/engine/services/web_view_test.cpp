// The web view and the share bridge: addresses open only through the allow-list, and the
// back key opens and closes the exit page.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/services/share.h"
#include "engine/services/web_view.h"
#include "engine/ui/button.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

using WebViewTest = testing::EngineTest;

// One view is walked through its whole cycle: back key with nothing loaded, a refused address, an
// accepted one, then open, visit, close, reopen and quit. The order matters, because each press of
// the back key acts on the state the previous press left.
TEST_F(WebViewTest, TheBackKeyOpensAndClosesThePreloadedExitPage) {
  WebView* web = system<WebView>();
  web->back_key();  // nothing preloaded: nothing shows
  EXPECT_FALSE(web->showing_exit_view());
  web->preload_exit("javascript:alert(1)");
  EXPECT_FALSE(web->has_exit_page());
  web->preload_exit("https://play.google.com/store/apps/developer?id=Korvantix");
  web->back_key();
  EXPECT_TRUE(web->showing_exit_view());
  eng().find_path("ExitPageOverlay/Page/Visit")->get_component<Button>()->click();
  EXPECT_EQ(last_opened_url(), "https://play.google.com/store/apps/developer?id=Korvantix");
  web->back_key();
  EXPECT_FALSE(web->showing_exit_view());
  // The page is closed here, so this press opens it again without a second preload, and Quit can
  // be clicked.
  web->back_key();
  eng().find_path("ExitPageOverlay/Page/Quit")->get_component<Button>()->click();
  EXPECT_TRUE(eng().quit_requested);
}

TEST_F(WebViewTest, PagesAndSharesGoThroughTheAllowList) {
  WebView* web = system<WebView>();
  EXPECT_FALSE(web->show("file:///etc/passwd"));
  // Checked before any address is accepted, so an empty result shows that the refused one was
  // never opened.
  EXPECT_EQ(last_opened_url(), "");
  EXPECT_TRUE(web->show("https://example.org/more"));
  set_setting("share_page", "https://share.example/?u=");
  // The shared address is percent-encoded and appended to the share page: ":" becomes %3A and the
  // space %20. Unencoded, its own "?" and "=" would run into the outer query.
  EXPECT_TRUE(share::FBShare("https://play.google.com/store/apps/details?id=a b"));
  EXPECT_EQ(last_opened_url(),
            "https://share.example/?u=https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdetails%3Fid%3Da%20b");
  EXPECT_EQ(share::last_shared(), "https://play.google.com/store/apps/details?id=a b");
  set_setting("share_page", "");
  EXPECT_FALSE(share::shareIt(2));
}

}  // namespace
}  // namespace kx
