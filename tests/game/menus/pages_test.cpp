// The upgrade page's names, the sniper-gun offer's choice, the scene reload, the mission scene of a mission
// and the loading screen's failure path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/asset.h"
#include "engine/core/reflection.h"
#include "engine/store/store.h"
#include "game/menus/Loadinganim.h"
#include "game/menus/Purchasegunpopup.h"
#include "game/menus/RetryCS.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine/store/temp_dir.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using Page = EngineTest;

// Scenarios, scene files and buttons reach the page by the one name "Upgradepage"; static
// members are looked up on that type itself, never on a base, so every one must be there.
TEST_F(Page, EveryMemberIsRegisteredOnUpgradepageItself) {
  // The lookup is by string, as it is for scene data, and the test stops here if it fails because
  // every later check goes through this pointer.
  const ComponentType* t = Registry::get().component("Upgradepage");
  ASSERT_NE(t, nullptr);
  // A base type of void means that no registered base exists. A static member declared on a base
  // would therefore not be found through this type.
  EXPECT_EQ(t->base_cpp, std::type_index(typeid(void)));
  EXPECT_EQ(Registry::get().component("Upgradepagescreen"), nullptr);
  // Static fields, static operations, instance operations and the remaining fields are checked
  // through separate lookups. A member registered as the wrong kind fails here even if its name is
  // right, and the name is printed with the failure.
  for (const char* f : {"Gunsunlocked", "Totalcash", "Totalmissionsunlocked", "Sensitivityvalue",
                        "Grenadesavailable", "Gunindexvalue", "Obj"})
    EXPECT_NE(t->find_static_field(f), nullptr) << f;
  for (const char* o : {"Initializedata", "CheckCash", "Addcash", "Deductcash", "Unlockbikenow"})
    EXPECT_NE(t->find_static_op(o), nullptr) << o;
  for (const char* o : {"Upgradeup", "CheckGuns", "CheckCashfunc", "Nextbuttonclicked", "Prevbuttonclicked",
                        "Purchasegunnow", "Playbuttonclicked", "Gotoscene", "ShowMenunow",
                        "Backbuttonclicked", "UpgradeDown", "Closepopup", "Disablenow"})
    EXPECT_NE(t->find_op(o), nullptr) << o;
  for (const char* f : {"Setanim",         "Upgradecam",
                        "Buytbutton",      "Playbutton",
                        "Loadingset",      "Bikescosts",
                        "_Pricetext",      "Availablecahtext",
                        "Allweapons",      "Assignpower",
                        "Assigndamage",    "Assignbullets",
                        "Nextbutton",      "Previousbutton",
                        "UpgradeWeapons",  "Allguns",
                        "Colorvalue",      "Gunanim",
                        "Gunupgradepopup", "Themenumbers",
                        "Themetoload",     "col"})
    EXPECT_NE(t->find_any_field(f), nullptr) << f;
}

// The page switches itself off within add_component, without a frame being run, and Obj already
// refers to it. Other code can therefore reach the page while it is hidden.
TEST_F(Page, CreationRecordsThePageAndSwitchesItOff) {
  Object* o = Object::create("Upgrade");
  auto* page = o->add_component<Upgradepage>();
  EXPECT_EQ(Upgradepage::Obj.get(), page);
  EXPECT_FALSE(o->active_self());
}

using Offer = EngineTest;

