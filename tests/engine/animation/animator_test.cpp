/*
 * Drives the animator from outside: the animator tests give an object an Animator and a graph, set
 * parameters, step engine frames, then read each layer's state, its progress through the clip and
 * the events it called. Events reach a probe component by operation name, and the probe counts
 * them in one global record that the fixture clears before each test. Graphs come from data files
 * beside the tests, from JSON written inline, or by name for the game's own. The loading tests
 * hand broken graph documents to the parser and check the file, pointer and wording of the
 * LoadError.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animator_graph.h"
#include "engine/core/engine.h"
#include "tests/content_faults.h"
#include "tests/engine_fixture.h"

namespace kx {

// Counts the animation events it receives; it can destroy its object or switch the
// animator off from inside an event.
struct EventLog {
  // One counter for each probe operation. The counts of attacks and throws are raised by
  // Attackstatenow and Restorepreviousstate and are read by the soldier test near the end.
  int ticks = 0, halves = 0, ends = 0, attacks = 0, throws = 0;
  double last_half_arg = 0;
  // Tick acts on these three flags from inside the event call, so the animator is changed while it
  // is still working through the events of a frame.
  bool destroy_on_tick = false;
  bool disable_on_tick = false;
  bool rebind_on_tick = false;
};
// Kept outside the probe so that the counts can still be read after a test has destroyed the
// object the probe sat on.
static EventLog g_events;

class AnimEventProbe : public Component {
 public:
  void Tick() {
    // Counted before the flags are acted on, so a tick that destroys its own object still shows in
    // the total.
    ++g_events.ticks;
    if (g_events.destroy_on_tick) object().destroy();
    // This flag and the next need an Animator on the same object, since the result of the lookup
    // is used at once. The fixture's make() provides one.
    if (g_events.disable_on_tick) object().get_component<Animator>()->set_enabled(false);
    if (g_events.rebind_on_tick) object().get_component<Animator>()->rebind();
  }
  void Half(double v) {
    ++g_events.halves;
    g_events.last_half_arg = v;
  }
  void End() { ++g_events.ends; }
  void Attackstatenow() { ++g_events.attacks; }
  void Restorepreviousstate() { ++g_events.throws; }
};

// Gives the methods the string names under which a clip event's "call" can reach them. The strings
// have to match the graphs letter for letter, odd capitals included.
KX_COMPONENT(AnimEventProbe) {
  t.op("Tick", &AnimEventProbe::Tick);
  t.op("Half", &AnimEventProbe::Half);
  t.op("End", &AnimEventProbe::End);
  t.op("Attackstatenow", &AnimEventProbe::Attackstatenow);
  t.op("Restorepreviousstate", &AnimEventProbe::Restorepreviousstate);
}

namespace {

const std::string kData = std::string(KX_SOURCE_DIR) + "/tests/engine/animation/data/";

// Loads a graph on its first use and afterwards returns the one in the catalogue, so repeated
// calls with one name give the same pointer. The scene test compares such pointers.
const AnimatorGraph* test_graph(const std::string& name) {
  if (auto* g = Catalogue<AnimatorGraph>::get().find(name)) return g;
  return &Catalogue<AnimatorGraph>::get().add(AnimatorGraph::load_file(kData + name + ".json"));
}

class AnimatorTest : public testing::EngineTest {
 protected:
  // The record is global, so counts and flags left by one test would otherwise carry over into the
  // next.
  void SetUp() override {
    EngineTest::SetUp();
    g_events = {};
  }
  // No frame runs here. Assigning the controller is enough for the start states and parameters to
  // be readable, and several tests check them before stepping anything.
  Animator* make(const std::string& graph, bool with_probe = false) {
    Object* o = eng().create_object("Soldier");
    if (with_probe) o->add_component<AnimEventProbe>();
    auto* a = o->add_component<Animator>();
    a->controller = test_graph(graph);
    return a;
  }
};

TEST_F(AnimatorTest, StartsInEachLayersDefaultStateWithParameterDefaults) {
  Animator* a = make("locomotion");
  EXPECT_EQ(a->state_name(0), "Idle");
  EXPECT_EQ(a->state_name(1), "Stand");
  EXPECT_EQ(a->layer_count(), 2);
  EXPECT_FLOAT_EQ(a->get_layer_weight(0), 1);
  EXPECT_FLOAT_EQ(a->get_layer_weight(1), 0);
  EXPECT_FALSE(a->get_bool("IsSniper"));
  EXPECT_EQ(a->get_integer("AnimCount"), 0);
  // 30 frames are half a second, so a progress of 0.5 means Idle plays through once in a second.
  frames(30);
  EXPECT_EQ(a->state_name(), "Idle");
  EXPECT_NEAR(a->normalized_time(), 0.5, 1e-4);
}

// `set` is applied while the animator rests in Start, and `expected` is the state one frame later.
// Rows whose condition must not fire expect Start itself.
struct ConditionCase {
  const char* name;
  std::function<void(Animator&)> set;
  const char* expected;
};

TEST_F(AnimatorTest, EachConditionKindFiresItsTransitionAndOnlyThatOne) {
  // Neighbouring rows pin the limits: 4 fires "int greater" and 3 does not, so the test is
  // strictly above 3. The false and notequal rows use parameters of their own, whose defaults have
  // to leave the condition unmet, or Start would be left before the row acts.
  const ConditionCase cases[] = {
      {"bool true", [](Animator& a) { a.set_bool("B", true); }, "BoolTrue"},
      {"bool false", [](Animator& a) { a.set_bool("NB", false); }, "BoolFalse"},
      {"int greater", [](Animator& a) { a.set_integer("I", 4); }, "IntGreater"},
      {"int greater is strict", [](Animator& a) { a.set_integer("I", 3); }, "Start"},
      {"int less", [](Animator& a) { a.set_integer("I", -4); }, "IntLess"},
      {"int less is strict", [](Animator& a) { a.set_integer("I", -3); }, "Start"},
      {"int equals", [](Animator& a) { a.set_integer("I", 2); }, "IntEquals"},
      {"int notequal", [](Animator& a) { a.set_integer("J", -1); }, "IntNotEqual"},
      {"float greater", [](Animator& a) { a.set_float("F", 0.51f); }, "FloatGreater"},
      {"float greater is strict", [](Animator& a) { a.set_float("F", 0.5f); }, "Start"},
      {"float less", [](Animator& a) { a.set_float("F", -0.51f); }, "FloatLess"},
      {"float equals", [](Animator& a) { a.set_float("G", 1.5f); }, "FloatEquals"},
      {"float near but not equal", [](Animator& a) { a.set_float("G", 1.49f); }, "Start"},
      {"float notequal", [](Animator& a) { a.set_float("H", 0.01f); }, "FloatNotEqual"},
      {"trigger set", [](Animator& a) { a.set_trigger("T"); }, "TriggerSet"},
      {"all conditions of a transition must hold",
       [](Animator& a) {
         // Either value alone would satisfy a transition with a single condition, B the one to
         // BoolTrue and 7 the one to IntGreater. Reaching Both means the transition with two
         // conditions is tried ahead of those.
         a.set_bool("B", true);
         a.set_integer("I", 7);
       },
       "Both"},
      {"a set of the wrong type changes nothing", [](Animator& a) { a.set_float("I", 5); }, "Start"},
      {"an unknown name changes nothing", [](Animator& a) { a.set_bool("Nope", true); }, "Start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Animator* a = make("conditions");
    // Two frames with the defaults show that nothing fires by itself, so the change of state seen
    // later is due to the row.
    frames(2);
    ASSERT_EQ(a->state_name(), "Start");
    c.set(*a);
    frames(1);
    EXPECT_EQ(a->state_name(), c.expected);
    a->object().destroy();
    frames(1);
  }
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
  Animator* a = make("locomotion");
  a->set_trigger("Jump");
  EXPECT_TRUE(a->param("Jump").as_bool());
  frames(1);
  EXPECT_EQ(a->state_name(), "Jump");
  EXPECT_FALSE(a->param("Jump").as_bool());

  // Set while no transition tests it: it waits, and fires once Idle is back.
  frames(10);
  a->set_trigger("Jump");
  seconds(1.0);
  EXPECT_EQ(a->state_name(), "Jump");
  EXPECT_FALSE(a->param("Jump").as_bool());
  // Low progress tells a second jump from the first still playing. Some 70 frames, about 1.17 s,
  // have passed since the first began, and a jump lasts about one second, so the second is roughly
  // 0.17 s old.
  EXPECT_LT(a->normalized_time(), 0.2f);

  // A reset trigger fires nothing.
  seconds(1.2);
  ASSERT_EQ(a->state_name(), "Idle");
  a->set_trigger("Jump");
  a->reset_trigger("Jump");
  frames(5);
  EXPECT_EQ(a->state_name(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateAndReenterOnlyWhenAllowed) {
  Animator* a = make("locomotion");
  a->set_float("Speed", 0.3f);
  frames(1);
  ASSERT_EQ(a->state_name(), "Walk");
  a->set_integer("AnimCount", 9);
  frames(1);
  EXPECT_EQ(a->state_name(), "Dead");
  // The condition still holds, but Dead does not restart itself.
  frames(30);
  EXPECT_EQ(a->state_name(), "Dead");
  // A restart in every frame would hold the progress near 0. Reaching 0.5 after 30 frames shows
  // that Dead was entered once.
  EXPECT_NEAR(a->normalized_time(), 0.5, 1e-3);

  // Any-state beats the state's own transitions, and may re-enter when it says so.
  a->set_integer("AnimCount", 0);
  a->set_trigger("Hit");
  frames(1);
  EXPECT_EQ(a->state_name(), "Hurt");
  frames(12);
  a->set_trigger("Hit");
  frames(1);
  EXPECT_EQ(a->state_name(), "Hurt");
  // Without re-entry, Hurt would have carried on from the twelve frames already played. Progress
  // near 0 shows that the second Hit started the clip again.
  EXPECT_LT(a->normalized_time(), 0.01f);
  EXPECT_FALSE(a->param("Hit").as_bool());
}

// Of a state's own transitions the first listed that holds is taken; those of other
// states, listed before or after, never leave it.
TEST_F(AnimatorTest, AStateLeavesByTheFirstOfItsOwnTransitionsThatHolds) {
  // B's way out is listed ahead of A's and shares its condition, so a search that ignored "from"
  // would jump from A straight to D. A has two transitions on Go, and the one to B has to win by
  // its place in the list.
  const char* doc = R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Far", "type": "bool"}],
    "layers": [{"name": "Base", "default": "A",
      "states": [{"name": "A", "length": 1, "loop": true}, {"name": "B", "length": 1, "loop": true},
                 {"name": "C", "length": 1, "loop": true}, {"name": "D", "length": 1, "loop": true}],
      "transitions": [
        {"from": "B", "to": "D", "conditions": [{"param": "Go", "mode": "true"}]},
        {"from": "A", "to": "C", "conditions": [{"param": "Far", "mode": "true"}]},
        {"from": "A", "to": "B", "conditions": [{"param": "Go", "mode": "true"}]},
        {"from": "A", "to": "D", "conditions": [{"param": "Go", "mode": "true"}]},
        {"from": "C", "to": "A", "conditions": [{"param": "Far", "mode": "false"}]}]}]})";
  const AnimatorGraph* g = &Catalogue<AnimatorGraph>::get().add(
      AnimatorGraph::parse(nlohmann::json::parse(doc), "order", "order.json"));
  struct Case {
    bool go, far;
    std::vector<std::string> states;  // after each of three frames
  };
  // A layer takes one transition a frame. With Go alone, frame 1 passes over A to C because Far is
  // false and takes A to B; frame 2 takes B to D, which has no way out. With both set, A to C
  // comes first, and C is left only when Far turns false.
  const Case cases[] = {
      {false, false, {"A", "A", "A"}},
      {true, false, {"B", "D", "D"}},
      {true, true, {"C", "C", "C"}},
      {false, true, {"C", "C", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.go) + std::to_string(c.far));
    Object* o = eng().create_object("Soldier");
    auto* a = o->add_component<Animator>();
    a->controller = g;
    a->set_bool("Go", c.go);
    a->set_bool("Far", c.far);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
      frames(1);
      seen.push_back(a->state_name());
    }
    EXPECT_EQ(seen, c.states);
    o->destroy();
    frames(1);
  }
}

// A state that has waited a long time with nothing to leave by must still leave as soon
// as what a transition tests changes, whichever way it is written.
TEST_F(AnimatorTest, AStateThatHasWaitedLeavesAsSoonAsItsConditionsHold) {
  // A loops and has two ways out besides Any State: one at once on Go, the other on Late but only
  // at the middle of a pass. B, C and X have no transitions of their own, so an arrival there can
  // still be read after a wait.
  const char* doc = R"({"parameters": [{"name": "Go", "type": "int"}, {"name": "Late", "type": "bool"},
                       {"name": "Any", "type": "bool"}, {"name": "Blend", "type": "float"}],
    "layers": [{"name": "Base", "default": "A",
      "states": [{"name": "A", "length": 1, "loop": true}, {"name": "B", "length": 1},
                 {"name": "C", "length": 1}, {"name": "X", "length": 1}],
      "transitions": [
        {"from": "Any State", "to": "X", "conditions": [{"param": "Any", "mode": "true"}]},
        {"from": "A", "to": "C", "hasExitTime": true, "exitTime": 0.5,
         "conditions": [{"param": "Late", "mode": "true"}]},
        {"from": "A", "to": "B", "conditions": [{"param": "Go", "mode": "equals", "value": 2}]}]}]})";
  const AnimatorGraph* g = &Catalogue<AnimatorGraph>::get().add(
      AnimatorGraph::parse(nlohmann::json::parse(doc), "waiting", "waiting.json"));
  struct Case {
    const char* name;
    std::function<void(Animator&)> act;
    // Matters for the exit-time rows. The act comes at 0.65 s, past the exit point at 0.5, so the
    // next is at 1.5. Waiting 0.5 s ends near 1.17 s, still in A; waiting 0.9 s ends near 1.57 s,
    // in C.
    double wait;  // seconds after the act
    const char* expected;
  };
  const Case cases[] = {
      {"set_integer", [](Animator& a) { a.set_integer("Go", 2); }, 0, "B"},
      {"set_param", [](Animator& a) { a.set_param("Go", Value::of(2)); }, 0, "B"},
      {"by operation name",
       [](Animator& a) {
         // The arguments go in the order of the operation's parameters, name first. A write by
         // this route must be noticed just as a direct call is.
         Value args[] = {Value::of("Go"), Value::of(2)};
         call_op(a, *a.type()->find_op("set_integer"), args);
       },
       0, "B"},
      {"written again unchanged, then changed",
       [this](Animator& a) {
         // The frame between the two writes lets the animator look at an unchanged value and go on
         // waiting. The real change after it must still be noticed.
         a.set_integer("Go", 0);
         frames(1);
         a.set_integer("Go", 2);
       },
       0, "B"},
      {"changed and back before the frame",
       [](Animator& a) {
         // Conditions are tested when a frame runs, not when a value is written, so the 2 is never
         // seen and A stays.
         a.set_integer("Go", 2);
         a.set_integer("Go", 0);
       },
       0.5, "A"},
      {"any state", [](Animator& a) { a.set_bool("Any", true); }, 0, "X"},
      {"a parameter no transition tests, then one that is tested",
       [this](Animator& a) {
         // A write to a parameter that no condition tests must not keep a later write to Go from
         // being noticed.
         a.set_float("Blend", 0.5f);
         frames(1);
         a.set_integer("Go", 2);
       },
       0, "B"},
      {"exit time not yet reached", [](Animator& a) { a.set_bool("Late", true); }, 0.5, "A"},
      {"exit time reached", [](Animator& a) { a.set_bool("Late", true); }, 0.9, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = eng().create_object("Soldier");
    auto* a = o->add_component<Animator>();
    a->controller = g;
    seconds(0.65);  // past the first pass's exit point, a long wait in state A
    ASSERT_EQ(a->state_name(), "A");
    c.act(*a);
    frames(1);
    if (c.wait > 0) seconds(c.wait);
    EXPECT_EQ(a->state_name(), c.expected);
    o->destroy();
    frames(1);
  }
}

TEST_F(AnimatorTest, ExitTimeHoldsTheStateUntilItsClipHasPlayed) {
  Animator* a = make("locomotion");
  a->set_trigger("Jump");
  frames(1);
  // Jump has to hold at 0.9 s and have given way to Idle by 1.1 s, which puts its exit point at
  // about one second.
  seconds(0.9);
  EXPECT_EQ(a->state_name(), "Jump");
  seconds(0.2);
  EXPECT_EQ(a->state_name(), "Idle");
}

TEST_F(AnimatorTest, LoopingExitTimeBelowOneWaitsForTheNextPassPoint) {
  Animator* a = make("events");
  seconds(0.7);
  // Set at 0.7 s, after the first pass has gone by its middle. If the exit time only asked for
  // progress of at least 0.5, Loop would be left at once; it has to wait until the point is
  // crossed again at 1.5 s.
  a->set_bool("Go", true);
  seconds(0.6);  // 1.3 s: past the middle of the first pass, not yet of the second
  EXPECT_EQ(a->state_name(), "Loop");
  seconds(0.3);  // 1.6 s
  EXPECT_EQ(a->state_name(), "Next");
}

TEST_F(AnimatorTest, StateSpeedAndAnimatorSpeedScaleTime) {
  Animator* a = make("locomotion");
  a->set_float("Speed", 0.3f);
  frames(1);
  a->set_float("Speed", 0.8f);
  frames(1);
  ASSERT_EQ(a->state_name(), "Run");
  frames(6);  // 0.1 s of a 0.5 s clip at speed 2
  // 0.1 s at speed 2 is 0.2 s of a 0.5 s clip, which is 0.4. The frame that entered Run adds
  // nothing to it.
  EXPECT_NEAR(a->normalized_time(), 0.4, 1e-4);
  a->speed = 0;
  frames(20);
  EXPECT_NEAR(a->normalized_time(), 0.4, 1e-4);
  a->speed = 0.5f;
  frames(6);
  // The two speeds multiply: 0.1 s × 2 × 0.5 is 0.1 s of clip, or 0.2 of its length, on top of the
  // 0.4 held while the speed was 0.
  EXPECT_NEAR(a->normalized_time(), 0.6, 1e-4);
}

TEST_F(AnimatorTest, CrossFadeRunsBothStatesAndBlocksOtherTransitions) {
  Animator* a = make("locomotion");
  a->set_float("Speed", 0.3f);
  frames(1);
  a->set_float("Speed", 0.8f);
  frames(1);
  // During a fade state_name() already gives the state being entered, and previous_state_name()
  // the one being left.
  EXPECT_EQ(a->state_name(), "Run");
  EXPECT_TRUE(a->in_transition());
  EXPECT_EQ(a->previous_state_name(), "Walk");
  // Back below 0.5 during the fade: Run -> Walk must wait for the fade to end.
  a->set_float("Speed", 0.3f);
  seconds(0.1);
  EXPECT_EQ(a->state_name(), "Run");
  // Progress above 0.2 but short of 1 after 0.1 s puts the length of the fade between 0.1 and 0.5
  // s.
  EXPECT_GT(a->transition_progress(), 0.2f);
  EXPECT_LT(a->transition_progress(), 1.0f);
  seconds(0.3);
  EXPECT_FALSE(a->in_transition());
  EXPECT_EQ(a->state_name(), "Walk");
}

TEST_F(AnimatorTest, EventsFireOncePerPassWithTheirArgument) {
  Animator* a = make("events", true);
  frames(100);  // 1.67 s: passes start at 0 and 1, middles at 0.5 and 1.5
  EXPECT_EQ(g_events.ticks, 2);
  EXPECT_EQ(g_events.halves, 2);
  EXPECT_DOUBLE_EQ(g_events.last_half_arg, 2);
  // Adds the ticks at 2 and 3 s but only the middle at 2.5 s, since the one at 3.5 s still lies
  // ahead.
  frames(100);  // 3.33 s
  EXPECT_EQ(g_events.ticks, 4);
  EXPECT_EQ(g_events.halves, 3);
  // One long frame crosses several passes; each point still fires once.
  eng().frame(2.5f);  // 3.33 .. 5.83: ticks at 4, 5; middles at 3.5, 4.5, 5.5
  EXPECT_EQ(g_events.ticks, 6);
  EXPECT_EQ(g_events.halves, 6);
  EXPECT_EQ(a->state_name(), "Loop");
}

TEST_F(AnimatorTest, EventAtTheEndOfAClipThatDoesNotLoopFiresOnce) {
  Animator* a = make("events", true);
  seconds(0.2);
  a->set_bool("Go", true);
  seconds(0.5);
  ASSERT_EQ(a->state_name(), "Next");  // entered at 0.5 s
  // Next has run 0.8 s at the first check and 1.2 s at the second, so its end falls between them.
  // The three seconds after that show that a clip resting on its last frame does not call its
  // event again.
  seconds(0.6);
  EXPECT_EQ(g_events.ends, 0);
  seconds(0.4);
  EXPECT_EQ(g_events.ends, 1);
  seconds(3);
  EXPECT_EQ(g_events.ends, 1);
}

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorAdvancesNothingAndFiresNoEvent) {
  Animator* a = make("events", true);
  frames(10);
  ASSERT_EQ(g_events.ticks, 1);
  float t = a->normalized_time();
  a->set_enabled(false);
  frames(120);
  EXPECT_EQ(g_events.ticks, 1);
  EXPECT_EQ(g_events.halves, 0);
  EXPECT_FLOAT_EQ(a->normalized_time(), t);
  a->set_enabled(true);
  // 10 frames before the pause and 30 after it make 0.67 s of play, just past the middle. One half
  // and no new tick show that the 120 frames spent disabled were neither played nor caught up on.
  frames(30);
  EXPECT_EQ(g_events.halves, 1);

  a->object().set_active(false);
  float t2 = a->normalized_time();
  frames(120);
  EXPECT_FLOAT_EQ(a->normalized_time(), t2);
  EXPECT_EQ(g_events.ticks, 1);
}

TEST_F(AnimatorTest, EventsStopWhenAnEventDestroysTheObjectOrSwitchesTheAnimatorOff) {
  struct Case {
    const char* name;
    bool EventLog::*flag;
  };
  for (auto c : {Case{"destroy", &EventLog::destroy_on_tick}, Case{"disable", &EventLog::disable_on_tick},
                 Case{"rebind", &EventLog::rebind_on_tick}}) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each case has to clear the record itself.
    g_events = {};
    g_events.*c.flag = true;
    // The frame may destroy the object. The handle can then be tested, where a plain pointer would
    // be left dangling.
    Handle<Object> o(&make("events", true)->object());
    // A first frame that crosses two passes: the second tick and the middle must not fire.
    eng().frame(1.75f);
    // The tick at 0 sets off the flag. Left to run on, the 1.75 s frame would reach 0.5, 1 and 1.5
    // s as well, giving two ticks and two halves. After a rebind the rest of the frame's events
    // are dropped too, not replayed from the start.
    EXPECT_EQ(g_events.ticks, 1);
    EXPECT_EQ(g_events.halves, 0);
    if (o) o->destroy();
    frames(1);
  }
}

TEST_F(AnimatorTest, DestroyedObjectFiresNoFurtherEvents) {
  Animator* a = make("events", true);
  frames(10);
  a->object().destroy(0.6f);  // at 0.77 s: after the middle, before the second pass
  frames(120);
  EXPECT_EQ(g_events.ticks, 1);
  EXPECT_EQ(g_events.halves, 1);
}

TEST_F(AnimatorTest, RebindReturnsToDefaultsEverywhere) {
  Animator* a = make("locomotion");
  a->set_float("Speed", 0.3f);
  a->set_bool("IsSniper", true);
  a->set_trigger("Hit");
  a->set_integer("AnimCount", 3);
  a->set_layer_weight(1, 1);
  frames(20);
  ASSERT_NE(a->state_name(0), "Idle");
  ASSERT_EQ(a->state_name(1), "Aim");
  // The checks below follow with no frame between, so the call itself has to put back states,
  // parameters and layer weights.
  a->rebind();
  EXPECT_EQ(a->state_name(0), "Idle");
  EXPECT_EQ(a->state_name(1), "Stand");
  EXPECT_FLOAT_EQ(a->normalized_time(), 0);
  EXPECT_FLOAT_EQ(a->get_float("Speed"), 0);
  EXPECT_FALSE(a->get_bool("IsSniper"));
  EXPECT_FALSE(a->param("Hit").as_bool());
  EXPECT_EQ(a->get_integer("AnimCount"), 0);
  EXPECT_FLOAT_EQ(a->get_layer_weight(1), 0);
}

TEST_F(AnimatorTest, LayersRunTheirOwnStatesAndKeepTheirWeights) {
  Animator* a = make("locomotion");
  EXPECT_EQ(a->layer_index("Upper"), 1);
  EXPECT_EQ(a->layer_index("Nope"), -1);
  a->set_layer_weight(1, 1);
  EXPECT_FLOAT_EQ(a->get_layer_weight(1), 1);
  // Weights are clamped to the range 0 to 1, so 3 is kept as 1 and -1 as 0.
  a->set_layer_weight(1, 3);
  EXPECT_FLOAT_EQ(a->get_layer_weight(1), 1);
  a->set_layer_weight(1, -1);
  EXPECT_FLOAT_EQ(a->get_layer_weight(1), 0);
  a->set_layer_weight(5, 1);  // no such layer: ignored
  EXPECT_FLOAT_EQ(a->get_layer_weight(5), 0);
  // Parameters belong to the whole animator while transitions belong to a layer: the same value
  // moves Upper to Aim and leaves the base layer in Idle.
  a->set_bool("IsSniper", true);
  frames(1);
  EXPECT_EQ(a->state_name(1), "Aim");
  EXPECT_EQ(a->state_name(0), "Idle");
}

TEST_F(AnimatorTest, AtTimeScaleZeroNothingAdvancesOrFires) {
  Animator* a = make("events", true);
  frames(10);
  float t = a->normalized_time();
  set_time_scale(0);
  a->set_bool("Go", true);
  a->set_trigger("Fade");
  frames(200);
  EXPECT_FLOAT_EQ(a->normalized_time(), t);
  EXPECT_EQ(a->state_name(), "Loop");
  EXPECT_EQ(g_events.ticks, 1);
  EXPECT_EQ(g_events.halves, 0);
  // The trigger is neither used up nor lost while time stands still. The first frame at normal
  // scale then takes its transition. Go, also set, has to wait for the exit point at 0.5 s, as
  // only about 0.18 s have been played.
  EXPECT_TRUE(a->param("Fade").as_bool());
  set_time_scale(1);
  frames(1);
  EXPECT_EQ(a->state_name(), "Faded");
}

TEST_F(AnimatorTest, BonesMapToChildTransforms) {
  Animator* a = make("locomotion");
  // The children are made after the animator got its graph, so bones have to be found among
  // objects that did not exist when the controller was assigned.
  Object* body = eng().create_object("Body", &a->transform());
  Object* hips = eng().create_object("Hips", &body->transform());
  Object* spine = eng().create_object("Spine", &hips->transform());
  Object* head = eng().create_object("Head", &spine->transform());
  EXPECT_EQ(a->bone("Hips"), &hips->transform());
  EXPECT_EQ(a->bone("Head"), &head->transform());
  EXPECT_EQ(a->bone("RightHand"), nullptr);  // mapped to a path that leads nowhere
  EXPECT_EQ(a->bone("Chest"), nullptr);      // not mapped
}

TEST_F(AnimatorTest, ParametersAsValuesForScenarios) {
  Animator* a = make("locomotion");
  a->set_param("IsSniper", Value::of(true));
  a->set_param("AnimCount", Value::of(4));
  // 0.25 has an exact float form, so it compares equal after passing through the float parameter;
  // 0.1 would not.
  a->set_param("Speed", Value::of(0.25));
  EXPECT_EQ(a->param("IsSniper"), Value::of(true));
  EXPECT_EQ(a->param("AnimCount"), Value::of(4));
  EXPECT_EQ(a->param("Speed"), Value::of(0.25));
  EXPECT_EQ(a->param("Jump"), Value::of(false));
  // Unlike the typed setters, which ignore an unknown name or a wrong type, access by Value
  // throws, so a mistake in a scenario is reported.
  EXPECT_THROW(a->param("Nope"), ValueError);
  EXPECT_THROW(a->set_param("Nope", Value::of(1)), ValueError);
  EXPECT_THROW(a->set_param("IsSniper", Value::of("yes")), ValueError);

  const FieldInfo* state = a->type()->find_any_field("state");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->read(static_cast<Component*>(a)), Value::of("Idle"));
  // The state can be read as a field but not written; it changes through parameters and
  // transitions.
  EXPECT_THROW(state->write(static_cast<Component*>(a), Value::of("Run")), std::exception);
  const FieldInfo* controller = a->type()->find_any_field("controller");
  EXPECT_EQ(controller->read(static_cast<Component*>(a)), Value::of("locomotion"));
}

TEST_F(AnimatorTest, OperationsByName) {
  Animator* a = make("locomotion");
  const OpInfo* op = a->type()->find_op("set_bool");
  ASSERT_NE(op, nullptr);
  Value args[] = {Value::of("IsSniper"), Value::of(true)};
  call_op(*a, *op, args);
  EXPECT_TRUE(a->get_bool("IsSniper"));
}

TEST_F(AnimatorTest, ChangingTheControllerStartsTheNewGraphAfresh) {
  Animator* a = make("locomotion");
  a->set_float("Speed", 0.3f);
  frames(5);
  a->controller = test_graph("events");
  EXPECT_EQ(a->state_name(), "Loop");
  EXPECT_FALSE(a->has_parameter("Speed"));
  // An animator without a graph can still be stepped and asked: it has no state name and no bones.
  a->controller = nullptr;
  frames(2);
  EXPECT_EQ(a->state_name(), "");
  EXPECT_EQ(a->bone("Head"), nullptr);
}

TEST_F(AnimatorTest, SceneFieldNamesTheGraph) {
  // The scene gives its graph by name only, so the graph is put in the catalogue before the scene
  // is loaded.
  test_graph("locomotion");
  eng().load_scene_file(kData + "animator_scene.json", "AnimatorScene");
  auto* a = eng().find_component<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->controller, test_graph("locomotion"));
  EXPECT_EQ(a->bone("Hips"), &eng().find("Soldier/Body/Hips")->transform());
  a->set_float("Speed", 1);
  frames(2);
  EXPECT_EQ(a->state_name(), "Run");
}

TEST_F(AnimatorTest, SceneWithAnUnknownGraphFailsToLoad) {
  try {
    eng().load_scene_file(kData + "bad_controller_scene.json", "Bad");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.pointer, "/objects/0/components/0/controller");
    EXPECT_NE(e.expected.find("no_such_graph"), std::string::npos) << e.expected;
  }
  // A scene that is refused must leave no animator behind in the engine.
  EXPECT_EQ(eng().find_component<Animator>(), nullptr);
}

// ---- strict loading ---------------------------------------------------------------------

struct BadGraph {
  std::string doc;
  // An empty pointer means the document as a whole. `says` need only occur somewhere in the
  // expectation text.
  const char* pointer;
  const char* says;
};

TEST(AnimatorGraphLoad, MalformedGraphsNameTheValueAndWhatWasExpected) {
  // The start of a valid layer with states A and B, left open on purpose. A row adds its
  // transitions and then closes the layer, the array and the document with }]}.
  const std::string L =
      R"("layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1}, {"name": "B", "length": 1}])";
  // Some rows hold a second fault, an empty "layers", so they also fix the order of checks:
  // unknown keys, then parameters, then layers. A missing member is reported at the object that
  // lacks it, as in /layers/0/states/0 for "length", and a wrong value at the value itself.
  const BadGraph cases[] = {
      {"[]", "", "an animator graph"},
      {R"({"layers": [], "extra": 1})", "/extra", "unknown key \"extra\""},
      {R"({"layers": []})", "/layers", "at least one layer"},
      {R"({"parameters": []})", "", "\"layers\""},
      {R"({"parameters": [{"name": "A", "type": "string"}], "layers": []})", "/parameters/0/type",
       "\"bool\""},
      {R"({"parameters": [{"name": "A", "type": "bool"}, {"name": "A", "type": "int"}], "layers": []})",
       "/parameters/1/name", "second \"A\""},
      {R"({"parameters": [{"name": "T", "type": "trigger", "default": true}], "layers": []})",
       "/parameters/0/default", "trigger"},
      {R"({"parameters": [{"name": "I", "type": "int", "default": 1.5}], "layers": []})",
       "/parameters/0/default", "whole number"},
      {R"({"parameters": [{"name": "B", "type": "bool", "default": 1}], "layers": []})",
       "/parameters/0/default", "true or false"},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 0}]}]})",
       "/layers/0/states/0/length", "above 0"},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A"}]}]})", "/layers/0/states/0",
       "\"length\""},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1, "speed": -1}]}]})",
       "/layers/0/states/0/speed", "0 or more"},
      {R"({"layers": [{"name": "Base", "default": "Nope", "states": [{"name": "A", "length": 1}]}]})",
       "/layers/0/default", "found \"Nope\""},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1}, {"name": "A", "length": 2}]}]})",
       "/layers/0/states/1/name", "second \"A\""},
      {R"({"layers": [{"name": "Base", "default": "A", "states": []}]})", "/layers/0/states",
       "at least one state"},
      {R"({"layers": [{"name": "Base", "default": "A", "weight": 2, "states": [{"name": "A", "length": 1}]}]})",
       "/layers/0/weight", "0 to 1"},
      {"{" + L + R"(, "transitions": [{"from": "A", "to": "C", "hasExitTime": true}]}]})",
       "/layers/0/transitions/0/to", "found \"C\""},
      {"{" + L + R"(, "transitions": [{"from": "Any", "to": "B", "hasExitTime": true}]}]})",
       "/layers/0/transitions/0/from", "\"Any State\""},
      {"{" + L + R"(, "transitions": [{"from": "A", "to": "B"}]}]})", "/layers/0/transitions/0",
       "condition or"},
      {"{" + L +
           R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "X", "mode": "set"}]}]}]})",
       "/layers/0/transitions/0/conditions/0/param", "found \"X\""},
      {R"({"parameters": [{"name": "P", "type": "bool"}], )" + L +
           R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "P", "mode": "greater"}]}]}]})",
       "/layers/0/transitions/0/conditions/0/mode", "bool"},
      {R"({"parameters": [{"name": "P", "type": "int"}], )" + L +
           R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "P", "mode": "equals"}]}]}]})",
       "/layers/0/transitions/0/conditions/0", "\"value\""},
      {R"({"parameters": [{"name": "P", "type": "trigger"}], )" + L +
           R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "P", "mode": "set", "value": 1}]}]}]})",
       "/layers/0/transitions/0/conditions/0/value", "no value"},
      {"{" + L +
           R"(, "transitions": [{"from": "A", "to": "B", "hasExitTime": true, "canTransitionToSelf": true}]}]})",
       "/layers/0/transitions/0/canTransitionToSelf", "Any State"},
      {"{" + L + R"(, "transitions": [{"from": "A", "to": "B", "hasExitTime": true, "exitTime": -1}]}]})",
       "/layers/0/transitions/0/exitTime", "0 or more"},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1, "events": [{"time": 1.5, "call": "X"}]}]}]})",
       "/layers/0/states/0/events/0/time", "within the clip"},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1, "events": [{"time": 0.5}]}]}]})",
       "/layers/0/states/0/events/0", "\"call\""},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1, "events": [{"time": 0.5, "call": "X", "arg": [1]}]}]}]})",
       "/layers/0/states/0/events/0/arg", "a number, a string"},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1}]}], "bones": {"Tail": "a/b"}})",
       "/bones/Tail", "humanoid bone"},
      {R"({"layers": [{"name": "Base", "default": "A", "states": [{"name": "A", "length": 1}]}], "bones": {"Head": 3}})",
       "/bones/Head", "name string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    try {
      AnimatorGraph::parse(nlohmann::json::parse(c.doc), "bad", "bad.json");
      // ADD_FAILURE lets the loop go on to the remaining rows, where FAIL would leave the test at
      // the first graph that loads.
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file, "bad.json");
      EXPECT_EQ(e.pointer, c.pointer);
      EXPECT_NE(e.expected.find(c.says), std::string::npos) << e.expected;
    }
  }
}

TEST(AnimatorGraphLoad, BrokenFileNamesTheFile) {
  try {
    AnimatorGraph::load_file(kData + "broken.json");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(e.file.find("broken.json"), std::string::npos);
  }
}

// Read from its file, a graph is refused through the one strict content reader.
TEST_F(AnimatorTest, ABrokenGraphFileNamesTheFilePointerAndExpectation) {
  // A repeated key is lost once the text has become a json value, so that fault can only be caught
  // on the way in from the file.
  const testing::ContentFault rows[] = {
      {"key twice", R"({"layers": [], "layers": []})", "/layers", "a second \"layers\""},
      {"a state without a length",
       R"({"layers": [{"name": "Base", "default": "Idle", "states": [{"name": "Idle"}]}]})",
       "/layers/0/states/0", "a \"length\" member"},
  };
  for (const testing::ContentFault& r : rows) {
    std::string path = temp_file("Broken.json");
    testing::expect_content_fault(r, path, [&] { AnimatorGraph::load_file(path); });
  }
}

TEST(AnimatorGraphLoad, NamesOnlyReachTheAnimatorsFolder) {
  EXPECT_EQ(AnimatorGraph::find("no_such_graph"), nullptr);
  // A name that climbs out of the folder, like an empty one, gets the same answer as an unknown
  // graph: a null pointer and no exception.
  EXPECT_EQ(AnimatorGraph::find("../scenes/anything"), nullptr);
  EXPECT_EQ(AnimatorGraph::find(""), nullptr);
}

// ---- the game's graphs ------------------------------------------------------------------

TEST_F(AnimatorTest, SoldierReloadAndThrowAnimationsCallBackOnce) {
  Object* o = eng().create_object("AIcharacter");
  o->add_component<AnimEventProbe>();
  auto* a = o->add_component<Animator>();
  a->controller = AnimatorGraph::find("AISoldier");
  ASSERT_NE(a->controller, nullptr);
  a->set_trigger("Reload");
  // The reload's call has to come between 1.8 and 2.2 s after the trigger, as the checks on either
  // side of it show.
  seconds(1.8);
  EXPECT_EQ(a->state_name(), "Reload");
  EXPECT_EQ(g_events.attacks, 0);
  seconds(0.4);
  EXPECT_EQ(g_events.attacks, 1);
  seconds(3);
  EXPECT_EQ(g_events.attacks, 1);  // the clip holds its end; the call is not repeated
  a->set_trigger("Throwgrenade");
  // The throw's call is bracketed in the same way, between 0.7 and 1.1 s.
  seconds(0.7);
  EXPECT_EQ(g_events.throws, 0);
  seconds(0.4);
  EXPECT_EQ(g_events.throws, 1);
}

TEST_F(AnimatorTest, EnemyGraphFollowsTheStateNumber) {
  // The index is the AnimCount value that leads to the state, so the order here must follow the
  // graph's numbers from 0 to 22.
  const char* names[] = {"IdleWalk",         "Alert",          "Run",        "RunandFire",
                         "StandandFire",     "Idle",           "Crouch",     "CrouchFire",
                         "StandReload",      "CrouchReload",   "Hurt",       "NormalDeath",
                         "HeadshotDeath",    "CrouchHeadshot", "RunReload",  "FiretoRun",
                         "StandReloadforFR", "StandFireforFR", "G_Run",      "G_StndFire",
                         "G_Throw",          "CrouchHit",      "CrouchDeath"};
  Animator* a = eng().create_object("Enemy")->add_component<Animator>();
  a->controller = AnimatorGraph::find("Enemy");
  ASSERT_NE(a->controller, nullptr);
  // Counting down leaves 0 for last, so IdleWalk has to be reached from Alert and is not just
  // where the animator happened to be. It also means that the death states have to let go when the
  // number changes.
  for (int i = 22; i >= 0; --i) {
    a->set_integer("AnimCount", i);
    // A running fade blocks other transitions, so a number set too early would not be acted on in
    // time.
    frames(10);  // past the cross-fade
    EXPECT_EQ(a->state_name(), names[i]) << i;
  }
}

TEST(AnimatorGraphLoad, EveryShippedGraphLoads) {
  EXPECT_NO_THROW(AnimatorGraph::load_all());
}

}  // namespace
}  // namespace kx
