/*
 * Feeds touches, keys, scroll and axes to the engine's Input and checks what can be read back
 * frame by frame. Events wait until the next frame, so a test feeds, calls frames() and then
 * reads; where frames() stands among the feeds decides what counts as happening together. The
 * fixture looks touches up by finger id, while Input lists them by index. The Autopilot test
 * stands apart: it uses no engine, and its state is static, so it puts that state back at the end.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

namespace kx {
namespace {

class InputTest : public testing::EngineTest {
 protected:
  // Asks for the input anew on each call, since a test may replace the engine, and a reference
  // kept from before would belong to the old one.
  Input& in() { return input(); }
  // Gives null when the finger has no touch this frame. Tests of a finger that was just lifted
  // therefore assert that it is not null before they read its phase.
  const Touch* touch(int finger) {
    for (auto& t : in().touches())
      if (t.finger_id == finger) return &t;
    return nullptr;
  }
};

TEST_F(InputTest, TouchPhasesAdvanceFrameByFrame) {
  in().feed_touch_down(3, {100, 200});
  frames();
  ASSERT_EQ(in().touch_count(), 1);
  EXPECT_EQ(touch(3)->phase, TouchPhase::Began);
  EXPECT_EQ(touch(3)->delta_position, Vec2(0, 0));
  EXPECT_TRUE(in().finger_down(3));

  in().feed_touch_move(3, {110, 195});
  frames();
  EXPECT_EQ(touch(3)->phase, TouchPhase::Moved);
  EXPECT_EQ(touch(3)->position, Vec2(110, 195));
  // From (100, 200) to (110, 195) is (10, -5).
  EXPECT_EQ(touch(3)->delta_position, Vec2(10, -5));

  frames();
  EXPECT_EQ(touch(3)->phase, TouchPhase::Stationary);
  EXPECT_EQ(touch(3)->delta_position, Vec2(0, 0));

  in().feed_touch_up(3);
  frames();
  // A lifted finger stays listed for one more frame as Ended, though finger_down() is already
  // false. The frame after that drops it.
  ASSERT_NE(touch(3), nullptr);
  EXPECT_EQ(touch(3)->phase, TouchPhase::Ended);
  EXPECT_FALSE(in().finger_down(3));

  frames();
  EXPECT_EQ(in().touch_count(), 0);
}

TEST_F(InputTest, NothingFedTakesEffectBeforeTheNextFrame) {
  in().feed_touch_down(1, {5, 5});
  in().feed_key_down("space");
  EXPECT_EQ(in().touch_count(), 0);
  EXPECT_FALSE(in().key("space"));
  frames();
  EXPECT_EQ(in().touch_count(), 1);
  EXPECT_TRUE(in().key("space"));
}

TEST_F(InputTest, MovesWithinOneFrameAddUpToOneDelta) {
  in().feed_touch_down(0, {0, 0});
  frames();
  in().feed_touch_move(0, {4, 0});
  in().feed_touch_move(0, {4, 9});
  frames();
  // The delta runs from the position at the end of the last frame, (0, 0), to the newest one.
  // Counting the second move alone would give (0, 9).
  EXPECT_EQ(touch(0)->delta_position, Vec2(4, 9));
  EXPECT_EQ(touch(0)->position, Vec2(4, 9));
}

TEST_F(InputTest, AMoveInTheFrameTheFingerWentDownKeepsItBeganWithoutDelta) {
  in().feed_touch_down(0, {0, 0});
  in().feed_touch_move(0, {7, 7});
  frames();
  EXPECT_EQ(touch(0)->phase, TouchPhase::Began);
  EXPECT_EQ(touch(0)->position, Vec2(7, 7));
  EXPECT_EQ(touch(0)->delta_position, Vec2(0, 0));
}

TEST_F(InputTest, ATapFedInOneFrameIsDownForAFrameAndUpTheNext) {
  in().feed_touch_down(2, {50, 50});
  in().feed_touch_up(2);
  frames();
  ASSERT_NE(touch(2), nullptr);
  EXPECT_EQ(touch(2)->phase, TouchPhase::Began);
  // Nothing is fed here: the release that came with the press was held over for a frame, so code
  // that looks once a frame still sees the tap begin.
  frames();
  ASSERT_NE(touch(2), nullptr);
  EXPECT_EQ(touch(2)->phase, TouchPhase::Ended);
  frames();
  EXPECT_EQ(touch(2), nullptr);
}

TEST_F(InputTest, FingersAreIndependent) {
  in().feed_touch_down(0, {1, 1});
  frames();
  in().feed_touch_down(1, {9, 9});
  in().feed_touch_move(0, {2, 1});
  frames();
  EXPECT_EQ(touch(0)->phase, TouchPhase::Moved);
  EXPECT_EQ(touch(1)->phase, TouchPhase::Began);
  in().feed_touch_up(0);
  frames();
  EXPECT_EQ(touch(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(touch(1)->phase, TouchPhase::Stationary);
  frames();
  EXPECT_EQ(in().touch_count(), 1);
  // Input's own touch() takes an index, unlike the helper above. With finger 0 gone, finger 1 has
  // moved up to index 0.
  EXPECT_EQ(in().touch(0).finger_id, 1);
}

TEST_F(InputTest, WithoutMultiTouchASecondFingerIsIgnored) {
  in().multi_touch = false;
  in().feed_touch_down(0, {1, 1});
  in().feed_touch_down(1, {2, 2});
  frames();
  EXPECT_EQ(in().touch_count(), 1);
  EXPECT_FALSE(in().finger_down(1));
}

TEST_F(InputTest, MovesAndReleasesOfFingersThatAreNotDownDoNothing) {
  in().feed_touch_move(4, {1, 1});
  in().feed_touch_up(5);
  frames();
  EXPECT_EQ(in().touch_count(), 0);
}

TEST_F(InputTest, KeysAreDownForOneFrameHeldThenUpForOneFrame) {
  in().feed_key_down("escape");
  frames();
  EXPECT_TRUE(in().key_down("escape"));
  EXPECT_TRUE(in().key("escape"));
  EXPECT_FALSE(in().key_up("escape"));
  frames();
  EXPECT_FALSE(in().key_down("escape"));
  EXPECT_TRUE(in().key("escape"));
  in().feed_key_up("escape");
  frames();
  EXPECT_FALSE(in().key("escape"));
  EXPECT_TRUE(in().key_up("escape"));
  frames();
  EXPECT_FALSE(in().key_up("escape"));
}

TEST_F(InputTest, AKeyPressedAndReleasedInOneFrameIsSeenDownThenUp) {
  in().feed_key_down("return");
  in().feed_key_up("return");
  frames();
  EXPECT_TRUE(in().key_down("return"));
  EXPECT_TRUE(in().key("return"));
  frames();
  EXPECT_TRUE(in().key_up("return"));
  EXPECT_FALSE(in().key("return"));
}

TEST_F(InputTest, KeyAxes) {
  struct Case {
    std::vector<const char*> keys;
    float horizontal, vertical;
  };
  // Two keys for the same direction count once, so d with right gives 1 and not 2. Opposite keys
  // cancel, so a with d gives 0.
  const Case cases[] = {
      {{}, 0, 0},         {{"d"}, 1, 0},          {{"right"}, 1, 0}, {{"a"}, -1, 0}, {{"left"}, -1, 0},
      {{"a", "d"}, 0, 0}, {{"d", "right"}, 1, 0}, {{"w"}, 0, 1},     {{"up"}, 0, 1}, {{"s"}, 0, -1},
      {{"down"}, 0, -1},  {{"w", "a"}, -1, 1},    {{"q"}, 0, 0},
  };
  for (const Case& c : cases) {
    for (const char* k : c.keys) in().feed_key_down(k);
    frames();
    std::string what;
    for (const char* k : c.keys) what += std::string(k) + " ";
    EXPECT_EQ(in().axis("Horizontal"), c.horizontal) << what;
    EXPECT_EQ(in().axis("Vertical"), c.vertical) << what;
    // The cases share one engine, so the keys go up and a frame passes before the next case. A d
    // left down would turn the -1 expected for a into 0.
    for (const char* k : c.keys) in().feed_key_up(k);
    frames();
  }
}

TEST_F(InputTest, AHeldAxisOverridesTheKeysUntilSetToZero) {
  in().feed_key_down("d");
  in().feed_axis("Horizontal", -0.5f);
  frames();
  EXPECT_FLOAT_EQ(in().axis("Horizontal"), -0.5f);
  // A fed axis stays without being fed again, unlike scroll, which is gone after one frame.
  frames(3);
  EXPECT_FLOAT_EQ(in().axis("Horizontal"), -0.5f);
  in().feed_axis("Horizontal", 0);
  frames();
  // The d key has been down all along, so the axis falls back to 1 without a new press.
  EXPECT_FLOAT_EQ(in().axis("Horizontal"), 1);
}

TEST_F(InputTest, ScrollLastsOneFrame) {
  in().feed_scroll(0.25f);
  in().feed_scroll(0.5f);
  frames();
  EXPECT_FLOAT_EQ(in().axis("Mouse ScrollWheel"), 0.75f);
  frames();
  EXPECT_FLOAT_EQ(in().axis("Mouse ScrollWheel"), 0);
}

TEST_F(InputTest, EachEngineHasItsOwnInput) {
  in().feed_key_down("space");
  frames();
  ASSERT_TRUE(in().key("space"));
  engine_.reset();
  // No frame runs on the new engine before the read, so its keys must be up from the start.
  engine_ = std::make_unique<Engine>();
  EXPECT_FALSE(input().key("space"));
}

TEST_F(InputTest, TestKeysAreOffInANewEngineAndReadOnlyWhileOn) {
  EXPECT_FALSE(in().test_keys);
  in().feed_key_down("t");
  frames();
  ASSERT_TRUE(in().key_down("t"));
  EXPECT_FALSE(in().test_key_down("t"));
  EXPECT_FALSE(in().test_key("t"));
  in().test_keys = true;
  // The switch counts when a key is read, not when it is fed: no frame has passed since the last
  // reads, yet the press now shows.
  EXPECT_TRUE(in().test_key_down("t"));
  EXPECT_TRUE(in().test_key("t"));
  frames();
  EXPECT_FALSE(in().test_key_down("t"));
  EXPECT_TRUE(in().test_key("t"));
}

bool g_driver_on = false;
int g_driver_calls = 0;

TEST(Autopilot, SetRecordsAndCallsTheDriver) {
  Autopilot::set_driver(nullptr);
  Autopilot::set(true);
  EXPECT_TRUE(Autopilot::on());
  // The driver captures nothing and reports through the two globals.
  Autopilot::set_driver([](bool on) {
    g_driver_on = on;
    ++g_driver_calls;
  });
  Autopilot::set(false);
  EXPECT_FALSE(Autopilot::on());
  EXPECT_FALSE(g_driver_on);
  Autopilot::set(true);
  EXPECT_TRUE(g_driver_on);
  // Two calls, for the false and the true set since the driver was put in. Putting it in does not
  // replay the true that was set before.
  EXPECT_EQ(g_driver_calls, 2);
  // The driver goes first, so the last set(false) resets the flag without calling it.
  Autopilot::set_driver(nullptr);
  Autopilot::set(false);
}

}  // namespace
}  // namespace kx