// Each character of the unlock string stands for the gun at that position, and 1 means owned. With
// guns 0 and 7 owned, the offer is 11 and not the skipped 3: the highest owned sniper gun decides.
// Owning 11 leaves nothing to offer. In the four-character string the positions 7 and 11 do not
// exist and count as not owned, so 3 is offered.
TEST_F(Offer, OffersTheSniperGunAfterTheHighestOwnedOne) {
  struct Case {
    const char* guns;  // the gun unlock string
    int offered;       // -1: the popup closes
  };
  // Sniper guns 3, 7 and 11, in offer order.
  for (Case c : {Case{"10000000000000000000000", 3}, Case{"10010000000000000000000", 7},
                 Case{"10000001000000000000000", 11}, Case{"10010001000000000000000", 11},
                 Case{"10000000000100000000000", -1}, Case{"10010001000100000000000", -1}, Case{"1000", 3}}) {
    SCOPED_TRACE(c.guns);
    prefs().set_string(Upgradepage::Gunsunlocked, c.guns);
    Object* o = Object::create("Offer");
    auto* popup = o->add_component<Purchasegunpopup>();
    popup->AlllsniperGunindexvalues = {3, 7, 11};
    // Creation cleared the flag, so the first activation closed the popup.
    EXPECT_FALSE(o->active_self());
    EXPECT_FALSE(Purchasegunpopup::IsSniperlevel);
    // The flag has to be raised after the component is added, since creation clears it. The
    // activation that follows is the one that makes the choice.
    Purchasegunpopup::IsSniperlevel = true;
    o->set_active(true);
    EXPECT_EQ(popup->SniperGunindexvalue, c.offered);
    EXPECT_EQ(o->active_self(), c.offered != -1);
    // The popup counts as opened even when there was nothing to offer and it closed at once.
    EXPECT_TRUE(popup->Ispageopened);
    // Once per menu scene.
    o->set_active(false);
    o->set_active(true);
    EXPECT_FALSE(o->active_self());
    // A popup opens only once, so each case needs a new one.
    o->destroy();
    frames(1);
  }
}

// Without the flag, activation closes the popup before any gun is chosen: the index stays at -1
// and Ispageopened stays false, so the single opening is not used up.
TEST_F(Offer, NoOfferWithoutASniperMission) {
  Object* o = Object::create("Offer");
  auto* popup = o->add_component<Purchasegunpopup>();
  popup->AlllsniperGunindexvalues = {3, 7, 11};
  o->set_active(true);
  EXPECT_FALSE(o->active_self());
  EXPECT_FALSE(popup->Ispageopened);
  EXPECT_EQ(popup->SniperGunindexvalue, -1);
}

TEST_F(Offer, BuyingWithNothingOfferedBuysNothing) {
  Object* o = Object::create("Offer");
  auto* popup = o->add_component<Purchasegunpopup>();
  // Any gun index other than -1 will do here. It must survive the purchase call, because the
  // popup's own index is still -1, which names no gun.
  Upgradepage::Gunindexvalue = 4;
  popup->Purchasegunnow();
  EXPECT_EQ(Upgradepage::Gunindexvalue, 4);
}

// A content folder of its own with a build list of small scenes.
class Scenes : public EngineTest {
 protected:
  // The scenes folder must exist before the files are written, and the files before the content
  // folder is switched. The old folder is remembered so that TearDown can put it back for the
  // tests that follow.
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = content_dir();
    std::filesystem::create_directories(dir_.path() + "/scenes");
    write("build.json", R"({"scenes": ["Room", "THEME1", "THEME3", "Loading"]})");
    write("scenes/Room.json", R"({"objects": [{"name": "Retry", "components": [{"type": "RetryCS"}]}]})");
    write("scenes/THEME1.json", R"({"objects": [{"name": "Theme one"}]})");
    write("scenes/THEME3.json", R"({"objects": [{"name": "Theme three"}]})");
    write("scenes/Loading.json",
          R"({"objects": [{"name": "Screen", "components": [{"type": "Loadinganim"}]}]})");
    set_content_dir(dir_.path());
  }
  void TearDown() override {
    set_content_dir(saved_);
    EngineTest::TearDown();
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a scene is loaded from it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_.file(name)) << text; }

  TempDir dir_;
  std::string saved_;
};

