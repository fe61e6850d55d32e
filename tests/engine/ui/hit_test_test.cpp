/*
 * Checks which element a screen point belongs to and how touches become clicks, drags and
 * per-frame calls. Most tests share a canvas with two overlapping buttons, change something about
 * them and ask again. The table tests rebuild the engine and the fixture for each case, so a
 * change does not leak into the next one. Clicks and drags are driven by feeding touches and
 * running frames, and their effects are read from listeners or small recording components.
 * Failures thrown by listeners or drag targets must end up in the log while later frames keep
 * working.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

namespace kx {
namespace {

// A covers 100 to 300 and B 200 to 400 on both axes. That leaves (150, 150) to A alone, (350, 350)
// to B alone and (250, 250) to both.
class HitTest : public testing::UiTest {
 protected:
  // Two buttons overlapping on (200..300, 200..300); B is the later sibling.
  void SetUp() override {
    UiTest::SetUp();
    canvas = make_canvas();
    a = place(canvas->object(), "A", {100, 100}, {200, 200});
    a->add_component<Image>();
    a_button = a->add_component<Button>();
    b = place(canvas->object(), "B", {200, 200}, {200, 200});
    b->add_component<Image>();
    b_button = b->add_component<Button>();
  }
  Canvas* canvas = nullptr;
  Object *a = nullptr, *b = nullptr;
  Button *a_button = nullptr, *b_button = nullptr;
  // Set by the one test that needs it, after each rebuild of the fixture.
  Object* picture = nullptr;
  const Vec2 overlap{250, 250};
};

TEST_F(HitTest, TheLaterSiblingIsOnTop) {
  EXPECT_EQ(ui_hit_test(overlap), b);
  EXPECT_EQ(ui_hit_test({150, 150}), a);
  EXPECT_EQ(ui_hit_test({350, 350}), b);
  EXPECT_EQ(ui_hit_test({50, 50}), nullptr);
}

TEST_F(HitTest, ElementsThatDoNotTakeTouchesLetThemThrough) {
  // Each change is made to B, the upper button. It passes if the touch then falls through to A
  // rather than being swallowed.
  struct Case {
    const char* name;
    std::function<void(Object&, Button&)> change;
  };
  const Case cases[] = {
      {"not interactable", [](Object&, Button& btn) { btn.interactable = false; }},
      {"button disabled", [](Object&, Button& btn) { btn.set_enabled(false); }},
      {"object inactive", [](Object& o, Button&) { o.set_active(false); }},
      {"image not a raycast target",
       [](Object& o, Button&) { o.get_component<Image>()->raycast_target = false; }},
      {"image disabled", [](Object& o, Button&) { o.get_component<Image>()->set_enabled(false); }},
      {"button destroyed, image left",
       [](Object&, Button& btn) {
         // What remains is a plain image, which does not take touches by itself. The flush is
         // needed because destroy alone leaves the removal for later.
         btn.destroy();
         engine().flush_destruction();
       }},
  };
  for (const Case& c : cases) {
    // The framework calls SetUp once per test, so a fresh scene for each case has to be made by
    // hand. This replaces a, b and the button pointers, which belonged to the old engine.
    engine_.reset();
    SetUp();
    c.change(*b, *b_button);
    EXPECT_EQ(ui_hit_test(overlap), a) << c.name;
  }
}

// Hit tests are made again and again while little changes; whatever changes between two of
// them shows in the second.
TEST_F(HitTest, EveryChangeBetweenTwoTestsShowsInTheSecond) {
  struct Case {
    const char* name;
    std::function<Object*()> change;  // returns what the second test finds
  };
  // The lambdas capture this and not the objects, because the members are assigned anew before
  // each case and have to be read when the change runs.
  const Case cases[] = {
      {"a button made on top",
       [this] {
         Object* c = place(canvas->object(), "C", {240, 240}, {20, 20});
         c->add_component<Button>();
         return c;
       }},
      {"a button added to a plain picture on top",
       [this] {
         // The picture is above B from the start but lets touches through; gaining a button makes
         // it the target.
         picture->add_component<Button>();
         return picture;
       }},
      {"the top one moved away",
       [this] {
         b->get_component<RectTransform>()->anchored_position = {600, 400};
         return a;
       }},
      {"the top one scaled to half its size",
       [this] {
         // 0.2 cuts B from 200 to 40 each way, too little to still cover (250, 250).
         b->transform().set_local_scale({0.2f, 0.2f, 1});
         return a;
       }},
      {"a switched-off canvas added to the top one",
       [this] {
         // The canvas is on B itself, below the live one. A switched-off canvas hides its element
         // even though the canvas further up is on.
         b->add_component<Canvas>()->set_enabled(false);
         return a;
       }},
      {"the top one moved below a switched-off object",
       [this] {
         Object* holder = place(canvas->object(), "Holder", {0, 0}, {1280, 720});
         holder->set_active(false);
         b->transform().set_parent(&holder->transform(), false);
         return a;
       }},
      {"the top one moved below the other",
       [this] {
         b->transform().set_parent(&a->transform(), false);
         // B's old position of 200 would now count from A's corner at 100 and put it at 300, off
         // the point. Zero lays it over A.
         b->get_component<RectTransform>()->anchored_position = {0, 0};
         return b;  // a child is above its parent
       }},
      {"a button of another hierarchy moved on top",
       [this] {
         Object* other = eng().create_object("Other");
         Object* c = place(*other, "C", {240, 240}, {20, 20});
         c->add_component<Button>();
         // C is under no canvas yet, so it cannot be hit. Asking here also makes sure the move
         // below comes after a test that has already seen this arrangement.
         EXPECT_NE(ui_hit_test(overlap), c);
         c->transform().set_parent(&canvas->object().transform(), false);
         return c;
       }},
      {"the top one taken out to be a root",
       [this] {
         // Without a canvas above it B is no longer part of the UI, even though the object lives
         // on.
         b->transform().set_parent(nullptr);
         return a;
       }},
      {"the top one destroyed",
       [this] {
         b->destroy();
         eng().flush_destruction();
         return a;
       }},
      {"the top one made not interactable",
       [this] {
         b_button->interactable = false;
         return a;
       }},
      {"the top one's picture made no raycast target",
       [this] {
         b->get_component<Image>()->raycast_target = false;
         return a;
       }},
      {"a switched-off picture added to a plain element on top",
       [this] {
         Object* c = place(canvas->object(), "C", {240, 240}, {20, 20});
         c->add_component<Button>();
         EXPECT_EQ(ui_hit_test(overlap), c);
         // A button without an image takes touches, as the check above shows. Once there is an
         // image it decides, so a switched-off one makes C let the touch through to B.
         c->add_component<Image>()->set_enabled(false);
         return b;
       }},
      {"a button made below the plain picture",
       [this] {
         // The child sits at the picture's corner, (245, 245), and is 10 wide, so it covers the
         // point although its parent takes no touches.
         Object* c = place(*picture, "C", {0, 0}, {10, 10});
         c->add_component<Button>();
         return c;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    SetUp();
    // Placed last, so it lies above B, and it covers 245 to 255 around the tested point.
    picture = place(canvas->object(), "Picture", {245, 245}, {10, 10});
    picture->add_component<Image>();
    ASSERT_EQ(ui_hit_test(overlap), b);
    // Asked twice on purpose: a repeated test with nothing changed must give the same answer
    // before the change is made.
    ASSERT_EQ(ui_hit_test(overlap), b);
    Object* expected = c.change();
    EXPECT_EQ(ui_hit_test(overlap), expected);
  }
}

// A panel scaled down to nothing (an offer waiting to pop up) shrinks to a point at its
// pivot; a finger on that very point must not reach its buttons.
TEST_F(HitTest, AnElementScaledDownToNothingTakesNoTouch) {
  Object* c = place(canvas->object(), "C", {500, 500}, {100, 100});
  c->add_component<Image>();
  c->add_component<Button>();
  EXPECT_EQ(ui_hit_test({550, 550}), c);
  c->transform().set_local_scale({0, 0, 1});
  EXPECT_EQ(ui_hit_test({550, 550}), nullptr);
  // Zero on a single axis is enough to leave no area, so it must take no touch either.
  c->transform().set_local_scale({1, 0, 1});
  EXPECT_EQ(ui_hit_test({550, 550}), nullptr);
}

TEST_F(HitTest, AChildIsAboveItsParent) {
  Object* child = place(*a, "Child", {10, 10}, {50, 50});
  child->add_component<Button>();
  // The child covers 110 to 160 on both axes, so (130, 130) is on it, while (180, 180) is past it
  // and still on A alone.
  EXPECT_EQ(ui_hit_test({130, 130}), child);
  EXPECT_EQ(ui_hit_test({180, 180}), a);
}

TEST_F(HitTest, AnInactiveParentHidesItsChildren) {
  Object* child = place(*b, "Child", {10, 10}, {50, 50});
  child->add_component<Button>();
  b->set_active(false);
  // (215, 215) is inside the child, B and A. With B off, the child must go with it and leave A.
  EXPECT_EQ(ui_hit_test({215, 215}), a);
}

TEST_F(HitTest, ACanvasWithAHigherSortingOrderIsOnTop) {
  // Both canvases have order 0 here, and C fills the whole screen, so the order of the canvases
  // alone decides who gets the point.
  Canvas* over = make_canvas("Over", 0);
  Object* c = place(over->object(), "C", {0, 0}, {1280, 720});
  c->add_component<Button>();
  EXPECT_EQ(ui_hit_test(overlap), c) << "equal orders: the later canvas is on top";
  canvas->sorting_order = 1;
  EXPECT_EQ(ui_hit_test(overlap), b);
  over->sorting_order = 2;
  EXPECT_EQ(ui_hit_test(overlap), c);
  over->set_enabled(false);
  EXPECT_EQ(ui_hit_test(overlap), b) << "a disabled canvas takes nothing";
}

TEST_F(HitTest, EqualOrdersStackInSceneOrderWhateverOrderTheyWereSwitchedOnIn) {
  Canvas* over = make_canvas("Over", 0);
  Object* c = place(over->object(), "C", {0, 0}, {1280, 720});
  c->add_component<Button>();
  over->set_enabled(false);
  canvas->set_enabled(false);
  over->set_enabled(true);
  canvas->set_enabled(true);  // switched on last, still first in the scene
  EXPECT_EQ(ui_hit_test(overlap), c);
  // Switching the whole object off and on must not move its canvas to the top either.
  canvas->object().set_active(false);
  canvas->object().set_active(true);
  EXPECT_EQ(ui_hit_test(overlap), c);
}

TEST_F(HitTest, ATapClicksTheTopmostButtonOnly) {
  int a_clicks = 0, b_clicks = 0;
  a_button->listeners.push_back([&] { ++a_clicks; });
  b_button->listeners.push_back([&] { ++b_clicks; });
  tap(overlap);
  EXPECT_EQ(b_clicks, 1);
  EXPECT_EQ(a_clicks, 0);
  tap(Vec2{150, 150});  // A's centre is on B's edge, so B would take it
  EXPECT_EQ(a_clicks, 1);
}

TEST_F(HitTest, APressIsADownAndUpOverTheSameElement) {
  int clicks = 0;
  a_button->listeners.push_back([&] { ++clicks; });
  // The swipe goes down at the first point, passes through the listed ones and goes up at the
  // last. Here both ends are on A.
  swipe(0, {150, 150}, {{160, 160}});
  EXPECT_EQ(clicks, 1) << "moving within the button still presses it";
  swipe(0, {150, 150}, {{700, 700}});
  EXPECT_EQ(clicks, 1) << "released off the button";
  swipe(0, {700, 700}, {{150, 150}});
  EXPECT_EQ(clicks, 1) << "went down elsewhere";
  swipe(0, {150, 150}, {{350, 350}});
  EXPECT_EQ(clicks, 1) << "released over another button";
  // What counts is the element under the finger at the release, not whether it stayed there all
  // the way.
  swipe(0, {150, 150}, {{700, 700}, {150, 150}});
  EXPECT_EQ(clicks, 2) << "left and came back before release";
}

TEST_F(HitTest, TheClickComesOnTheFrameTheFingerGoesUp) {
  int clicks = 0;
  a_button->listeners.push_back([&] { ++clicks; });
  input().feed_touch_down(0, {150, 150});
  frames(3);
  EXPECT_EQ(clicks, 0);
  input().feed_touch_up(0);
  frames();
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, AButtonMadeNotInteractableWhileHeldDoesNotClick) {
  int clicks = 0;
  a_button->listeners.push_back([&] { ++clicks; });
  input().feed_touch_down(0, {150, 150});
  frames();
  // No frame runs between this and the release, so the button's state has to be checked when the
  // click is due and not just when the press began.
  a_button->interactable = false;
  input().feed_touch_up(0);
  frames();
  EXPECT_EQ(clicks, 0);
}

TEST_F(HitTest, TwoFingersPressTwoButtons) {
  int a_clicks = 0, b_clicks = 0;
  a_button->listeners.push_back([&] { ++a_clicks; });
  b_button->listeners.push_back([&] { ++b_clicks; });
  input().feed_touch_down(0, {150, 150});
  input().feed_touch_down(1, {350, 350});
  frames();
  // The second finger goes up first. It must click its own button and leave the first finger's
  // press intact.
  input().feed_touch_up(1);
  frames();
  EXPECT_EQ(b_clicks, 1);
  EXPECT_EQ(a_clicks, 0);
  input().feed_touch_up(0);
  frames();
  EXPECT_EQ(a_clicks, 1);
}

TEST_F(HitTest, AFailingListenerIsLoggedAndTheFrameGoesOn) {
  a_button->listeners.push_back([] { throw std::runtime_error("listener broke"); });
  int b_clicks = 0;
  b_button->listeners.push_back([&] { ++b_clicks; });
  tap(Vec2{150, 150});  // A's centre is on B's edge, so B would take it
  EXPECT_EQ(eng().log().count("listener broke"), 1u);
  // The tap after the failure shows that input is still handled and that other buttons still work.
  tap(overlap);
  EXPECT_EQ(b_clicks, 1);
}

// Records the drags it is sent.
class DragRecorder : public Component, public PointerTarget {
 public:
  std::vector<PointerEvent> drags;
  bool fail = false;
  void pointer_drag(const PointerEvent& e) override {
    // Recorded before the throw, so a failing drag is kept as well.
    drags.push_back(e);
    if (fail) throw std::runtime_error("drag broke");
  }
};

// A drag tells the held element where it is on screen now, whether the finger is still over
// it, over a child of it, or off it, and however the element moved since the last frame.
TEST_F(HitTest, ADragCarriesTheHeldElementsRectangleOfThatFrame) {
  // The recorder is on A, which holds the finger from the press on, so drags keep coming to it
  // wherever the finger goes.
  auto* recorder = a->add_component<DragRecorder>();
  Object* child = place(*a, "Child", {120, 20}, {40, 40});
  child->add_component<Button>();
  auto* rt = a->get_component<RectTransform>();
  struct Step {
    const char* name;
    Vec2 finger;
    std::function<void()> change;
  };
  // The steps build on one another: a move or scale stays in force for the steps after it.
  const Step steps[] = {
      {"over it", {155, 150}, [] {}},
      {"over it, moved",
       {170, 170},
       [&] {
         rt->anchored_position = {120, 110};
       }},
      {"over it, scaled",
       {180, 160},
       [&] {
         a->transform().set_local_scale({1.25f, 0.75f, 1});
       }},
      {"over its child", {290, 140}, [] {}},
      {"still over its child", {295, 145}, [] {}},
      {"off it",
       {700, 600},
       [&] {
         rt->anchored_position = {90, 100};
       }},
      {"back over it", {160, 160}, [] {}},
  };
  input().feed_touch_down(0, {150, 150});
  frames();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The element changes before the frame runs, so a rectangle remembered from the previous frame
    // would not match.
    s.change();
    input().feed_touch_move(0, s.finger);
    frames();
    ASSERT_FALSE(recorder->drags.empty());
    const PointerEvent& e = recorder->drags.back();
    Rect now = *ui_screen_rect(*a);
    EXPECT_EQ(e.position, s.finger);
    EXPECT_EQ(e.rect.min, now.min);
    EXPECT_EQ(e.rect.size, now.size);
    // The scales differ by axis, 1.25 on x and 0.75 on y, which shows that the event carries the
    // one for x.
    EXPECT_EQ(e.scale, a->transform().local_scale().x);
  }
  // One drag per step, and none for the press itself.
  EXPECT_EQ(recorder->drags.size(), std::size(steps));
  input().feed_touch_up(0);
  frames();
}

TEST_F(HitTest, AFailingDragIsLoggedWithTheElementsPath) {
  auto* recorder = a->add_component<DragRecorder>();
  recorder->fail = true;
  input().feed_touch_down(0, {150, 150});
  frames();
  input().feed_touch_move(0, {160, 160});
  frames();
  input().feed_touch_move(0, {700, 600});
  frames();
  // One failure comes with the finger on the element and one with it off, so the first throw must
  // not end the hold.
  EXPECT_EQ(eng().log().count("Canvas/A: pointer drag failed: drag broke"), 2u);
  input().feed_touch_up(0);
  frames();
}

// Counts its per-frame calls.
class FrameCounter : public Component, public PointerTarget {
 public:
  int frames = 0;
  // Asks for the per-frame call while enabled and withdraws the request when disabled, so the two
  // stay paired.
  void on_enable() override { system<UiSystem>()->track_frame_target(this, true); }
  void on_disable() override { system<UiSystem>()->track_frame_target(this, false); }
  void pointer_frame() override { ++frames; }
};

// A target that asked for the per-frame call gets it in each frame it is on an element of a
// live canvas, however its hierarchy changed since the frame before.
TEST_F(HitTest, PerFrameCallsReachTargetsOnLiveCanvasesOnly) {
  struct Case {
    const char* name;
    std::function<void(Object& element, Object& other)> change;
    bool called;
  };
  const Case cases[] = {
      {"nothing changed", [](Object&, Object&) {}, true},
      {"its canvas switched off", [this](Object&, Object&) { canvas->set_enabled(false); }, false},
      {"a switched-off canvas added above it",
       [](Object& e, Object&) {
         // The parent is Holder, so the switched-off canvas comes between the element and the live
         // canvas and cuts it off.
         e.transform().parent()->object().add_component<Canvas>()->set_enabled(false);
       },
       false},
      {"a canvas added on it", [](Object& e, Object&) { e.add_component<Canvas>(); }, true},
      {"moved out of the canvas",
       [](Object& e, Object& other) { e.transform().set_parent(&other.transform()); }, false},
      {"made a root", [](Object& e, Object&) { e.transform().set_parent(nullptr); }, false},
      {"its parent switched off",
       [](Object& e, Object&) { e.transform().parent()->object().set_active(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    SetUp();
    Object* holder = place(canvas->object(), "Holder", {0, 0}, {100, 100});
    Object* element = place(*holder, "Element", {0, 0}, {10, 10});
    auto* counter = element->add_component<FrameCounter>();
    Object* other = eng().create_object("Other");
    frames(2);
    // Confirms one call per frame before the change, so the count of 2 is a known base.
    ASSERT_EQ(counter->frames, 2);
    c.change(*element, *other);
    frames(1);
    // One more frame adds a call if the element is still on a live canvas, giving 3; otherwise the
    // count stays at 2.
    EXPECT_EQ(counter->frames, c.called ? 3 : 2);
  }
}

}  // namespace
}  // namespace kx
