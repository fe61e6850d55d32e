/*
 * Checks how sliders and scrollbars turn calls, direct field writes and finger positions into
 * values. Each input is limited to the range and snapped to whole numbers or steps where these are
 * set, and listeners hear of a value only when the result differs from the one before. Calls take
 * effect at once, while touches and field writes need a frame to be taken up.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace kx {
namespace {

class SliderTest : public testing::UiTest {
 protected:
  void SetUp() override {
    // Must come first: it creates the engine that the canvas and slider live in.
    UiTest::SetUp();
    Canvas* canvas = make_canvas();
    // A bar from x = 100 to 1100: each 100 pixels is one step of 0..10.
    slider = place(canvas->object(), "Slider", {100, 100}, {1000, 20})->add_component<Slider>();
    slider->min_value = 0;
    slider->max_value = 10;
    slider->whole_numbers = true;
    slider->listeners.push_back([this](float v) { seen.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> seen;
};

TEST_F(SliderTest, ValuesAreClampedAndRounded) {
  struct Case {
    float min, max;
    bool whole;
    float in, out;
  };
  // A range may run backwards: 10..0 still limits 12 to 10 and -3 to 0. Not a number becomes 0,
  // the minimum of its row, rather than spreading through the layout.
  const Case cases[] = {
      {0, 10, true, 3.4f, 3}, {0, 10, true, 3.5f, 4},     {0, 10, true, 3.6f, 4}, {0, 10, true, -2, 0},
      {0, 10, true, 12, 10},  {0, 10, false, 3.4f, 3.4f}, {0, 10, false, 12, 10}, {0, 1, false, -0.5f, 0},
      {10, 0, false, 12, 10}, {10, 0, false, -3, 0},      {0, 11, true, 7.3f, 7}, {-5, 5, true, -4.6f, -5},
      {0, 10, false, NAN, 0},
  };
  for (const Case& c : cases) {
    slider->min_value = c.min;
    slider->max_value = c.max;
    slider->whole_numbers = c.whole;
    slider->set_value_without_notify(c.in);
    EXPECT_FLOAT_EQ(slider->value, c.out) << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.in;
  }
}

TEST_F(SliderTest, OnlyChangesNotify) {
  slider->set_value(3.4f);
  slider->set_value(3.2f);  // rounds to the same 3
  slider->set_value(20);
  slider->set_value(11);  // clamps to the same 10
  // Four calls, two notifications, each carrying the value after clamping and rounding.
  EXPECT_EQ(seen, (std::vector<float>{3, 10}));
}

TEST_F(SliderTest, TheFingerDragsTheValue) {
  input().feed_touch_down(0, {520, 110});  // 42% along: 4.2, whole 4
  frames();
  EXPECT_EQ(slider->value, 4);
  // 780 of 1000 pixels along is 7.8, rounded to 8; only x matters once the finger holds the
  // slider.
  input().feed_touch_move(0, {880, 300});  // off the bar vertically: still followed
  frames();
  EXPECT_EQ(slider->value, 8);
  input().feed_touch_move(0, {5000, 110});
  frames();
  EXPECT_EQ(slider->value, 10);
  input().feed_touch_up(0);
  frames();
  // Letting go neither changes the value nor notifies again.
  EXPECT_EQ(slider->value, 10);
  EXPECT_EQ(seen, (std::vector<float>{4, 8, 10}));
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresTheFinger) {
  slider->interactable = false;
  tap(Vec2{520, 110});
  EXPECT_EQ(slider->value, 0);
}

TEST_F(SliderTest, AValueWrittenIntoTheFieldIsTakenUpNextFrame) {
  // The write bypasses set_value(), so clamping, rounding and notifying wait for the next frame.
  // The frame after that finds nothing new and stays silent.
  slider->value = 7.6f;  // as a scenario's `set` or a scene value would
  frames();
  EXPECT_EQ(slider->value, 8);
  EXPECT_EQ(seen, (std::vector<float>{8}));
  frames();
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SliderTest, TheNormalizedValueFollowsTheRange) {
  slider->set_value(5);
  EXPECT_FLOAT_EQ(slider->normalized_value(), 0.5f);
  // 0.79 of 0..10 is 7.9, and whole numbers make it 8.
  slider->set_normalized_value(0.79f);
  EXPECT_EQ(slider->value, 8);
}

TEST_F(SliderTest, AVerticalSliderFollowsY) {
  slider->direction = SliderDirection::TopToBottom;
  slider->whole_numbers = false;
  auto* rt = slider->object().get_component<RectTransform>();
  rt->size_delta = {20, 500};  // y from 100 (value 10) to 600 (value 0)
  // 100 of 500 pixels up from the bottom is 0.2; counted from the top that is 0.8, so the value is
  // 8.
  tap(Vec2{110, 200});
  EXPECT_FLOAT_EQ(slider->value, 8);
}

class ScrollbarTest : public testing::UiTest {};

TEST_F(ScrollbarTest, ValuesStayWithinZeroAndOneAndSnapToSteps) {
  Canvas* canvas = make_canvas();
  auto* bar = place(canvas->object(), "Bar", {0, 0}, {500, 20})->add_component<Scrollbar>();
  std::vector<float> seen;
  bar->listeners.push_back([&](float v) { seen.push_back(v); });
  bar->set_value(1.5f);
  EXPECT_EQ(bar->value, 1);
  bar->set_value(-1);
  EXPECT_EQ(bar->value, 0);
  bar->number_of_steps = 5;  // 0, 0.25, 0.5, 0.75, 1
  // Five steps leave four gaps of 0.25: 0.6 * 4 = 2.4 rounds to 2, which is 0.5.
  bar->set_value(0.6f);
  EXPECT_FLOAT_EQ(bar->value, 0.5f);
  EXPECT_EQ(seen, (std::vector<float>{1, 0, 0.5f}));
  // Written past set_value(), so the limit to 1 applies only once a frame has run.
  bar->value = 3;
  frames();
  EXPECT_EQ(bar->value, 1);
}

TEST_F(ScrollbarTest, DraggingPutsTheHandleUnderTheFinger) {
  Canvas* canvas = make_canvas();
  auto* bar = place(canvas->object(), "Bar", {0, 0}, {500, 20})->add_component<Scrollbar>();
  bar->size = 0.2f;  // a 100-pixel handle: its centre travels from 50 to 450
  tap(Vec2{250, 10});
  EXPECT_FLOAT_EQ(bar->value, 0.5f);
  // The value is (x - 50) / 400, so x = 20 falls before the start of the travel and clamps to 0,
  // while 350 gives 300 / 400 = 0.75.
  tap(Vec2{20, 10});
  EXPECT_FLOAT_EQ(bar->value, 0);
  tap(Vec2{350, 10});
  EXPECT_FLOAT_EQ(bar->value, 0.75f);
}

}  // namespace
}  // namespace kx
