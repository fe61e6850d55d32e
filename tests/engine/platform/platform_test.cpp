// Platform settings and opening web addresses.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/platform/platform.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// Runs the platform calls against a headless engine: which addresses open, what opening one leaves
// behind, and what a new run resets. One address table drives both url_allowed() and open_url(),
// so the two must agree. Settings outlast the call that made them, so the tests compare with an
// earlier value or put the old one back.
class PlatformTest : public kx::testing::EngineTest {};

struct UrlCase {
  const char* url;
  bool allowed;
};

// The scheme matches in any letter case and needs "://" with something after it; a space, tab or
// newline refuses the address wherever it stands.
const UrlCase kUrls[] = {
    {"http://example.com", true},
    {"https://example.com/page?x=1&y=2", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"market://details?id=com.korvantix.game", true},
    {"http://x;rm", true},  // odd but harmless: no shell ever sees it
    {"http://x; rm -rf /", false},
    {"http://x\nrm", false},
    {"http://x\trm", false},
    {"javascript:alert(1)", false},
    {"JavaScript://alert(1)", false},
    {"file:///etc/passwd", false},
    {"ftp://example.com", false},
    {"mailto:someone@example.com", false},
    {"http://", false},
    {"http:/example.com", false},
    {"", false},
    {" http://example.com", false},
    {"-http://example.com", false},
    {"httpx://example.com", false},
};

TEST_F(PlatformTest, OnlyHttpHttpsAndMarketAddressesOpen) {
  for (const UrlCase& c : kUrls) {
    EXPECT_EQ(url_allowed(c.url), c.allowed) << c.url;
    set_network_reachable(true);
    std::string before = last_opened_url();
    EXPECT_EQ(open_url(c.url), c.allowed) << c.url;
    EXPECT_EQ(last_opened_url(), c.allowed ? std::string(c.url) : before) << c.url;
  }
}

TEST_F(PlatformTest, HeadlessOpeningOnlyLogs) {
  ASSERT_TRUE(headless());
  EXPECT_TRUE(open_url("market://details?id=" + application_id()));
  EXPECT_EQ(last_opened_url(), "market://details?id=com.korvantix.game");
  EXPECT_EQ(eng().log().count("open_url: market://details?id=com.korvantix.game"), 1u);
  EXPECT_FALSE(open_url("file:///etc/passwd"));
  EXPECT_EQ(eng().log().count("refused \"file:///etc/passwd\""), 1u);
}

TEST_F(PlatformTest, ApplicationIdIsASetting) {
  EXPECT_EQ(application_id(), "com.korvantix.game");
  set_application_id("com.example.other");
  EXPECT_EQ(application_id(), "com.example.other");
  // Puts back the id that the headless test also expects.
  set_application_id("com.korvantix.game");
  EXPECT_EQ(platform_kind(), PlatformKind::Desktop);
}

TEST_F(PlatformTest, QuitAsksTheEngine) {
  EXPECT_FALSE(eng().quit_requested);
  request_quit();
  EXPECT_TRUE(eng().quit_requested);
}

TEST_F(PlatformTest, ANewRunRestoresTheRunSettings) {
  // Both values are moved off their defaults first, so a reset that did nothing would fail below.
  set_full_screen(true);
  set_network_reachable(false);
  open_url("https://example.com");
  EXPECT_TRUE(full_screen());
  EXPECT_FALSE(network_reachable());
  Registry::get().reset_statics();
  EXPECT_FALSE(full_screen());
  EXPECT_TRUE(network_reachable());
  EXPECT_EQ(last_opened_url(), "");
}

}  // namespace
}  // namespace kx
