// The remote configuration fetched from serve-config on 127.0.0.1: the values reach the
// ad placement manager, bad documents and bad values keep the defaults, pictures arrive or
// are skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/platform/http.h"
#include "engine/platform/platform.h"
#include "engine/services/web_view.h"
#include "engine/ui/image.h"
#include "game/services/LCMoreGamesStrip.h"
#include "game/services/MenuAdPage.h"
#include "game/services/NotificationController.h"
#include "game/services/XMLReader.h"
#include "tests/game/services/services_fixture.h"

namespace kx::testing {
namespace {

// Reads a file below content/config as raw bytes, so a PNG comes through unchanged. The path is
// joined directly and must start with a slash. A file that cannot be opened gives an empty string,
// not an error.
std::string sample(const std::string& path) {
  std::ifstream in(std::string(KX_SOURCE_DIR) + "/content/config" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Baseline document, also edited by the table test further down, which looks for "<Name " and cuts
// up to the next "/>". Elements here must therefore have at least one attribute and close
// themselves.
const char* kCommon = R"(<GameData>
  <PopUpLvls RateInLvls="3_7" ShareInLvls="4"/>
  <Coins RateCoins="750" ShareCoins="400"/>
  <AdType RotationType="2_1" RotationRewardType="3_0_1"/>
  <Desc RateDesc="Rate!" ShareDesc="Share!"/>
  <Addelay lcaddelay="2.5" lfaddelay="1.5" prelfdelay="0.25" upldelay="1.75" Addelay="60"/>
  <shareLink urlFB="https://example.org/share"/>
  <AdIn pages="1_2_3"/>
</GameData>)";

// Empty text is a valid empty list, but an empty piece, as in "3__7" or "3_7_", refuses the whole
// list. 2147483647 is the largest 32-bit value, so one more is refused, not wrapped.
TEST(ConfigLists, PiecesMustBeThirtyTwoBitWholeNumbers) {
  struct Case {
    const char* text;
    // No value means refused, which differs from an empty list.
    std::optional<std::vector<int>> want;
  } cases[] = {
      {"2_5_9", std::vector<int>{2, 5, 9}},
      {"7", std::vector<int>{7}},
      {"", std::vector<int>{}},
      {"-3_0", std::vector<int>{-3, 0}},
      {"2147483647", std::vector<int>{2147483647}},
      {"2147483648", std::nullopt},
      {"3_x_7", std::nullopt},
      {"3__7", std::nullopt},
      {"3_7_", std::nullopt},
      {"3.5", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"1,2", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string why;
    auto got = XMLReader::Parseintlist(c.text, &why);
    EXPECT_EQ(got, c.want) << '"' << c.text << '"';
    if (!c.want) {
      EXPECT_NE(why.find("piece"), std::string::npos) << c.text;
    }
  }
  // The whole text must be one finite number that fits a float: "1e99" is far above the float
  // maximum of about 3.4e38, and "2.5s" has text left over.
  EXPECT_EQ(XMLReader::Parsefloat("2.5"), 2.5f);
  EXPECT_EQ(XMLReader::Parsefloat("-1e1"), -10.0f);
  for (const char* bad : {"", "nan", "inf", "1e99", "2,5", "2.5s", " 2"})
    EXPECT_FALSE(XMLReader::Parsefloat(bad)) << bad;
}

class XMLReaderTest : public ServicesTest {
 protected:
  // Serves a common document (and a per-category one) and starts; waits until both were
  // handled (loaded, refused or failed).
  void start_with(const std::string& common, const std::string& category = "<games/>", double delay = 0) {
    // The answers are in place before the start, because starting is what sets off the fetches.
    serve({{"/ads2018/allcomman.xml", common}, {"/ads2018/Action.xml", category}}, delay);
    start();
    // A failed ASSERT leaves just this helper, not the calling test, so the checks after it still
    // run and may fail as well.
    ASSERT_TRUE(run_until([&] { return http_pending() == 0; })) << "the fetches did not end";
    frames(1);
  }
};

TEST_F(XMLReaderTest, TheCommonDocumentTunesTheManager) {
  start_with(kCommon);
  AdManager& a = ad();
  EXPECT_EQ(a.RatingPopInLevels, (std::vector<int>{3, 7}));
  EXPECT_EQ(a.SharingPopInLevels, (std::vector<int>{4}));
  EXPECT_EQ(a.RateCoins, 750);
  EXPECT_EQ(a.ShareCoins, 400);
  EXPECT_EQ(a.RotationAdsList, (std::vector<int>{2, 1}));
  EXPECT_EQ(a.RotationVideoAdsList, (std::vector<int>{3, 0, 1}));
  EXPECT_EQ(a.AdIndexAtRAdsList, 0);  // the rotations restarted on the new lists
  EXPECT_EQ(a.RateDesc, "Rate!");
  EXPECT_EQ(a.ShareDesc, "Share!");
  EXPECT_FLOAT_EQ(a.LcAdDelay, 2.5f);
  EXPECT_FLOAT_EQ(a.LfAdDelay, 1.5f);
  EXPECT_FLOAT_EQ(a.PreLfAdDelay, 0.25f);
  // The single attribute upldelay feeds two fields, this one and UpgradeAdDelay.
  EXPECT_FLOAT_EQ(a.LsAdDelay, 1.75f);
  EXPECT_FLOAT_EQ(a.UpgradeAdDelay, 1.75f);
  EXPECT_EQ(a.AdDelay, 60);
  // Set to minus the new AdDelay, so at time 0 the full 60 seconds already count as passed.
  EXPECT_FLOAT_EQ(a.LastAdShownTime, -60);
  EXPECT_EQ(a.ShareUrl, "https://example.org/share");
  // The three pieces overwrite the first three of the six defaults {1, 0, 0, 4, 0, 6}, and the
  // last three stay.
  EXPECT_EQ(a.AdInPages, (std::vector<int>{1, 2, 3, 4, 0, 6}));  // written from position 0 on
}

TEST_F(XMLReaderTest, AListIsReplacedNotExtended) {
  prefs().set_string("IsGotWelcomeGift", "true");
  serve({{"/ads2018/allcomman.xml", R"(<GameData><PopUpLvls RateInLvls="3_7"/></GameData>)"}});
  // The scene is loaded directly so that the manager exists and its list can be filled before the
  // document is handled. Extending that list would give {1, 2, 9, 3, 7}.
  eng().load_scene_now("Startup");
  AdManager::instance->RatingPopInLevels = {1, 2, 9};
  // No pending request could also mean that none was sent yet, so the parsed document is awaited
  // too.
  ASSERT_TRUE(run_until([&] { return http_pending() == 0 && XMLReader::instance->MainNode.valid(); }));
  EXPECT_EQ(ad().RatingPopInLevels, (std::vector<int>{3, 7}));
}

TEST_F(XMLReaderTest, EachValueThatCannotBeReadKeepsItsDefaultAndTheRestApply) {
  struct Case {
    std::string element;  // replaces the element of kCommon with that name
    std::function<void(AdManager&)> check;
  } cases[] = {
      {R"(<PopUpLvls RateInLvls="3_x" ShareInLvls="4"/>)",
       [](AdManager& a) {
         // One bad piece drops the whole list: the 3 before the "x" is not kept. The other
         // attribute of the same element still applies.
         EXPECT_TRUE(a.RatingPopInLevels.empty());
         EXPECT_EQ(a.SharingPopInLevels, (std::vector<int>{4}));
       }},
      {R"(<Coins RateCoins="99999999999" ShareCoins="400"/>)",
       [](AdManager& a) {
         // 99999999999 does not fit in 32 bits.
         EXPECT_EQ(a.RateCoins, 500);  // the scene's
         EXPECT_EQ(a.ShareCoins, 400);
       }},
      {R"(<Addelay lcaddelay="soon" lfaddelay="1.5" prelfdelay="nan" upldelay="1.75" Addelay="6.5"/>)",
       [](AdManager& a) {
         EXPECT_FLOAT_EQ(a.LcAdDelay, 1.5f);
         EXPECT_FLOAT_EQ(a.LfAdDelay, 1.5f);
         EXPECT_FLOAT_EQ(a.PreLfAdDelay, 0.5f);
         EXPECT_FLOAT_EQ(a.LsAdDelay, 1.75f);
         // AdDelay is a whole number, so "6.5" is refused rather than cut to 6.
         EXPECT_EQ(a.AdDelay, 90);
       }},
      {R"(<AdIn pages="1_0_0_4_0_6_7"/>)",
       [](AdManager& a) {
         // Seven pieces do not fit the six pages. The list keeps its six entries, and the message
         // checked below must name AdIn.
         EXPECT_EQ(a.AdInPages, (std::vector<int>{1, 0, 0, 4, 0, 6}));
       }},
      {R"(<AdType RotationType="1_2_3"/>)",
       [](AdManager& a) {
         // RotationRewardType is missing here, and a missing attribute is treated like an
         // unreadable one: the default stays and a message is logged.
         EXPECT_EQ(a.RotationVideoAdsList, (std::vector<int>{1, 2, 3}));
       }},
      {R"(<Desc/>)",
       [](AdManager& a) { EXPECT_EQ(a.RateDesc, "Enjoying korvantix? Rate it and get 500 coins!"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    std::string doc = kCommon;
    // Takes the text between "<" and the first space, slash or bracket: "<Desc/>" has its slash at
    // index 5, so four characters from index 1 give "Desc".
    std::string name = c.element.substr(1, c.element.find_first_of(" />") - 1);
    size_t from = doc.find("<" + name + " ");
    // The 2 takes in the closing "/>" itself, so the whole element is replaced.
    size_t to = doc.find("/>", from) + 2;
    doc.replace(from, to - from, c.element);
    // A fresh start for each document.
    TearDown();
    // The framework has already run SetUp once before the body and runs TearDown once after it.
    // Calling them here in this order keeps the pairs matched.
    SetUp();
    start_with(doc);
    c.check(ad());
    EXPECT_EQ(ad().ShareUrl, "https://example.org/share");  // an element after the fault still applies
    // At least one, because an element can hold several bad values: the Addelay case has three.
    EXPECT_GE(logged(server->url() + "/ads2018/allcomman.xml: <" + name + ">"), 1u)
        << "no message names the place";
  }
}

// The last three bodies carry RateCoins 750, so a document applied in part would show up as 750
// instead of 500. The oversized one is well formed, and its padding alone equals kDocumentbytes,
// so the tags push it over the limit.
TEST_F(XMLReaderTest, BadDocumentsLeaveEveryDefault) {
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"not XML", "{\"GameData\": 1}"},
      {"broken XML", "<GameData><Coins RateCoins=\"750\"></GameData>"},
      {"another root", "<Config><Coins RateCoins=\"750\" ShareCoins=\"400\"/></Config>"},
      {"too large",
       "<GameData><Coins RateCoins=\"750\"/>" + std::string(XMLReader::kDocumentbytes, ' ') + "</GameData>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_with(c.body);
    EXPECT_EQ(ad().RateCoins, 500);
    EXPECT_EQ(ad().AdInPages, (std::vector<int>{1, 0, 0, 4, 0, 6}));
    EXPECT_EQ(ad().RotationAdsList, (std::vector<int>{1, 2, 3}));
  }
  // Missing altogether: the host answers 404.
  TearDown();
  SetUp();
  serve({});
  start();
  ASSERT_TRUE(run_until([&] { return http_pending() == 0; }));
  // One message for each of the two documents.
  EXPECT_EQ(logged("---------- error DoSomething"), 2u);
  EXPECT_EQ(ad().RateCoins, 500);
}

TEST_F(XMLReaderTest, ASlowHostNeverHoldsTheMenuPastEightSeconds) {
  // The delay is far longer than the menu's wait, so the answer cannot arrive during this test.
  serve({{"/ads2018/allcomman.xml", kCommon}}, /*delay=*/30);
  start();
  seconds(7.9);
  EXPECT_EQ(eng().active_scene_name(), "Startup");
  // Together with the 7.9 seconds before, this makes 8.1 and passes the limit of 8.
  seconds(0.2);
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "Menu");
  EXPECT_EQ(ad().RateCoins, 500);
}

TEST_F(XMLReaderTest, OfflineNothingIsFetched) {
  serve({{"/ads2018/allcomman.xml", kCommon}});
  // The server does hold the common document, so the absence of requests comes from the
  // reachability check, which logs once per document.
  set_network_reachable(false);
  start();
  EXPECT_EQ(logged("No Internet Connection to get XML data"), 2u);
  EXPECT_EQ(http_pending(), 0);
}

TEST_F(XMLReaderTest, ThisGamesElementGivesThePushIdsAndCommonTheRest) {
  const std::string own =
      R"(<games><com.korvantix.game onesignal="app-7_sender-7" mimg="" linkto="https://example.org/own"
          MgLink="https://example.org/mg" exitLink="https://example.org/exit"/>
        <common linkto="https://example.org/common"/></games>)";
  start_with(kCommon, own);
  EXPECT_EQ(logged("---------- found"), 1u);
  // The onesignal value is split at the underscore: "app-7_sender-7" gives the app id and then the
  // sender id.
  EXPECT_EQ(NotificationController::instance->PushAppID, "app-7");
  EXPECT_EQ(NotificationController::instance->PushSenderID, "sender-7");
  // Both elements have a linkto, and the one named after this game wins over "common".
  EXPECT_EQ(ad().MenuAdLinkTo, "https://example.org/own");
  EXPECT_EQ(ad().ExitLink, "https://example.org/exit");
  // The exit link is also handed on to the web view, not just stored in the manager.
  EXPECT_EQ(system<WebView>()->exit_page(), "https://example.org/exit");

  TearDown();
  SetUp();
  const std::string other = R"(<games><com.other.game onesignal="x_y" linkto="https://example.org/other"/>
        <common onesignal="c_d" linkto="https://example.org/common" MgLink="https://example.org/mg"/></games>)";
  start_with(kCommon, other);
  EXPECT_EQ(logged("not found"), 1u);
  EXPECT_EQ(ad().MenuAdLinkTo, "https://example.org/common");
  EXPECT_EQ(ad().MgLink, "https://example.org/mg");
  EXPECT_EQ(NotificationController::instance->PushAppID, "");  // "common" names no push ids
}

TEST_F(XMLReaderTest, TheMenuPictureArrivesAndOpensTheMenuAtOnce) {
  serve({{"/ads2018/allcomman.xml", kCommon},
         {"/ads2018/Action.xml",
          R"(<games><common mimg="/p/menu.png" linkto="https://example.org/x"/></games>)"},
         {"/p/menu.png", sample("/pictures/menu_promo.png")}});
  start();
  // The arrival of the picture opens the menu, without waiting out the 8 seconds.
  ASSERT_TRUE(run_until([&] { return eng().active_scene_name() == "Menu"; }));
  ASSERT_NE(ad().menuAdImg, nullptr);
  EXPECT_EQ(ad().menuAdImg->size, (Vec2{900, 506}));
  EXPECT_EQ(logged("---------- OpenMenuScene from XML Reader is Menuloaded=False"), 1u);
  seconds(1.1);  // menuAdDelay
  EXPECT_TRUE(MenuAdPage::instance->object().active_in_hierarchy());
  EXPECT_EQ(MenuAdPage::instance->MenuAdImg->sprite, ad().menuAdImg);
  // A click opens the link that came with the picture and also closes the page.
  MenuAdPage::instance->MenuAdClick();
  EXPECT_EQ(last_opened_url(), "https://example.org/x");
  EXPECT_FALSE(MenuAdPage::instance->object().active_in_hierarchy());
}

TEST_F(XMLReaderTest, APictureThatDoesNotDecodeIsSkipped) {
  serve({{"/ads2018/allcomman.xml", kCommon},
         {"/ads2018/Action.xml", R"(<games><common mimg="/p/menu.png"/></games>)"},
         {"/p/menu.png", "<html>not a picture</html>"}});
  start();
  // The message is awaited as well, since the end of the download alone does not show that
  // decoding was tried.
  ASSERT_TRUE(run_until([&] { return http_pending() == 0 && logged("menuAd not loaded=") == 1; }));
  EXPECT_EQ(ad().menuAdImg, nullptr);
  EXPECT_EQ(eng().active_scene_name(), "Startup");  // the menu waits out its 8 s instead
}

TEST_F(XMLReaderTest, MoreGamesPicturesAreFetchedOnceEachAndBoundByTheLinks) {
  // The same bytes serve a.png and b.png, so what tells them apart is the address, not the
  // content.
  std::string tile = sample("/pictures/more_games_1.png");
  serve({{"/ads2018/allcomman.xml",
          R"(<GameData><moregames mgImgLink1="/p/a.png" mgImgLink2="/p/a.png" mgImgLink3="/p/bad.png"
               mgImgLink4="/p/b.png" mgLinkto1="https://example.org/1" mgLinkto2="https://example.org/2"
               mgLinkto3="https://example.org/3"/></GameData>)"},
         {"/p/a.png", tile},
         {"/p/b.png", tile},
         {"/p/bad.png", "not a picture"}});
  start();
  ASSERT_TRUE(run_until([&] { return LCMoreGamesStrip::instance->IsListBuilt; }));
  frames(1);
  AdManager& a = ad();
  // The picture list has an entry for each of the four image addresses, while the link list below
  // has three.
  ASSERT_EQ(a.MgImgList.size(), 4u);
  EXPECT_NE(a.MgImgList[0], nullptr);
  EXPECT_EQ(a.MgImgList[1], a.MgImgList[0]);  // the same address: copied, not fetched again
  EXPECT_EQ(a.MgImgList[2], nullptr);         // does not decode
  EXPECT_EQ(a.MgImgList[3], nullptr);         // beyond the three links: never fetched
  size_t fetched = 0;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test, and
  // its true or false adds 1 or 0.
  for (const std::string& r : server->requests()) fetched += r.rfind("GET /p/", 0) == 0;
  // One request for a.png, shared by two entries, and one for bad.png. b.png has no link and is
  // not asked for.
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(a.MgLinkToList.size(), 3u);

  // The strip shows with the level-complete page, its items open their links.
  a.RunActions(AdManager::PageType::LC, 1, 0);
  ASSERT_TRUE(showing("AdManager/Canvas/LCMoreGames/Strip"));
  // Items count from 0, so Item 1 shows the copied picture and opens mgLinkto2. Item 2 stays
  // hidden because its picture did not decode.
  EXPECT_TRUE(showing("AdManager/Canvas/LCMoreGames/Strip/Items/Item 1"));
  EXPECT_FALSE(showing("AdManager/Canvas/LCMoreGames/Strip/Items/Item 2"));
  click("AdManager/Canvas/LCMoreGames/Strip/Items/Item 1");
  EXPECT_EQ(last_opened_url(), "https://example.org/2");
}

TEST_F(XMLReaderTest, AddressesFromTheDocumentsAreNeverOpenedPastTheAllowList) {
  // The raw string needs the extra x delimiter, because quit()" contains the two characters that
  // would otherwise end it.
  start_with(kCommon,
             R"x(<games><common linkto="file:///etc/passwd" exitLink="javascript:quit()"/></games>)x");
  ad().menuAdImg = nullptr;
  MenuAdPage::instance->MenuAdClick();
  EXPECT_EQ(last_opened_url(), "");
  // The javascript address is dropped before it becomes the exit page, and the file address above
  // opens nothing.
  EXPECT_FALSE(system<WebView>()->has_exit_page());
}

}  // namespace
}  // namespace kx::testing
