// What a person does at the window reaches the engine's input: the mouse as finger 0 in
// engine coordinates (from the bottom left), keys by their names, the wheel as an axis.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "tests/engine/render/window_fixture.h"

namespace kx::testing {
namespace {

class WindowInputTest : public WindowTest {};

void push_motion(Vec2 p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(p.x);
  e.motion.y = static_cast<int>(720 - p.y);
  e.motion.state = SDL_BUTTON_LMASK;
  SDL_PushEvent(&e);
}

TEST_F(WindowInputTest, MouseKeysAndWheelReachTheEngine) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_file(std::string(KX_SOURCE_DIR) + "/tests/engine/render/data/shapes.json", "Shapes");
  // Each frame checks what the events pushed in the frame before did.
  std::vector<std::string> failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  shoot(12, [&](int frame) {
    Input& in = input();
    switch (frame) {
      case 1:
        push_mouse({100, 80}, true);
        break;
      case 2:
        check(in.touch_count() == 1 && in.touch(0).finger_id == 0, "a press is finger 0");
        check(in.touch_count() == 1 && in.touch(0).position == Vec2(100, 80),
              "the press is at (100, 80) from the bottom left");
        check(in.key_down("mouse 0"), "the press is the key \"mouse 0\"");
        push_motion({300, 200});
        break;
      case 3:
        check(in.touch_count() == 1 && in.touch(0).position == Vec2(300, 200), "a drag moves finger 0");
        check(in.touch_count() == 1 && in.touch(0).delta_position == Vec2(200, 120), "the drag's delta");
        push_mouse({300, 200}, false);
        break;
      case 4:
        check(in.touch_count() == 1 && in.touch(0).phase == TouchPhase::Ended, "the release ends finger 0");
        push_key(SDLK_w, true);
        push_key(SDLK_ESCAPE, true);
        break;
      case 5:
        check(in.key("w") && in.axis("Vertical") > 0, "W holds the vertical axis forward");
        check(in.key_down("escape"), "Escape is the back key \"escape\"");
        push_key(SDLK_w, false);
        push_key(SDLK_ESCAPE, false);
        {
          SDL_Event e{};
          e.type = SDL_MOUSEWHEEL;
          e.wheel.y = 2;
          SDL_PushEvent(&e);
        }
        break;
      case 6:
        check(!in.key("w"), "W released");
        check(std::fabs(in.axis("Mouse ScrollWheel") - 0.2f) < 1e-5f, "two wheel notches scroll 0.2");
        break;
      default:
        break;
    }
  });
  for (const auto& f : failures) ADD_FAILURE() << f;
}

void push_relative_motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  SDL_PushEvent(&e);
}

void push_button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = 640;
  e.button.y = 360;
  SDL_PushEvent(&e);
}

// In a mission the mouse aims without a button held (it drags finger 0 across the aiming
// area), the buttons are the fire and zoom keys, and Escape's pause page frees the pointer
// again so that its buttons can be clicked.
TEST_F(WindowInputTest, InAMissionTheMouseAimsAndItsButtonsAreKeys) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("THEME1");  // mission 2: no tutorial over the display
  std::vector<std::string> failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  Vec2 start;
  shoot(14, [&](int frame) {
    Input& in = input();
    switch (frame) {
      case 2:
        push_relative_motion(3, 3);  // a move with no button held takes the view
        break;
      case 3:
        check(in.finger_down(0), "the mouse does not hold finger 0 on the aiming area");
        start = in.finger_position(0);
        push_relative_motion(40, -10);
        break;
      case 4:
        check(in.finger_position(0) == start + Vec2(40, 10), "mouse movement does not drag finger 0");
        push_button(SDL_BUTTON_LEFT, true);
        push_button(SDL_BUTTON_RIGHT, true);
        break;
      case 5:
        check(in.key_down("mouse 0") && in.key_down("mouse 1"), "the buttons are not the keys mouse 0 and 1");
        check(in.touch_count() == 1, "the left button put a second finger down while aiming");
        push_button(SDL_BUTTON_LEFT, false);
        push_button(SDL_BUTTON_RIGHT, false);
        push_key(SDLK_ESCAPE, true);
        break;
      case 6:
        push_key(SDLK_ESCAPE, false);
        break;
      case 8:
        check(eng().find("Canvas/Pause")->active_in_hierarchy(), "Escape does not open the pause page");
        check(!in.finger_down(0), "the pause page leaves finger 0 held by the mouse");
        push_button(SDL_BUTTON_LEFT, true);
        break;
      case 9:
        check(in.finger_down(0) && in.finger_position(0) == Vec2(640, 360),
              "with a page open the left button is not finger 0 under the pointer");
        push_button(SDL_BUTTON_LEFT, false);
        break;
      default:
        break;
    }
  });
  for (const auto& f : failures) ADD_FAILURE() << f;
}

TEST(WindowCoordinates, TopLeftWindowPixelsBecomeBottomLeftScreenPixels) {
  struct Case {
    Vec2 window_point, window, drawable, expected;
  };
  for (const Case& c :
       {Case{{0, 0}, {1280, 720}, {1280, 720}, {0, 720}}, Case{{0, 720}, {1280, 720}, {1280, 720}, {0, 0}},
        Case{{100, 20}, {1280, 720}, {1280, 720}, {100, 700}},
        // A high-density display: the drawable has twice the window's pixels.
        Case{{100, 20}, {640, 360}, {1280, 720}, {200, 680}}}) {
    EXPECT_EQ(window_to_screen(c.window_point, c.window, c.drawable), c.expected)
        << c.window_point.x << "," << c.window_point.y;
  }
}

}  // namespace
}  // namespace kx::testing
