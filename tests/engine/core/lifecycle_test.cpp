/*
 * Checks when components are created, enabled, started, updated, disabled and destroyed, and what
 * hangs on that: delayed calls, routines, messages, copies, lookups and hierarchy numbers. Probe
 * components write their hooks into one shared journal, and the tests compare it, or the probe's
 * counters, after advancing frames or seconds. On an active object creation and enabling happen at
 * once, while starting waits for the next frame and destruction for a frame's end. Where a test
 * runs a frame is therefore part of what it checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/core/probe.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class Lifecycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The journal is shared by all probes and outlives a test, so it is emptied once the engine is
    // up; the tests compare it whole or by its last entries.
    journal().clear();
  }
  static std::string data(const char* f) {
    return std::string(KX_SOURCE_DIR) + "/tests/engine/core/data/" + f;
  }
};

TEST_F(Lifecycle, SceneLoadCreatesAndEnablesEverythingBeforeAnyStart) {
  eng().load_scene_file(data("two_probes.json"), "two");
  // Live: created and enabled, not started until the first frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
  // Both starts come before either update, so a component can count on the others loaded with it
  // having started by its first update.
  frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "a.start",
                                                 "b.start", "a.update", "b.update"}));
}

TEST_F(Lifecycle, ComponentAddedDuringPlayIsCreatedAtOnceAndStartsBeforeItsFirstFrame) {
  Object* o = Object::create("o");
  frames(1);
  auto* p = o->add_component<Probe>();
  p->label = "late";  // label set after create: the create hook logged the default
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.create", "p.enable"}));
  frames(1);
  EXPECT_EQ(journal().back(), "late.update");
  // The frame adds exactly the start and then the update, so they are the last two entries. Both
  // carry the new label, as the hooks read it when they run.
  EXPECT_EQ(journal()[journal().size() - 2], "late.start");
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstSwitchedOn) {
  Object* o = Object::create("o");
  o->set_active(false);
  o->add_component<Probe>();
  // Frames pass without a single hook: on an inactive object even creation is put off until it is
  // first switched on.
  frames(2);
  EXPECT_TRUE(journal().empty());
  o->set_active(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.create", "p.enable"}));
  // Switched off again before a frame has run, so the start is still due. It must come once after
  // the second switch-on, and creation must not be repeated.
  o->set_active(false);
  EXPECT_EQ(journal().back(), "p.disable");
  o->set_active(true);
  frames(1);
  // Created once, started once.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "p.create"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "p.start"), 1);
}

// Which components start at each frame when they are switched off and on before it;
// a component that has already started must not disturb the starts still due.
TEST_F(Lifecycle, SwitchingOffBeforeTheFirstFrameLeavesOnlyTheStartsStillDue) {
  auto make = [](const char* label) {
    auto* p = Object::create(label)->add_component<Probe>();
    p->label = label;
    return p;
  };
  // Takes the start entries and empties the journal, so each call reports just what has happened
  // since the one before.
  auto starts = [] {
    std::vector<std::string> out;
    for (const std::string& j : journal())
      if (j.ends_with(".start")) out.push_back(j);
    journal().clear();
    return out;
  };
  Probe* a = make("a");
  Probe* b = make("b");
  Probe* c = make("c");
  // b is off when the frame comes and misses its start; c went off and on again and must be
  // started once, not twice and not left out.
  b->set_enabled(false);
  c->set_enabled(false);
  c->set_enabled(true);
  frames(1);
  EXPECT_EQ(starts(), (std::vector<std::string>{"a.start", "c.start"}));

  Probe* d = make("d");
  // a has started already, so being switched off and on earns it no second start. With c's object
  // and e switched off as well, d is the only one due.
  a->set_enabled(false);
  a->set_enabled(true);
  c->object().set_active(false);
  Probe* e = make("e");
  e->set_enabled(false);
  frames(1);
  EXPECT_EQ(starts(), (std::vector<std::string>{"d.start"}));

  // The start that b missed in the first frame is still owed and comes now, while e ends up off
  // once more and goes on waiting.
  b->set_enabled(true);
  e->set_enabled(true);
  e->set_enabled(false);
  frames(1);
  EXPECT_EQ(starts(), (std::vector<std::string>{"b.start"}));
  EXPECT_EQ(d->label, "d");
}

TEST_F(Lifecycle, DestructionAtFrameEndRunsDisableThenDestroyAndHandlesReadNone) {
  Object* o = Object::create("o");
  auto* p = o->add_component<Probe>();
  Handle<Probe> hp(p);
  Handle<Object> ho(o);
  frames(1);
  // This only marks the object. The handles stay good until the frame ends, and then the component
  // is disabled before it is destroyed.
  o->destroy();
  EXPECT_TRUE(hp);  // still there until the frame ends
  frames(1);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(ho);
  EXPECT_EQ(journal()[journal().size() - 2], "p.disable");
  EXPECT_EQ(journal().back(), "p.destroy");
}

TEST_F(Lifecycle, DelayedDestruction) {
  Object* o = Object::create("o");
  Handle<Object> h(o);
  o->destroy(1.0f);
  // The delay is 1 s: at 0.9 s the object must still be there, at 1.1 s it must be gone.
  seconds(0.9);
  EXPECT_TRUE(h);
  seconds(0.2);
  EXPECT_FALSE(h);
}

TEST_F(Lifecycle, DelayedCallsOnceRepeatingCancelAndPending) {
  auto* p = Object::create("o")->add_component<Probe>();
  p->invoke("Ping", 0.5f);
  EXPECT_TRUE(p->is_invoking("Ping"));
  seconds(0.4);
  EXPECT_EQ(p->calls, 0);
  seconds(0.2);
  EXPECT_EQ(p->calls, 1);
  EXPECT_FALSE(p->is_invoking("Ping"));

  p->calls = 0;
  p->invoke_repeating("Ping", 0, 0.25f);
  // The extra 0.01 s puts the end just past the call due at 1.0, so that rounding in the summed
  // frame times cannot lose it.
  seconds(1.01);
  EXPECT_EQ(p->calls, 5);  // at 0, 0.25, 0.5, 0.75, 1.0
  p->cancel_invoke("Ping");
  seconds(1);
  EXPECT_EQ(p->calls, 5);

  p->invoke("Ping", 1);
  p->invoke("Ping", 2);
  // Without a name every pending call of the component is dropped, here both of them. The 3 s that
  // follow reach past both due times.
  p->cancel_invoke();
  EXPECT_FALSE(p->is_invoking());
  seconds(3);
  EXPECT_EQ(p->calls, 5);
}

// A call that is due again at once could run without end inside one frame, or be repeated to make
// up for a long one. All four ways of asking for that must come down to one call a frame.
TEST_F(Lifecycle, ACallWithNoPeriodRunsOncePerFrame) {
  struct Case {
    const char* name;
    std::function<void(Probe&)> start;
  };
  const std::vector<Case> cases = {
      {"calls itself again with no delay", [](Probe& p) { p.invoke("Rearm", 0); }},
      {"calls itself again with a negative delay",
       [](Probe& p) {
         p.again = -1;
         p.invoke("Rearm", 0);
       }},
      {"repeats at a rate of 0", [](Probe& p) { p.invoke_repeating("Ping", 0, 0); }},
      {"repeats at a negative rate", [](Probe& p) { p.invoke_repeating("Ping", 0, -0.5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* p = Object::create("o")->add_component<Probe>();
    c.start(*p);
    frames(1);
    EXPECT_EQ(p->calls, 1);
    // Half a second is 30 ordinary frames, yet the four frames add four calls to the first: 1 + 4
    // = 5.
    eng().headless_frame_time = 0.5f;  // a long frame does not make it catch up
    frames(4);
    EXPECT_EQ(p->calls, 5);
    // The engine is shared by all the rows, so the frame time goes back to normal before the next
    // one.
    eng().headless_frame_time = 1.0f / 60;
    p->object().destroy();
    frames(1);
  }
}

TEST_F(Lifecycle, NothingOnGameTimeMovesAtTimeScaleZero) {
  auto* p = Object::create("o")->add_component<Probe>();
  p->invoke("Ping", 0.1f);
  p->start_routine("Count");  // missing argument: rejected, logged
  p->start_routine(p->Count(3), "Count");
  EXPECT_EQ(p->calls, 1);  // the routine runs to its first wait at once
  set_time_scale(0);
  // Five real seconds are longer than both waits, so anything not held by game time would show up
  // here.
  seconds(5);
  EXPECT_EQ(p->calls, 1);
  EXPECT_EQ(game_time(), 0.0);
  set_time_scale(1);
  // The delayed call was due after 0.1 s of game time and the routine's next step after 1 s. So
  // 0.2 s brings the first, and the further second, 1.2 s in all, brings the other.
  seconds(0.2);
  EXPECT_EQ(p->calls, 2);  // the delayed call, not yet the routine
  seconds(1);
  EXPECT_EQ(p->calls, 3);
}

TEST_F(Lifecycle, RoutinesStopWhenTheObjectIsSwitchedOffOrDestroyed) {
  Object* o = Object::create("o");
  auto* p = o->add_component<Probe>();
  p->start_routine(p->Count(10), "Count");
  // The routine takes its first step at once and its second after 1 s, which makes two by 1.05 s.
  seconds(1.05);
  EXPECT_EQ(p->calls, 2);
  p->set_enabled(false);  // a disabled component keeps its routines
  seconds(1);
  EXPECT_EQ(p->calls, 3);
  o->set_active(false);
  seconds(3);
  EXPECT_EQ(p->calls, 3);
  // Switching the object on again does not bring the stopped routine back, so a new one is
  // started.
  o->set_active(true);
  p->start_routine(p->Count(10), "Count");
  p->invoke("Ping", 0.5f);
  int before = p->calls;
  // A routine and a delayed call are both pending now. The component goes at the end of the frame,
  // so p must not be read after that.
  o->destroy();
  seconds(2);  // must not touch the destroyed component
  (void)before;
}

TEST_F(Lifecycle, RoutineStoppedByNameAndHandle) {
  auto* p = Object::create("o")->add_component<Probe>();
  // Both routines take their first step as they start, which makes 2. With A stopped through its
  // handle, the next second adds one step from B alone.
  auto h = p->start_routine(p->Count(10), "A");
  p->start_routine(p->Count(10), "B");
  EXPECT_EQ(p->calls, 2);
  p->stop_routine(h);
  seconds(1.05);
  EXPECT_EQ(p->calls, 3);
  // The name is the one given to start_routine, not that of the function, so it can tell apart two
  // routines made from the same function.
  p->stop_routine("B");
  seconds(2);
  EXPECT_EQ(p->calls, 3);
}

TEST_F(Lifecycle, MessagesReachEveryComponentAndGoUpwards) {
  Object* parent = Object::create("parent");
  Object* child = Object::create("child", &parent->transform());
  auto* pp = parent->add_component<Probe>();
  auto* pc = child->add_component<Probe>();
  child->send_message("Add", Value::of(3));
  EXPECT_EQ(pc->value, 3);
  EXPECT_EQ(pp->value, 0);
  // The upward message begins at the child itself and then goes on to its parent: 3 + 2 = 5 on the
  // child and 2 on the parent.
  child->send_message_upwards("Add", Value::of(2));
  EXPECT_EQ(pc->value, 5);
  EXPECT_EQ(pp->value, 2);
  // Keeps the expected complaint out of the output. Messages are still counted at this level, so
  // the count can be compared before and after.
  eng().log().set_level(LogLevel::Off);
  size_t before = eng().log().count("has no receiver");
  child->send_message("Nothing", true);
  EXPECT_EQ(eng().log().count("has no receiver"), before + 1);
}

TEST_F(Lifecycle, CopiesRemapInnerReferencesAndKeepOuterOnes) {
  Object* outside = Object::create("outside");
  Object* root = Object::create("root");
  Object* inner = Object::create("inner", &root->transform());
  auto* p = root->add_component<Probe>();
  auto* q = inner->add_component<Probe>();
  p->other = inner;
  p->peer = q;
  // One reference into the copied tree and one out of it, in the same list: the first must lead to
  // the copy's own child, the second to the very same outside object.
  p->list = {Handle<Object>(inner), Handle<Object>(outside)};
  q->other = outside;
  q->value = 7;
  Object* copy = eng().instantiate(*root);
  auto* cp = copy->get_component<Probe>();
  auto* cq = copy->transform().child(0).object().get_component<Probe>();
  EXPECT_EQ(cp->other.get(), &cq->object());
  EXPECT_EQ(cp->peer.get(), cq);
  EXPECT_EQ(cp->list[0].get(), &cq->object());
  EXPECT_EQ(cp->list[1].get(), outside);
  EXPECT_EQ(cq->other.get(), outside);
  EXPECT_EQ(cq->value, 7);
}

TEST_F(Lifecycle, CopiesTakeOverEachObjectsOwnMembers) {
  Object* root = Object::create("root");
  Object* inner = Object::create("inner", &root->transform());
  inner->set_tag("Player");
  inner->set_layer(9);
  // The copy's root is active and its child is not, so the child's own switch has to be copied and
  // not taken from the parent.
  inner->set_active(false);
  inner->transform().set_local_position({1, 2, 3});
  inner->transform().set_local_euler_angles({0, 30, 0});
  inner->transform().set_local_scale({2, 2, 2});
  Object* copy = eng().instantiate(*root, Vec3{10, 0, 0}, Quat::identity());
  Object& c = copy->transform().child(0).object();
  EXPECT_EQ(c.name(), "inner");
  EXPECT_EQ(c.tag(), "Player");
  EXPECT_EQ(c.layer(), 9);
  EXPECT_FALSE(c.active_self());
  EXPECT_FALSE(c.active_in_hierarchy());
  EXPECT_EQ(c.transform().local_position(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(c.transform().local_euler_angles().y, 30, 1e-3);
  EXPECT_EQ(c.transform().local_scale(), (Vec3{2, 2, 2}));
  // The root was placed at (10, 0, 0) unrotated, so the child's local (1, 2, 3) lands at (11, 2,
  // 3). The child's scale of 2 does not act on its own position.
  EXPECT_EQ(c.transform().position(), (Vec3{11, 2, 3}));
}

TEST_F(Lifecycle, FindingByNamePathTagAndType) {
  eng().load_scene_file(data("two_probes.json"), "two");
  EXPECT_NE(eng().find("B"), nullptr);
  EXPECT_NE(eng().find("A/B"), nullptr);
  EXPECT_EQ(eng().find("A/C"), nullptr);
  EXPECT_EQ(eng().find_with_tag("Player")->name(), "A");
  EXPECT_EQ(eng().find_components<Probe>().size(), 2u);
  auto* a = eng().find("A")->get_component<Probe>();
  // The reference between the two components comes from the scene file, and it must lead to the
  // component of B that was loaded along with A.
  EXPECT_EQ(a->peer->label, "b");
}

// A component that is also something else, that other base lying after Component's part.
struct Tracked {
  virtual ~Tracked() = default;
  int marks = 0;
};
// With Component as the first base, the Tracked part starts further into the object and has an
// address of its own. A lookup that handed back the component's address as a Tracked pointer would
// read the wrong bytes.
struct TrackedProbe : Component, Tracked {
  float pad[3] = {};
};
// Sits on every object ahead of any TrackedProbe, so a lookup for Tracked has to pass over a
// component that is not one.
struct PlainProbe : Component {};

TEST_F(Lifecycle, LookupsByTypeFindTheRightPartOfEveryComponent) {
  // Several objects of the same kinds, asked again and again: the answers must not come
  // from a remembered answer for another kind or point at the wrong part of the object.
  std::vector<Object*> objs;
  for (int i = 0; i < 4; ++i) {
    Object* o = Object::create("o" + std::to_string(i));
    o->add_component<PlainProbe>();
    // Objects 0 and 2 get both kinds and 1 and 3 only the plain one, so the right answer changes
    // from one object to the next.
    if (i % 2 == 0) o->add_component<TrackedProbe>();
    objs.push_back(o);
  }
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < objs.size(); ++i) {
      Object* o = objs[i];
      auto* tp = o->get_component<TrackedProbe>();
      Tracked* t = o->get_component<Tracked>();
      if (i % 2 != 0) {
        EXPECT_EQ(tp, nullptr);
        EXPECT_EQ(t, nullptr);
        continue;
      }
      ASSERT_NE(tp, nullptr);
      EXPECT_EQ(t, static_cast<Tracked*>(tp));
      EXPECT_NE(static_cast<void*>(t), static_cast<void*>(tp));
      // Written through one pointer and read through the other: they agree, round after round,
      // only if both lead to the same component.
      t->marks++;
      EXPECT_EQ(tp->marks, round + 1);
      EXPECT_EQ(o->get_components<Component>().size(), 2u);
      EXPECT_NE(o->get_component<PlainProbe>(), nullptr);
    }
  EXPECT_EQ(eng().find_components<Tracked>().size(), 2u);
}

// Each change to two hierarchies, a (a1 below it, a2 below a1) and b (b1 below it): whose
// number moves. Switches and poses move none; a move out of a hierarchy moves both, and a
// new root gets a number of its own.
TEST_F(Lifecycle, AHierarchysNumberMovesWithItsShapeAndTagsOnly) {
  // The two flags say whether the number of a and of b must change. A number that changes without
  // need fails a row just as one that stays put when it should move.
  struct Case {
    const char* change;
    std::function<void(Object& a1, Object& a2, Object& b1)> run;
    bool a_moves, b_moves;
  };
  const std::vector<Case> cases = {
      {"component added below a", [](Object&, Object& a2, Object&) { a2.add_component<Probe>(); }, true,
       false},
      {"component destroyed below a",
       [this](Object& a1, Object&, Object&) {
         // Destruction takes effect at the end of a frame, so that frame belongs to the change
         // being measured.
         a1.get_component<Probe>()->destroy();
         frames(1);
       },
       true, false},
      {"object destroyed below a",
       [this](Object&, Object& a2, Object&) {
         a2.destroy();
         frames(1);
       },
       true, false},
      {"object made below b", [](Object&, Object&, Object& b1) { Object::create("new", &b1.transform()); },
       false, true},
      {"tag changed below a", [](Object& a1, Object&, Object&) { a1.set_tag("Hitbox"); }, true, false},
      {"tag set to the one it has", [](Object& a1, Object&, Object&) { a1.set_tag("Untagged"); }, false,
       false},
      {"switched off", [](Object& a1, Object&, Object&) { a1.set_active(false); }, false, false},
      {"moved and turned",
       [](Object& a1, Object&, Object&) {
         a1.transform().set_local_position({1, 2, 3});
         a1.transform().set_local_rotation(Quat::euler(0, 90, 0));
       },
       false, false},
      {"moved from a to b",
       [](Object&, Object& a2, Object& b1) { a2.transform().set_parent(&b1.transform()); }, true, true},
      {"made a root", [](Object& a1, Object&, Object&) { a1.transform().set_parent(nullptr); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Object* a = Object::create("a");
    Object* a1 = Object::create("a1", &a->transform());
    Object* a2 = Object::create("a2", &a1->transform());
    Object* b = Object::create("b");
    Object* b1 = Object::create("b1", &b->transform());
    a1->add_component<Probe>();
    // Lets the new probe get its start over with before the numbers are taken, so that only the
    // change itself lies between the two readings.
    frames(1);
    const uint64_t before_a = a->hierarchy_epoch(), before_b = b->hierarchy_epoch();
    EXPECT_EQ(a2->hierarchy_epoch(), before_a);
    EXPECT_EQ(b1->hierarchy_epoch(), before_b);
    EXPECT_NE(before_a, before_b);
    // One of the changes destroys a2, so afterwards it is looked at only if the handle still finds
    // it.
    Handle<Object> a2_handle(a2);
    c.run(*a1, *a2, *b1);
    EXPECT_EQ(a->hierarchy_epoch() != before_a, c.a_moves);
    EXPECT_EQ(b->hierarchy_epoch() != before_b, c.b_moves);
    // Every object answers its root's number, and no two hierarchies share one.
    if (a2_handle) {
      EXPECT_EQ(a2->hierarchy_epoch(), a2->transform().root().object().hierarchy_epoch());
    }
    EXPECT_NE(a1->hierarchy_epoch(), b->hierarchy_epoch());
    if (a1->transform().parent() == nullptr) {
      EXPECT_NE(a1->hierarchy_epoch(), a->hierarchy_epoch());
    }
    a->destroy();
    b->destroy();
    // Once made a root, a1 is no longer destroyed along with a. It can still be asked for its
    // parent here, because the destruction called for above waits for the frame's end.
    if (a1->transform().parent() == nullptr) a1->destroy();
    frames(1);
  }
}

}  // namespace
}  // namespace kx::testing
