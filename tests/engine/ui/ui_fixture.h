// A canvas on a 1280 x 720 screen (reference resolution the same, so one canvas unit is
// one pixel) and helpers to place elements and work them with fingers.
#pragma once
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input().set_screen_size({1280, 720});
  }

  Canvas* make_canvas(const std::string& name = "Canvas", int sorting_order = 0) {
    Object* o = eng().create_object(name);
    auto* c = o->add_component<Canvas>();
    c->reference_resolution = {1280, 720};
    c->sorting_order = sorting_order;
    return c;
  }

  // An element pinned at the bottom left of its parent, with its corner at `min`.
  Object* place(Object& parent, const std::string& name, Vec2 min, Vec2 size) {
    Object* o = eng().create_object(name, &parent.transform());
    auto* rt = o->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->pivot = {0, 0};
    rt->anchored_position = min;
    rt->size_delta = size;
    return o;
  }

  // Presses at `p`, moves through `path`, releases: one frame per step.
  void swipe(int finger, Vec2 p, std::initializer_list<Vec2> path = {}) {
    input().feed_touch_down(finger, p);
    frames();
    for (Vec2 q : path) {
      input().feed_touch_move(finger, q);
      frames();
    }
    input().feed_touch_up(finger);
    frames();
  }
  void tap(Vec2 p, int finger = 0) { swipe(finger, p); }
  void tap(Object& o, int finger = 0) { tap(*ui_screen_center(o), finger); }
};

}  // namespace kx::testing
