/*
 * Works an on-screen stick and a swipe pad with fed touches and checks the x and y they give. A
 * touch goes to the topmost control that will take it and stays with that control until the finger
 * lifts, so the stick lies over the pad to show what falls through. The two read differently: the
 * stick gives the finger's offset and keeps it while the finger is still, the pad gives the
 * movement of this frame alone. Values can also be held from code, without a finger.
 */
#include "engine/input/touch_controls.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace kx {
namespace {

class TouchControlsTest : public testing::UiTest {
 protected:
  // Also called by hand after a test throws its engine away, so it must build everything anew and
  // overwrite the three pointers, which would otherwise still point at the old controls.
  void SetUp() override {
    UiTest::SetUp();
    canvas = make_canvas();
    // A swipe pad over the whole screen, and a 200-pixel stick at the bottom left above it.
    pad = place(canvas->object(), "Pad", {0, 0}, {1280, 720})->add_component<Touchpad>();
    stick = place(canvas->object(), "Stick", {0, 0}, {200, 200})->add_component<Joystick>();
  }
  void down(int f, Vec2 p) {
    input().feed_touch_down(f, p);
    frames();
  }
  void move(int f, Vec2 p) {
    input().feed_touch_move(f, p);
    frames();
  }
  void up(int f) {
    input().feed_touch_up(f);
    frames();
  }
  Canvas* canvas = nullptr;
  Touchpad* pad = nullptr;
  Joystick* stick = nullptr;
};

TEST_F(TouchControlsTest, AHeldJoystickKeepsItsValuesUntilReleased) {
  stick->hold({0.5f, -2});
  frames(3);
  EXPECT_FLOAT_EQ(stick->x, 0.5f);
  // A held value is clamped on each axis by itself: (0.5, -2) becomes (0.5, -1), and x is not
  // scaled down with y as it would be for a finger outside the circle.
  EXPECT_FLOAT_EQ(stick->y, -1) << "held values are clamped to [-1, 1]";
  EXPECT_TRUE(stick->held());
  stick->release();
  frames();
  EXPECT_EQ(stick->x, 0);
  EXPECT_EQ(stick->y, 0);
  stick->hold({1, 1});
  stick->hold({0, 0});
  EXPECT_FALSE(stick->held()) << "holding (0, 0) releases";
  // No frame runs between the hold and this read, so the value changes within the call.
  EXPECT_EQ(stick->x, 0);
}

TEST_F(TouchControlsTest, AHeldTouchpadKeepsItsValuesEveryFrame) {
  pad->hold({0.25f, 0.75f});
  frames(4);
  EXPECT_FLOAT_EQ(pad->x, 0.25f);
  EXPECT_FLOAT_EQ(pad->y, 0.75f);
  pad->release();
  frames();
  EXPECT_EQ(pad->x, 0);
}

TEST_F(TouchControlsTest, TheJoystickFollowsTheFingersOffsetFromWhereItWentDown) {
  struct Step {
    Vec2 to;
    float x, y;
  };
  // Full deflection at half the shorter side: 100 pixels.
  const Step steps[] = {
      {{100, 100}, 0, 0},
      {{150, 100}, 0.5f, 0},
      {{50, 75}, -0.5f, -0.25f},
      {{100, -300}, 0, -1},  // outside the stick: still followed, clamped to the circle
      {{300, 300}, 0.70710677f, 0.70710677f},
  };
  down(0, {100, 100});
  EXPECT_TRUE(stick->pressed());
  // Offsets run from the point of the press, (100, 100), not from the step before. (50, 75) is
  // (-50, -25) away, and over 100 pixels that is (-0.5, -0.25). (300, 300) is 283 pixels away, so
  // it is cut to length 1, about 0.707 on each axis.
  for (const Step& s : steps) {
    move(0, s.to);
    EXPECT_NEAR(stick->x, s.x, 1e-5) << s.to.x << "," << s.to.y;
    EXPECT_NEAR(stick->y, s.y, 1e-5) << s.to.x << "," << s.to.y;
  }
  frames(2);
  EXPECT_NEAR(stick->x, 0.70710677f, 1e-5) << "a still finger keeps the stick where it is";
  up(0);
  EXPECT_EQ(stick->x, 0);
  EXPECT_EQ(stick->y, 0);
  EXPECT_FALSE(stick->pressed());
}

TEST_F(TouchControlsTest, TheJoystickRadiusIsInCanvasUnits) {
  canvas->reference_resolution = {640, 360};  // 2 pixels per unit: the stick is 400 pixels wide
  stick->radius = 25;                         // 50 pixels
  down(0, {100, 100});
  move(0, {125, 100});
  // 25 pixels out of a radius of 50 is half deflection.
  EXPECT_FLOAT_EQ(stick->x, 0.5f);
}

TEST_F(TouchControlsTest, TheTouchpadReadsThisFramesMovementOnly) {
  down(0, {600, 400});
  EXPECT_EQ(pad->x, 0);
  move(0, {630, 390});
  // At the default sensitivity 10 units of movement count as 1, so (30, -10) reads as (3, -1).
  EXPECT_FLOAT_EQ(pad->x, 3);
  EXPECT_FLOAT_EQ(pad->y, -1);
  frames();
  EXPECT_EQ(pad->x, 0) << "a finger that does not move reads 0";
  pad->sensitivity = 0.5f;
  move(0, {650, 390});
  // 20 pixels would read as 2; a sensitivity of 0.5 halves that.
  EXPECT_FLOAT_EQ(pad->x, 1);
  up(0);
  EXPECT_EQ(pad->x, 0);
}

TEST_F(TouchControlsTest, TheTouchpadMeasuresInCanvasUnits) {
  canvas->reference_resolution = {640, 360};
  down(0, {600, 500});
  move(0, {640, 500});  // 40 pixels = 20 units
  EXPECT_FLOAT_EQ(pad->x, 2);
}

TEST_F(TouchControlsTest, EachFingerWorksTheControlItWentDownOn) {
  down(0, {100, 100});  // the stick, which is above the pad
  down(1, {800, 400});  // the pad
  // Both moves go in before a single frame, so the two controls must sort out their own fingers at
  // once.
  input().feed_touch_move(0, {160, 100});
  input().feed_touch_move(1, {820, 400});
  frames();
  EXPECT_FLOAT_EQ(stick->x, 0.6f);
  EXPECT_FLOAT_EQ(pad->x, 2);
  move(1, {830, 400});
  EXPECT_FLOAT_EQ(pad->x, 1);
  // Finger 0 did not move this frame. The stick keeps its 0.6, while the pad reads just the last
  // 10 pixels.
  EXPECT_FLOAT_EQ(stick->x, 0.6f);
}

TEST_F(TouchControlsTest, ASecondFingerOnABusyStickFallsThroughToWhatIsBelow) {
  down(0, {100, 100});
  down(1, {120, 120});
  // Finger 1 is inside the stick's area, but finger 0 has the stick, so these 20 pixels go to the
  // pad.
  move(1, {140, 120});
  EXPECT_EQ(stick->x, 0) << "the stick keeps its first finger";
  EXPECT_FLOAT_EQ(pad->x, 2);
}

TEST_F(TouchControlsTest, HiddenOrTouchDisabledControlsTakeNoTouchesAndReadZero) {
  struct Case {
    const char* name;
    void (*change)(Joystick&);
  };
  const Case cases[] = {
      {"hidden", [](Joystick& j) { j.hide(); }},
      {"hidden through the field", [](Joystick& j) { j.visible = false; }},
      {"touch input off", [](Joystick& j) { j.set_touch_enabled(false); }},
      {"touch input off through the field", [](Joystick& j) { j.touch_enabled = false; }},
      {"object switched off", [](Joystick& j) { j.object().set_active(false); }},
  };
  for (const Case& c : cases) {
    // Each case changes the stick for good, so each gets a new engine and new controls.
    engine_.reset();
    SetUp();
    down(0, {100, 100});
    move(0, {150, 100});
    ASSERT_FLOAT_EQ(stick->x, 0.5f) << c.name;
    c.change(*stick);
    frames();
    EXPECT_EQ(stick->x, 0) << c.name << ": lets go of its finger";
    // Finger 0 is still down and moves on, but the stick must not pick it up again.
    move(0, {180, 100});
    EXPECT_EQ(stick->x, 0) << c.name;
    up(0);
    down(1, {100, 100});
    move(1, {150, 100});
    EXPECT_EQ(stick->x, 0) << c.name << ": takes no new finger";
    // The 50 pixels from (100, 100) to (150, 100) read as 5 on the pad, which gets the touch once
    // the stick declines it.
    EXPECT_FLOAT_EQ(pad->x, 5) << c.name << ": the touch falls through to the pad";
    up(1);
  }
}

TEST_F(TouchControlsTest, AShownControlTakesTouchesAgain) {
  stick->hide();
  // A frame passes while the stick is hidden, so that show() has something to undo.
  frames();
  stick->show();
  down(0, {100, 100});
  move(0, {200, 100});
  EXPECT_FLOAT_EQ(stick->x, 1);
}

// Reads the stick in its per-frame hook, as the game's controllers do.
class StickReader : public Component {
 public:
  Joystick* stick = nullptr;
  float seen = 0;
  void on_update() override { seen = stick->x; }
};

TEST_F(TouchControlsTest, GameCodeSeesThisFramesTouchesInTheSameFrame) {
  auto* reader = eng().create_object("Reader")->add_component<StickReader>();
  reader->stick = stick;
  down(0, {100, 100});
  move(0, {150, 100});
  // Controls must take their touches before on_update runs in the same frame. The other way round,
  // seen would lag one frame behind and still be 0 here.
  EXPECT_FLOAT_EQ(reader->seen, 0.5f);
  up(0);
  EXPECT_EQ(reader->seen, 0);
}

TEST_F(TouchControlsTest, ScenariosReadAndWriteTheValuesByName) {
  const ComponentType* t = Registry::get().component("Joystick");
  ASSERT_NE(t, nullptr);
  stick->hold({0.5f, 0.25f});
  EXPECT_FLOAT_EQ(static_cast<float>(t->find_any_field("x")->read(stick).as_number()), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(t->find_any_field("y")->read(stick).as_number()), 0.25f);
  // An op takes its arguments as a span of values; here that is a single Vec2.
  Value arg = Value::of(Vec2{-1, 0});
  call_op(*stick, *t->find_op("Hold"), std::span<const Value>(&arg, 1));
  EXPECT_FLOAT_EQ(stick->x, -1);
  ASSERT_NE(Registry::get().component("Touchpad"), nullptr);
}

}  // namespace
}  // namespace kx
