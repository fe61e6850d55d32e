// Window tests: a fresh engine (EngineTest) on a test display, runs of the window for a
// few frames that end in a screenshot, and the picture read back for checks.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/window.h"
#include "engine/ui/rect.h"
#include "tests/engine/render/display.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

// A screenshot: RGB, rows from the bottom (engine screen coordinates).
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Color at(int x, int y) const;
  // How the pixels of a screen rectangle vary: their mean, and how many of them differ
  // from `background` by more than 0.1 on some channel (0 to 1).
  Color mean(const Rect& r) const;
  float share_unlike(const Rect& r, Color background) const;
  // The number of distinct colours in a rectangle (quantised to 5 bits a channel).
  int colours(const Rect& r) const;
};

Picture read_picture(const std::string& png);

class WindowTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the window for `frames` frames and returns the last one.
  Picture shoot(int frames, std::function<void(int)> on_frame = {});
  // The screen rectangle of the object at `path`, which must be laid out.
  Rect rect_of(const std::string& path);
  std::string out_dir_;
  int shots_ = 0;
  WindowOptions options_;
};

}  // namespace kx::testing

namespace kx::testing {

// Whether the element at `path` shows in the picture where the layout puts it: an image
// by pixels of its colour (its picture may shade it), a text by pixels of its colour
// among others. Fails the test with what was seen.
void expect_drawn(const Picture& pic, const std::string& path);

// Pushes a left-button press or release at engine screen point `p` into the window's
// event queue, as a person's mouse would (window pixels, from the top left).
void push_mouse(Vec2 p, bool down, Vec2 screen = {1280, 720});
// Pushes a key press or release (an SDL key code) into the window's event queue.
void push_key(int sdl_keycode, bool down);

}  // namespace kx::testing
