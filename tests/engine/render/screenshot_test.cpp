// Screenshots of the game's scenes, taken in a real window under Xvfb with Mesa: each must
// show its 3D scene and its heads-up display, checked where the display's elements sit.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/notice.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/window_fixture.h"

namespace kx::testing {
namespace {

class SceneShots : public WindowTest {
 protected:
  // Sets a whole-number static field of a game component by its registered name (the
  // engine's tests do not include game headers).
  static void set_static(const char* type, const char* field, int value) {
    const ComponentType* t = Registry::get().component(type);
    ASSERT_NE(t, nullptr) << type;
    const StaticFieldInfo* f = t->find_static_field(field);
    ASSERT_NE(f, nullptr) << type << "." << field;
    ASSERT_EQ(f->type, type_desc<int>()) << type << "." << field << " is not an int";
    *static_cast<int*>(f->address) = value;
  }
};

TEST_F(SceneShots, MenuShowsItsPageOverTheBackground) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Menu");
  Picture p = shoot(45);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  EXPECT_GT(p.colours({{0, 0}, {1280, 720}}), 8) << "the menu is (nearly) one flat colour";
  for (const char* path : {"Canvas/Menupage/Title", "Canvas/Menupage/Missions", "Canvas/Menupage/Guns"})
    expect_drawn(p, path);
}

// A store failure during play shows as a band across the top, over the game's own canvases.
TEST_F(SceneShots, TheNoticeShowsOverTheMenu) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Menu");
  show_notice("Progress could not be saved.\n/data/prefs.db: cannot store the transaction: the disk is full");
  Picture p = shoot(45);
  expect_drawn(p, "Notice/Band");
  expect_drawn(p, "Notice/Band/Text");
  expect_drawn(p, "Canvas/Menupage/Guns");  // below the band, still in sight
}

TEST_F(SceneShots, UpgradePageOpensFromTheMenuWithTheMouse) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Menu");
  Vec2 guns;
  Picture p = shoot(150, [&](int frame) {
    if (frame == 20) {
      guns = *ui_screen_center(*eng().find("Canvas/Menupage/Guns"));
      push_mouse(guns, true);
    }
    if (frame == 23) push_mouse(guns, false);
  });
  for (const char* path : {"Canvas/Upgradepage/Title", "Canvas/Upgradepage/Play", "Canvas/Upgradepage/Next",
                           "Canvas/Upgradepage/Coins"})
    expect_drawn(p, path);
}

// The sniper mission seen through the scope: the scope mask darkens the surround, the
// lens shows the level, and the heads-up display stays on top.
TEST_F(SceneShots, SniperMissionThroughTheScope) {
  KX_REQUIRE_DISPLAY();
  set_static("Upgradepage", "Gunindexvalue", 3);  // a sniper rifle
  eng().load_scene_now("THEME1");
  Picture p = shoot(40, [&](int frame) {
    if (frame == 10) eng().find("Playersoldier")->send_message("Zoombuttonclicked", true);
  });
  Object* scope = eng().find("Canvas/Hud/Sniperscope");
  ASSERT_NE(scope, nullptr);
  ASSERT_TRUE(scope->active_in_hierarchy()) << "zooming did not switch the scope on";
  Rect r = *ui_screen_rect(*scope);
  Vec2 c = r.center();
  float lens = std::min(r.size.x, r.size.y) * 0.5f;
  // Corners of the scope's square lie outside the lens: dark.
  Color corner = p.mean({{c.x - lens, c.y - lens}, {lens * 0.15f, lens * 0.15f}});
  EXPECT_LT(corner.r + corner.g + corner.b, 0.3f) << "the scope's surround is not dark";
  // Inside the lens, away from the reticle: the level, bright.
  Color inside = p.mean({{c.x + lens * 0.2f, c.y + lens * 0.2f}, {lens * 0.3f, lens * 0.3f}});
  EXPECT_GT(inside.r + inside.g + inside.b, 0.6f) << "the lens does not show the level";
  // The display's elements after the scope in draw order stay on top of it.
  for (const char* path :
       {"Canvas/Hud/Timer", "Canvas/Controls/Fire", "Canvas/Controls/Reload", "Canvas/Controls/Pause"})
    expect_drawn(p, path);
}

// Escape on the keyboard pauses a mission: the pause page shows over the level, and the
// game clock stops.
TEST_F(SceneShots, EscapePausesTheMission) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("THEME1");
  Picture p = shoot(40, [&](int frame) {
    if (frame == 15) push_key(SDLK_ESCAPE, true);
    if (frame == 16) push_key(SDLK_ESCAPE, false);
  });
  Object* pause = eng().find("Canvas/Pause");
  ASSERT_NE(pause, nullptr);
  ASSERT_TRUE(pause->active_in_hierarchy()) << "Escape did not open the pause page";
  EXPECT_EQ(time_scale(), 0) << "the mission goes on under the pause page";
  for (const char* path : {"Canvas/Pause/Resume", "Canvas/Pause/Controls"}) expect_drawn(p, path);
}

// The result page after a mission, won or lost: its own title banner ("MISSION COMPLETE"
// or "MISSION FAILED") over the level, the figures and the buttons.
struct Outcome {
  const char* name;
  const char* op;      // what the mission's controller is told
  const char* banner;  // the title's sprite
};

class ResultPage : public SceneShots, public ::testing::WithParamInterface<Outcome> {};

TEST_P(ResultPage, ShowsItsOwnTitleTheFiguresAndTheButtons) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("THEME1");
  Picture p = shoot(40, [&](int frame) {
    if (frame == 10) eng().find("Controller")->send_message(GetParam().op, true);
  });
  ASSERT_TRUE(eng().find("Canvas/Result")->active_in_hierarchy()) << "the result page did not open";
  const Image* title = eng().find("Canvas/Result/Title")->get_component<Image>();
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->sprite, nullptr);
  EXPECT_EQ(title->sprite->name, GetParam().banner);
  for (const char* path :
       {"Canvas/Result/Title", "Canvas/Result/Killslabel", "Canvas/Result/Kills", "Canvas/Result/Home"})
    expect_drawn(p, path);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ResultPage,
                         ::testing::Values(Outcome{"won", "ShowLevelComplete", "Levelcomplete"},
                                           Outcome{"lost", "ShowLevelFail", "Levelfailed"}),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace kx::testing