TEST_F(Scenes, RetryReloadsTheSceneThatIsLoaded) {
  eng().load_scene_now("Room");
  frames(1);
  RetryCS* first = RetryCS::myScript.get();
  ASSERT_NE(first, nullptr);
  // This object is not in the scene file, so its disappearance proves a real reload. The scene
  // name alone would be the same if nothing had happened.
  Object::create("Left over");
  first->LoadScene();
  frames(1);
  EXPECT_EQ(eng().active_scene_name(), "Room");
  EXPECT_EQ(eng().find("Left over"), nullptr);
  // The static reference is read again because the reload destroyed the component that the old
  // pointer named.
  ASSERT_TRUE(RetryCS::myScript);
  EXPECT_NE(eng().find("Retry"), nullptr);
}

// Missions count from 1 and the list from 0, so mission 1 reads the first entry, 3, and loads
// THEME3, while missions 2 and 3 read a 1 and load THEME1.
TEST_F(Scenes, AMissionLoadsTheSceneOfItsThemeEntry) {
  struct Case {
    int mission;
    const char* scene;
  };
  for (Case c : {Case{1, "THEME3"}, Case{2, "THEME1"}, Case{3, "THEME1"}}) {
    SCOPED_TRACE(c.mission);
    eng().load_scene_now("Room");
    auto* page = Object::create("Upgrade")->add_component<Upgradepage>();
    page->Themenumbers = {3, 1, 1};
    UIcontrol::Levelselected = c.mission;
    page->Gotoscene();
    frames(1);
    EXPECT_EQ(eng().active_scene_name(), c.scene);
    // Character 5 of the scene name is the digit after THEME. The log is cleared after each case,
    // because two cases write the same line and the count must be 1 each time.
    EXPECT_EQ(eng().log().count(std::string("THeme to load...") + (c.scene[5] == '3' ? "3" : "1")), 1u);
    eng().log().clear();
  }
}

// With two entries, mission 3 would read index 2, past the end, and mission 0 would read index -1.
// Both must be refused before the list is read, leaving the scene as it is.
TEST_F(Scenes, AMissionWithoutAThemeEntryStaysInTheMenuAndSaysSo) {
  eng().load_scene_now("Room");
  auto* page = Object::create("Upgrade")->add_component<Upgradepage>();
  page->Themenumbers = {1, 1};
  for (int mission : {3, 0}) {
    UIcontrol::Levelselected = mission;
    page->Gotoscene();
    frames(1);
    EXPECT_EQ(eng().active_scene_name(), "Room");
  }
  EXPECT_EQ(eng().log().count("Themenumbers has no scene for mission 3"), 1u);
  EXPECT_EQ(eng().log().count("Themenumbers has no scene for mission 0"), 1u);
}

TEST_F(Scenes, ALoadingScreenForAnUnknownSceneStaysAndLogsIt) {
  // The name is static, so it can be set before the loading scene exists, and the component finds
  // it there when it starts.
  Loadinganim::Levelname = "Nowhere";
  eng().load_scene_now("Loading");
  // A few frames give the background load time to fail. The screen must then stay loaded with its
  // failed operation still readable.
  frames(3);
  EXPECT_EQ(eng().active_scene_name(), "Loading");
  ASSERT_TRUE(Loadinganim::Obj);
  ASSERT_TRUE(Loadinganim::Obj->_async);
  EXPECT_TRUE(Loadinganim::Obj->_async->failed);
  EXPECT_GE(eng().log().count("Nowhere"), 1u);
}

TEST_F(Scenes, ALoadingScreenLoadsItsSceneInTheBackground) {
  Loadinganim::Levelname = "THEME3";
  eng().load_scene_now("Loading");
  // The background load may take several frames, so the test polls and gives up after ten instead
  // of relying on an exact number.
  for (int i = 0; i < 10 && eng().active_scene_name() != "THEME3"; ++i) frames(1);
  EXPECT_EQ(eng().active_scene_name(), "THEME3");
  EXPECT_NE(eng().find("Theme three"), nullptr);
}

}  // namespace
}  // namespace kx::testing
