// A ground mission played in the window: from the first scene through the menu to mission
// 5 with the mouse, its third-person level loaded through the loading screen, then the
// soldier walked with W, the view turned with a drag and the gun fired with F.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/mission/WeaponManger.h"
#include "game/thirdperson/FreeCameraLook.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/TPS_Controls.h"
#include "tests/app/window_events.h"
#include "tests/engine/render/display.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// The heading of `v` about the vertical in degrees, +Z 0 and +X 90.
float yaw(Vec3 v) {
  return std::atan2(v.x, v.z) * 180 / 3.14159265f;
}

class GroundMissionWindowTest : public EngineTest {};

TEST_F(GroundMissionWindowTest, MissionFiveIsChosenWithTheMouseAndPlayedWithMouseAndKeys) {
  KX_REQUIRE_DISPLAY();
  // Progress up to mission 5, the first ground mission of the list.
  prefs().set_int("TotalmissionsunlockedCounterkorvantix", 5);
  scenario::apply_start_state(eng(), 11);
  input().test_keys = false;
  std::vector<std::string> loaded;
  eng().on_scene_loaded([&](Scene& s) { loaded.push_back(s.load_name()); });
  eng().load_scene(0);

  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.audio = false;
  o.vsync = false;
  o.fixed_step = true;
  o.frames = 100000;  // driven here, at full speed
  // Each button is clicked once it has shown for 0.6 s; the gun-upgrade offer, should it
  // come up on the way, is closed first. The first start switches the window to full
  // screen: every position follows the window's size as it is now.
  const char* const menu[] = {"AdManager/Canvas/WelcomeGiftPage/PopUp/Claim",
                              "GameServicesOverlay/Dialog/NotNow", "Canvas/Menupage/Missions",
                              "Canvas/Missionselectionpage/Missionlist/Mission 5", "Canvas/Upgradepage/Play"};
  const char* const offer = "Canvas/Gunupgradepopup/Close";
  size_t next = 0;
  int shown_at = -1, level_at = -1;
  std::optional<Vec2> pressed;
  auto screen = [] { return input().screen_size(); };
  auto shown = [&](const char* path) {
    Object* o = eng().find(path);
    return o && o->active_in_hierarchy() ? o : nullptr;
  };
  auto click = [&](Object& button) {
    std::optional<Vec2> at = ui_screen_center(button);
    ASSERT_TRUE(at) << button.path();
    mouse_button(*at, true, screen());
    pressed = at;
  };

  // What the player does in the level, and what it did to the game.
  struct Seen {
    Vec3 start, walked, forward;
    float look_before = 0, look_after = 0, soldier_turn = 0;
    Vec3 facing;
    int shots_before = 0, shots_after = 0, fired_before = 0, fired_after = 0;
  } seen;
  Object* soldier = nullptr;
  WeaponManger* gun = nullptr;
  bool done = false;
  const Vec2 drag_from{0.3f, 0.6f};  // of the screen: clear of the level's buttons
  o.on_frame = [&](int frame) {
    if (pressed) {  // a click is a press and, a frame later, the release
      mouse_button(*pressed, false, screen());
      pressed.reset();
      return;
    }
    if (next < std::size(menu)) {
      Object* popup = shown(offer);
      Object* button = popup ? popup : shown(menu[next]);
      if (!button) {
        shown_at = -1;
        return;
      }
      if (shown_at < 0) shown_at = frame;
      if (frame < shown_at + 36) return;
      if (!popup) ++next;
      shown_at = -1;
      click(*button);
      return;
    }
    TPS_Controls* tps = TPS_Controls::Obj.get();
    FreeCameraLook* rig = FreeCameraLook::GetInstance();
    GameManager* gm = GameManager::myScript.get();
    if (eng().active_scene_name() != "1_AbandonedCity" || !tps || !rig || !gm) return;
    if (level_at < 0) {
      level_at = frame;
      soldier = eng().find("Player");
      gun = tps->carried_weapon();
      ASSERT_NE(soldier, nullptr);
      ASSERT_NE(gun, nullptr);
    }
    const int t = frame - level_at;
    const Vec2 s = screen();
    const Vec2 from{s.x * drag_from.x, s.y * drag_from.y};
    // W held for a second.
    if (t == 30) {
      seen.start = soldier->transform().position();
      seen.forward = soldier->transform().forward();
      key(SDLK_w, true);
    }
    if (t == 90) key(SDLK_w, false);
    if (t == 100) seen.walked = soldier->transform().position() - seen.start;
    // A drag to the right across a fifth of the screen.
    if (t == 110) {
      seen.look_before = rig->lookAngle;
      seen.facing = soldier->transform().forward();
      mouse_button(from, true, s);
    }
    if (t > 110 && t <= 120) mouse_motion({from.x + s.x * 0.02f * static_cast<float>(t - 110), from.y}, s);
    if (t == 121) mouse_button({from.x + s.x * 0.2f, from.y}, false, s);
    if (t == 150) {
      seen.look_after = rig->lookAngle;
      seen.soldier_turn = std::remainder(yaw(soldier->transform().forward()) - yaw(seen.facing), 360.0f);
    }
    // F held for half a second.
    if (t == 160) {
      seen.shots_before = gm->ShootedBulletCount;
      seen.fired_before = gun->FiredBullets;
      key(SDLK_f, true);
    }
    if (t == 190) key(SDLK_f, false);
    if (t == 200) {
      seen.shots_after = gm->ShootedBulletCount;
      seen.fired_after = gun->FiredBullets;
      done = true;
    }
  };
  Window w;
  ASSERT_EQ(w.open(o), kWindowOk);
  while (!done && w.frames_run() < 3000) {
    ASSERT_TRUE(w.frame());
    if (HasFatalFailure()) break;
    w.show();
  }
  w.close();
  ASSERT_EQ(next, std::size(menu)) << "the menu was not clicked through; at " << eng().active_scene_name();
  ASSERT_TRUE(done) << "the level did not load: at " << eng().active_scene_name();

  // Mission 5 is level 1 of the first level scene, reached through the loading screen.
  ASSERT_GE(loaded.size(), 2u);
  EXPECT_EQ(loaded[loaded.size() - 2], "Loading");
  EXPECT_EQ(loaded.back(), "1_AbandonedCity/1");
  EXPECT_EQ(GameManager::myScript->mission_number, 5);
  // W walked (ran) the soldier forward along the way he faced.
  EXPECT_GT(dot(seen.walked, seen.forward), 3.0f)
      << "walked " << seen.walked.x << ", " << seen.walked.y << ", " << seen.walked.z;
  // The drag to the right turned the view right, and the soldier with it.
  EXPECT_GT(seen.look_after - seen.look_before, 10.0f);
  EXPECT_NEAR(seen.soldier_turn, seen.look_after - seen.look_before, 0.1f);
  // F fired the carried gun.
  EXPECT_GE(seen.shots_after - seen.shots_before, 3);
  EXPECT_GE(seen.fired_after - seen.fired_before, 3);
}

}  // namespace
}  // namespace kx::testing
