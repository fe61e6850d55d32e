// Tweens on the engine's frame: timing, easing on positions, callbacks, stopping and
// destroyed objects.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "tests/engine_fixture.h"

namespace kx {

// Receives tween callbacks.
class TweenProbe : public Component {
 public:
  // Values arrive in call order, so index i holds the step delivered in frame i + 1 of an
  // undelayed value tween.
  std::vector<float> values;
  int updates = 0;
  int completions = 0;
  // Starts at -1, a number no test passes, so a completion without its argument can be told from
  // one that carried 7.
  int completion_arg = -1;
  bool stop_on_update = false;
  void OnValue(float v) {
    values.push_back(v);
    // Stops the tweens of this object from inside one of their own callbacks, so the tween being
    // stopped is the one that is calling.
    if (stop_on_update) Tween::stop(&object());
  }
  std::vector<int> counts;
  // Takes an int although value tweens produce floats, which makes the call go through the
  // conversion that the whole-number test checks.
  void Count(int v) { counts.push_back(v); }
  void OnStep() { ++updates; }
  void Done() { ++completions; }
  void DoneWith(int v) {
    ++completions;
    completion_arg = v;
  }
  // Chains a second move when the first ends.
  void MoveBack() { Tween::move_to(&object(), {0, 0, 0}, 0.5f, {.ease = "linear"}); }
};

// Callbacks are named by string in the tween options, so an operation has to be registered here
// under the exact name the tests use.
KX_COMPONENT(TweenProbe) {
  t.op("OnValue", &TweenProbe::OnValue);
  t.op("OnStep", &TweenProbe::OnStep);
  t.op("Count", &TweenProbe::Count);
  t.op("Done", &TweenProbe::Done);
  t.op("DoneWith", &TweenProbe::DoneWith);
  t.op("MoveBack", &TweenProbe::MoveBack);
}

namespace {

// Slack for positions read in mid-flight, which depend on summed frame times. End positions are
// mostly compared exactly instead, because a finished tween must land on its target.
constexpr float kEps = 1e-3f;

void expect_near(Vec3 got, Vec3 want, float eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// Gives each test a fresh object at the origin with a probe on it. Callbacks without an explicit
// target go to the tweened object, so they reach this probe.
class TweenTest : public kx::testing::EngineTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the object below is created in the engine it sets up.
    EngineTest::SetUp();
    obj = eng().create_object("Mover");
    probe = obj->add_component<TweenProbe>();
  }
  Object* obj = nullptr;
  TweenProbe* probe = nullptr;
};

TEST_F(TweenTest, MoveRunsOnGameTimeAlongItsCurveAndCompletesOnce) {
  Tween::move_to(obj, {10, 0, 0}, 1.0f, {.ease = "linear", .on_complete = "Done"});
  // The tests count on 60 frames to the second: 30 frames are 0.5 s, half of this move, so x is 10
  // * 0.5 = 5.
  frames(30);
  expect_near(obj->transform().position(), {5, 0, 0});
  EXPECT_EQ(probe->completions, 0);
  frames(30);
  EXPECT_EQ(obj->transform().position(), Vec3(10, 0, 0));
  EXPECT_EQ(probe->completions, 1);
  // Another full second shows that a finished tween neither completes again nor stays in the
  // count.
  frames(60);
  EXPECT_EQ(probe->completions, 1);
  EXPECT_EQ(Tween::count(obj), 0);
}

TEST_F(TweenTest, EaseShapesThePath) {
  Tween::move_to(obj, {0, 0, 1}, 1.0f, {.ease = "easeInQuad"});
  frames(30);
  // easeInQuad squares the progress: halfway through the time it gives 0.5 * 0.5 = 0.25 of the
  // distance.
  EXPECT_NEAR(obj->transform().position().z, 0.25f, kEps);
}

TEST_F(TweenTest, LocalMoveUsesTheParentsCoordinates) {
  Object* parent = eng().create_object("Parent");
  parent->transform().set_position({100, 0, 0});
  obj->transform().set_parent(&parent->transform(), false);
  Tween::move_to(obj->transform(), {0, 2, 0}, 0.5f, {.ease = "linear", .local = true});
  seconds(0.5);
  expect_near(obj->transform().local_position(), {0, 2, 0});
  // The world position is the parent's 100 on x plus the local (0, 2, 0). A move that took the
  // target as a world position would end at x = 0.
  expect_near(obj->transform().position(), {100, 2, 0});
}

TEST_F(TweenTest, NothingMovesAtTimeScaleZeroUnlessItIgnoresTheScale) {
  Object* other = eng().create_object("Other");
  Tween::move_to(obj, {1, 0, 0}, 1.0f, {.ease = "linear", .on_complete = "Done"});
  Tween::move_to(other, {1, 0, 0}, 1.0f, {.ease = "linear", .ignore_time_scale = true});
  set_time_scale(0);
  // 120 frames are two unscaled seconds, twice what the unscaled tween needs, while the game-time
  // tween gets no time at all.
  frames(120);
  EXPECT_EQ(obj->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(probe->completions, 0);
  EXPECT_EQ(other->transform().position(), Vec3(1, 0, 0));
  set_time_scale(1);
  // The held tween still has its whole second to run, so it needs all 60 frames after the scale is
  // restored.
  frames(60);
  EXPECT_EQ(obj->transform().position(), Vec3(1, 0, 0));
  EXPECT_EQ(probe->completions, 1);
}

TEST_F(TweenTest, HalfTimeScaleTakesTwiceAsLong) {
  Tween::move_to(obj, {1, 0, 0}, 1.0f, {.ease = "linear"});
  set_time_scale(0.5f);
  frames(60);
  // 60 frames at scale 0.5 are 0.5 s of game time, half of the one-second move.
  EXPECT_NEAR(obj->transform().position().x, 0.5f, kEps);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsTakenWhenItEnds) {
  Tween::move_to(obj, {10, 0, 0}, 1.0f, {.ease = "linear", .delay = 0.5f});
  frames(15);
  EXPECT_EQ(obj->transform().position(), Vec3(0, 0, 0));
  obj->transform().set_position({4, 0, 0});  // moved by something else during the delay
  // The first 15 frames use up the rest of the 30-frame delay and the other 30 cover half of the
  // move. Starting from the new x of 4, that gives 4 + (10 - 4) * 0.5 = 7; a start taken at the
  // call would give 5.
  frames(15 + 30);
  expect_near(obj->transform().position(), {7, 0, 0});
  frames(30);
  EXPECT_EQ(obj->transform().position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, TimeZeroAppliesAtTheNextTweenSlotNotInsideTheCall) {
  Tween::value_to(obj, 0, 1, 0, {.on_update = "OnValue", .on_complete = "Done"});
  Tween::scale_to(obj, {2, 2, 2}, 0);
  // Nothing may have happened yet: a caller can rely on its callbacks not running before the call
  // that starts the tween returns.
  EXPECT_TRUE(probe->values.empty());
  EXPECT_EQ(obj->transform().local_scale(), Vec3(1, 1, 1));
  frames(1);
  ASSERT_EQ(probe->values.size(), 1u);
  // The single step delivers the end value, not the start value 0, and completion follows in the
  // same frame.
  EXPECT_EQ(probe->values[0], 1.0f);
  EXPECT_EQ(probe->completions, 1);
  EXPECT_EQ(obj->transform().local_scale(), Vec3(2, 2, 2));
  frames(3);
  EXPECT_EQ(probe->values.size(), 1u);
  EXPECT_EQ(probe->completions, 1);
}

TEST_F(TweenTest, ValueTweenDeliversEveryStepToTheNamedOperation) {
  Tween::value_to(obj, 10, 20, 0.5f, {.ease = "linear", .on_update = "OnValue", .on_complete = "Done"});
  seconds(1);
  // 0.5 s makes 30 steps. The remaining half second of the run must add none.
  ASSERT_EQ(probe->values.size(), 30u);
  // Index 14 is the 15th step of 30: 10 + 10 * 15 / 30 = 15.
  EXPECT_NEAR(probe->values[14], 15.0f, 1e-3f);
  EXPECT_EQ(probe->values.back(), 20.0f);
  for (size_t i = 1; i < probe->values.size(); ++i) EXPECT_GT(probe->values[i], probe->values[i - 1]);
  EXPECT_EQ(probe->completions, 1);
}

TEST_F(TweenTest, WholeNumberReceiversGetTheValueCutTowardZero) {
  Tween::value_to(obj, 0, 10, 0.5f, {.ease = "linear", .on_update = "Count"});
  seconds(0.5);
  ASSERT_EQ(probe->counts.size(), 30u);
  EXPECT_EQ(probe->counts[0], 0);   // 0.33
  EXPECT_EQ(probe->counts[14], 5);  // 5.0
  // The 17th step is 10 * 17 / 30 = 5.67; rounding to nearest would give 6 here, so this step
  // tells cutting from rounding.
  EXPECT_EQ(probe->counts[16], 5);  // 5.67
  EXPECT_EQ(probe->counts.back(), 10);
  // Passing a float to an int operation must count as a normal conversion, not as a failed call.
  EXPECT_EQ(eng().log().count("failed"), 0u);
}

TEST_F(TweenTest, CallbacksGoToTheirTargetsWithTheCompletionArgument) {
  Object* listener = eng().create_object("Listener");
  auto* other = listener->add_component<TweenProbe>();
  Tween::scale_to(obj, {3, 3, 3}, 0.1f,
                  {.on_update = "OnStep",
                   .on_update_target = listener,
                   .on_complete = "DoneWith",
                   .on_complete_target = listener,
                   .on_complete_arg = Value::of(7)});
  seconds(0.5);
  // The tweened object has a probe with the same operations, so a callback sent to the wrong
  // object would show up here.
  EXPECT_EQ(probe->updates, 0);
  EXPECT_EQ(probe->completions, 0);
  // 0.1 s is 6 frames, and the last one, which also completes the tween, still sends its update.
  EXPECT_EQ(other->updates, 6);
  EXPECT_EQ(other->completions, 1);
  EXPECT_EQ(other->completion_arg, 7);
}

TEST_F(TweenTest, DestroyedCallbackTargetIsSkipped) {
  Object* listener = eng().create_object("Listener");
  listener->add_component<TweenProbe>();
  Tween::move_to(obj, {1, 0, 0}, 0.2f, {.on_complete = "Done", .on_complete_target = listener});
  listener->destroy();
  // The move itself must finish normally: losing the callback target does not stop a tween whose
  // own object is alive.
  seconds(0.5);
  EXPECT_EQ(obj->transform().position(), Vec3(1, 0, 0));
  EXPECT_EQ(probe->completions, 0);  // not redirected to the tweened object
}

TEST_F(TweenTest, StopLeavesTheObjectWhereItIsAndCallsNothing) {
  Object* child = eng().create_object("Child", &obj->transform());
  auto h = Tween::move_to(obj, {1, 0, 0}, 5.0f, {.ease = "linear", .on_complete = "Done"});
  Tween::scale_to(obj, {2, 2, 2}, 5.0f);
  Tween::scale_to(child, {2, 2, 2}, 5.0f);
  EXPECT_EQ(Tween::count(obj), 2);
  // With true the count takes in children: two tweens on the object and one on its child.
  EXPECT_EQ(Tween::count(obj, true), 3);
  frames(30);
  EXPECT_TRUE(Tween::running(h));
  EXPECT_TRUE(Tween::stop(h));
  EXPECT_FALSE(Tween::running(h));
  // A handle can be stopped once; after that it reads as not running and stop reports false.
  EXPECT_FALSE(Tween::stop(h));
  Vec3 at = obj->transform().position();
  frames(60);
  EXPECT_EQ(obj->transform().position(), at);
  EXPECT_EQ(probe->completions, 0);
  EXPECT_EQ(Tween::count(obj), 1);
  // The move is already gone, so the scale is the one tween left to stop. The child's tween is
  // untouched without the second argument.
  EXPECT_EQ(Tween::stop(obj), 1);
  EXPECT_EQ(Tween::count(child), 1);
  Tween::scale_to(obj, {3, 3, 3}, 1.0f);
  // The new scale on the object and the old one on the child make two.
  EXPECT_EQ(Tween::stop(obj, true), 2);
  EXPECT_EQ(Tween::count(obj, true), 0);
}

TEST_F(TweenTest, StopByName) {
  Tween::value_to(obj, 0, 1, 1, {.name = "fov", .on_update = "OnValue"});
  Tween::value_to(obj, 0, 1, 1, {.name = "fov", .on_update = "OnValue"});
  Tween::value_to(obj, 0, 1, 1, {.name = "aim", .on_update = "OnValue"});
  // Two tweens may share a name and run side by side, and stopping by name ends both while "aim"
  // goes on.
  EXPECT_EQ(Tween::stop_by_name("fov"), 2);
  EXPECT_EQ(Tween::count(obj), 1);
  EXPECT_EQ(Tween::stop_by_name("fov"), 0);
}

TEST_F(TweenTest, StopFromItsOwnUpdateEndsItWithoutCompletion) {
  probe->stop_on_update = true;
  Tween::value_to(obj, 0, 1, 0.5f, {.on_update = "OnValue", .on_complete = "Done"});
  seconds(1);
  // The tween would deliver 30 steps; the stop inside the first one must hold back the rest and
  // the completion too.
  EXPECT_EQ(probe->values.size(), 1u);
  EXPECT_EQ(probe->completions, 0);
}

TEST_F(TweenTest, DestroyedObjectStopsItsTweens) {
  Object* listener = eng().create_object("Listener");
  auto* other = listener->add_component<TweenProbe>();
  Tween::move_to(obj, {1, 0, 0}, 1.0f, {.on_complete = "Done", .on_complete_target = listener});
  Tween::value_to(obj, 0, 1, 1.0f, {.on_update = "OnStep", .on_update_target = listener});
  frames(10);
  int updates = other->updates;
  obj->destroy();
  frames(1);
  EXPECT_EQ(Tween::count(obj), 0);  // the target reads as none
  seconds(2);
  // One update more than the snapshot is allowed, for the frame in which the object is destroyed.
  // The listener is alive throughout, so silence after that comes from the tween having ended.
  EXPECT_LE(other->updates, updates + 1);
  EXPECT_EQ(other->completions, 0);
}

TEST_F(TweenTest, SwitchedOffObjectWaits) {
  Tween::move_to(obj, {1, 0, 0}, 1.0f, {.ease = "linear"});
  frames(30);
  obj->set_active(false);
  frames(60);
  EXPECT_NEAR(obj->transform().position().x, 0.5f, kEps);
  obj->set_active(true);
  // The 60 frames switched off do not count, so the remaining half of the move takes 30 more.
  frames(30);
  EXPECT_EQ(obj->transform().position(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, ScaleFromStartsAtTheGivenValueAndReturns) {
  obj->transform().set_local_scale({2, 2, 5});
  Tween::scale_from(obj, {0, 0, 5}, 0.5f, {.ease = "easeOutBack", .delay = 0.2f});
  // The start value is applied inside the call, before any frame, so the object is not seen at its
  // old scale during the delay.
  EXPECT_EQ(obj->transform().local_scale(), Vec3(0, 0, 5));
  frames(6);
  EXPECT_EQ(obj->transform().local_scale(), Vec3(0, 0, 5));  // held there during the delay
  seconds(1);
  // easeOutBack overshoots on its way, yet the end must be exactly the scale the object had before
  // the call.
  EXPECT_EQ(obj->transform().local_scale(), Vec3(2, 2, 5));
}

TEST_F(TweenTest, MoveFromEndsWhereTheObjectWas) {
  obj->transform().set_local_position({0, 0, 0});
  Tween::move_from(obj, {0, 1000, 0}, 0.4f, {.ease = "spring", .local = true});
  EXPECT_EQ(obj->transform().local_position(), Vec3(0, 1000, 0));
  seconds(0.5);
  EXPECT_EQ(obj->transform().local_position(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, RotateToTakesTheShortWayRound) {
  obj->transform().set_euler_angles({0, 350, 0});
  Tween::rotate_to(obj, {0, 10, 0}, 1.0f, {.ease = "linear"});
  frames(30);
  float y = obj->transform().euler_angles().y;
  // The short way from 350 to 10 is +20 degrees, so halfway is 360, which may read as just above 0
  // or just below 360. The long way would pass 180 here.
  EXPECT_TRUE(y < 0.5f || y > 359.5f) << y;
  frames(30);
  EXPECT_NEAR(obj->transform().euler_angles().y, 10, 1e-2f);
}

TEST_F(TweenTest, RotateByTurnsTheWholeAmount) {
  Tween::rotate_by(obj, {0, 360, 0}, 1.0f, {.ease = "linear"});
  frames(15);
  // A quarter of the second gives a quarter turn. Start and end orientations are the same, so a
  // tween that just blended between the two would not turn at all.
  EXPECT_NEAR(obj->transform().euler_angles().y, 90, 1e-2f);
  frames(15);
  EXPECT_NEAR(obj->transform().euler_angles().y, 180, 1e-2f);
  frames(30);
  Vec3 e = obj->transform().euler_angles();
  EXPECT_TRUE(e.y < 0.01f || e.y > 359.99f) << e.y;
}

TEST_F(TweenTest, LoopRestartsAndPingPongTurnsRound) {
  Object* other = eng().create_object("Other");
  auto* other_probe = other->add_component<TweenProbe>();
  Tween::move_to(obj, {1, 0, 0}, 0.5f, {.ease = "linear", .loop = "loop", .on_complete = "Done"});
  Tween::move_to(other, {1, 0, 0}, 0.5f, {.ease = "linear", .loop = "PINGPONG", .on_complete = "Done"});
  // 45 frames are one and a half passes of 30. The loop is halfway out again and the ping-pong
  // halfway back, so both read 0.5; the next 10 frames tell them apart.
  frames(30 + 15);
  EXPECT_NEAR(obj->transform().position().x, 0.5f, kEps);
  EXPECT_NEAR(other->transform().position().x, 0.5f, kEps);
  frames(10);
  EXPECT_NEAR(obj->transform().position().x, 25.0f / 30, kEps);   // going out again
  EXPECT_NEAR(other->transform().position().x, 5.0f / 30, kEps);  // on its way back
  frames(5);
  // Completion is reported at the end of each pass, so 60 frames give two for either kind of loop.
  EXPECT_EQ(probe->completions, 2);
  EXPECT_EQ(other_probe->completions, 2);
  EXPECT_EQ(other->transform().position().x, 0.0f);
  EXPECT_EQ(Tween::count(obj), 1);
}

TEST_F(TweenTest, ANewMoveReplacesTheRunningOneWhenItBegins) {
  Tween::move_to(obj, {10, 0, 0}, 1.0f, {.ease = "linear"});
  Tween::move_to(obj, {0, 10, 0}, 1.0f, {.ease = "linear", .delay = 0.5f});
  Tween::scale_to(obj, {2, 2, 2}, 1.0f);
  // The second move is still in its delay, so both moves exist for now.
  EXPECT_EQ(Tween::count(obj), 3);
  frames(30);
  EXPECT_EQ(Tween::count(obj), 2);  // the first move gave way; the scale goes on
  Vec3 at = obj->transform().position();
  EXPECT_NEAR(at.x, 5.0f, kEps);
  frames(30);
  // The second move starts from (5, 0, 0), where the first was cut off. Halfway to (0, 10, 0) that
  // is (2.5, 5, 0).
  expect_near(obj->transform().position(), {2.5f, 5, 0});  // from where the first left it
  frames(30);
  expect_near(obj->transform().position(), {0, 10, 0});
}

TEST_F(TweenTest, CompletionCanStartTheNextTween) {
  Tween::move_to(obj, {1, 0, 0}, 0.5f, {.ease = "linear", .on_complete = "MoveBack"});
  seconds(0.5);
  EXPECT_EQ(obj->transform().position(), Vec3(1, 0, 0));
  // The finished move no longer counts; the one here is the return move that MoveBack started from
  // the callback.
  EXPECT_EQ(Tween::count(obj), 1);
  seconds(0.5);
  EXPECT_EQ(obj->transform().position(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, UnknownEaseIsLoggedAndRunsLinear) {
  Tween::move_to(obj, {1, 0, 0}, 1.0f, {.ease = "easeOutWobble"});
  // The log entry is made by the call itself, before any frame runs.
  EXPECT_EQ(eng().log().count("easeOutWobble"), 1u);
  frames(30);
  EXPECT_NEAR(obj->transform().position().x, 0.5f, kEps);
}

TEST_F(TweenTest, NullTargetStartsNothing) {
  Object* none = nullptr;
  // The returned handle tests as false, and the call must come back normally without an object.
  EXPECT_FALSE(Tween::move_to(none, {1, 0, 0}, 1.0f));
  EXPECT_EQ(Tween::count(none), 0);
}

}  // namespace
}  // namespace kx
