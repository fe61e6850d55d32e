/*
 * Checks that bindings stored on UI controls run operations on components when the control is
 * used, and that faulty bindings are reported. One group of tests loads a scene from a data file,
 * sends touches or sets values, and compares the calls recorded by a probe component. The other
 * loads broken scenes or builds bindings in code, then looks at the log and at what still ran.
 * Touch input takes effect when a frame runs, so fed touches are followed by frames before
 * anything is checked.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/engine/ui/probe.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kx {
namespace {

std::string data(const std::string& file) {
  return std::string(KX_SOURCE_DIR) + "/tests/engine/ui/data/" + file;
}

class ButtonSceneTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    eng().load_scene_file(data("buttons.json"), "Buttons");
    probe = eng().find_component<testing::UiProbe>();
    // The tests read the recorded calls through this pointer, so a scene without a probe ends the
    // test here.
    ASSERT_NE(probe, nullptr);
  }
  Object& at(const char* path) {
    Object* o = eng().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  testing::UiProbe* probe = nullptr;
  using Calls = std::vector<std::string>;
};

TEST_F(ButtonSceneTest, ATapRunsTheBoundOperationsInOrderWithTheirArguments) {
  // The canvas scales 640 x 360 up to the 1280 x 720 screen: the button's centre is (140, 80).
  EXPECT_EQ(*ui_screen_center(at("Canvas/Pause")), Vec2(140, 80));
  tap(at("Canvas/Pause"));
  // The binding's own argument 3 reaches the first operation, and the second runs after it without
  // one.
  EXPECT_EQ(probe->calls, (Calls{"Pausegame(3)", "Resume"}));
}

TEST_F(ButtonSceneTest, NothingRunsUntilTheFingerGoesUp) {
  // (140, 80) is the screen centre of the Pause button, as the test above checks.
  input().feed_touch_down(0, {140, 80});
  frames(2);
  EXPECT_TRUE(probe->calls.empty());
  input().feed_touch_up(0);
  frames();
  EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(ButtonSceneTest, ABindingCanSwitchAnObjectOff) {
  ASSERT_TRUE(at("Canvas/Panel").active_self());
  tap(at("Canvas/Close"));
  EXPECT_FALSE(at("Canvas/Panel").active_self());
}

TEST_F(ButtonSceneTest, AnEventTriggerReportsEnterDownExitAndUp) {
  Vec2 fire = *ui_screen_center(at("Canvas/Panel/Fire"));
  input().feed_touch_down(0, fire);
  frames();
  EXPECT_EQ(probe->calls, (Calls{"Enter", "Down"}));
  // Five pixels keep the finger on the element, so no second Enter or Down may come.
  input().feed_touch_move(0, fire + Vec2{5, 0});
  frames();
  EXPECT_EQ(probe->calls.size(), 2u) << "moving over it changes nothing";
  input().feed_touch_move(0, {1000, 100});
  frames();
  EXPECT_EQ(probe->calls, (Calls{"Enter", "Down", "Exit"}));
  input().feed_touch_up(0);
  frames();
  EXPECT_EQ(probe->calls, (Calls{"Enter", "Down", "Exit", "Up"})) << "the release goes to where it went down";
}

TEST_F(ButtonSceneTest, AHiddenPanelTakesNoTouches) {
  Object& fire = at("Canvas/Panel/Fire");
  // The point is taken while the panel is still shown; the tap then goes to a fixed place on the
  // screen where the button used to be.
  Vec2 p = *ui_screen_center(fire);
  at("Canvas/Panel").set_active(false);
  tap(p);
  EXPECT_TRUE(probe->calls.empty());
}

TEST_F(ButtonSceneTest, TheSliderPassesItsNewValueToBindingsWithoutAnArgument) {
  auto* slider = at("Canvas/Sensitivity").get_component<Slider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value, 5);
  slider->set_value(7.3f);
  // 7.3 becomes 7 before the bindings run, so they receive the adjusted value and not the one
  // passed in.
  EXPECT_EQ(slider->value, 7);
  EXPECT_EQ(probe->calls, (Calls{"Sensitivity(7.000000)"}));
}

TEST_F(ButtonSceneTest, BindingsAreRecordsThatReflectionReads) {
  Component* button = at("Canvas/Pause").get_component("Button");
  const FieldInfo* f = button->type()->find_any_field("onClick");
  ASSERT_NE(f, nullptr);
  Value v = f->read(button);
  ASSERT_EQ(v.list.size(), 2u);
  // target, component, op, arg
  EXPECT_EQ(v.list[0].list[1].as_string(), "UiProbe");
  EXPECT_EQ(v.list[0].list[2].as_string(), "Pausegame");
  EXPECT_EQ(v.list[0].list[3].as_int(), 3);
  // A binding without an argument reads as none, which keeps it distinct from one whose argument
  // is 0.
  EXPECT_TRUE(v.list[1].list[3].is_none());
}

TEST_F(ButtonSceneTest, ACopyOfAButtonKeepsItsBindings) {
  Object* copy = eng().instantiate(at("Canvas/Pause"), &at("Canvas").transform());
  // Clicks directly, without a touch, because the copy lies in the same place as the original and
  // a tap would also test which of them is on top.
  copy->get_component<Button>()->click();
  EXPECT_EQ(probe->calls, (Calls{"Pausegame(3)", "Resume"}));
}

// Loads no scene in its setup, since these tests need broken scenes or bindings built by hand.
class BindingProblems : public testing::UiTest {};

TEST_F(BindingProblems, UnknownOperationsAndTypesAreReportedWhenTheSceneLoads) {
  eng().load_scene_file(data("broken_binding.json"), "Broken");
  // The message carries the object's path, the component, the field with its index and the unknown
  // name, enough to find the entry in the scene file.
  EXPECT_EQ(eng().log().count("Canvas/Typo:Button.onClick[0] names operation \"Pausgame\""), 1u);
  EXPECT_EQ(eng().log().count("Canvas/Typo:Button.onClick[1] names component type \"UiProbes\""), 1u);
  // Pressing it logs again and runs nothing, without stopping the frame.
  auto* probe = eng().find_component<testing::UiProbe>();
  tap(*eng().find_path("Canvas/Typo"));
  EXPECT_TRUE(probe->calls.empty());
  // One entry comes from loading and one from the press.
  EXPECT_EQ(eng().log().count("Pausgame"), 2u);
  frames();
}

TEST_F(BindingProblems, AnArgumentOfAnUnusableKindFailsTheLoadWithItsPlace) {
  // Caught by hand because the test looks inside the error: the message must name the file and the
  // pointer must lead to the argument within it.
  try {
    eng().load_scene_file(data("bad_argument.json"), "Bad");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("bad_argument.json"), std::string::npos) << e.what();
    EXPECT_NE(e.pointer.find("onClick/0/arg"), std::string::npos) << e.pointer;
  }
  EXPECT_EQ(eng().find_path("Canvas"), nullptr) << "nothing of the failed scene stays";
}

TEST_F(BindingProblems, AFailingOperationIsLoggedAndTheRestStillRun) {
  Canvas* canvas = make_canvas();
  auto* probe = canvas->object().add_component<testing::UiProbe>();
  Object* o = place(canvas->object(), "B", {0, 0}, {50, 50});
  auto* b = o->add_component<Button>();
  b->on_click.push_back({Handle<Object>(&canvas->object()), "UiProbe", "Fail", {}});
  b->on_click.push_back({Handle<Object>(&canvas->object()), "UiProbe", "Pausegame", {Value::of(1)}});
  b->on_click.push_back(
      {Handle<Object>(&canvas->object()), "UiProbe", "Pausegame", {}});  // needs an argument
  tap(*o);
  // The first binding fails by itself and the third because a button supplies no value for the
  // missing argument. The one between them must still run.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Pausegame(1)"}));
  EXPECT_EQ(eng().log().count("failed on purpose"), 1u);
  EXPECT_EQ(eng().log().count("Canvas/B:Button.onClick[2]"), 1u);
}

TEST_F(BindingProblems, ABindingWhoseTargetWasDestroyedIsLogged) {
  Canvas* canvas = make_canvas();
  Object* target = eng().create_object("Target");
  auto* probe = target->add_component<testing::UiProbe>();
  (void)probe;
  Object* o = place(canvas->object(), "B", {0, 0}, {50, 50});
  auto* b = o->add_component<Button>();
  b->on_click.push_back({Handle<Object>(target), "UiProbe", "Resume", {}});
  eng().destroy(target);
  // Destruction is deferred, so it is carried out here to make sure the target is gone before the
  // tap.
  eng().flush_destruction();
  tap(*o);
  EXPECT_EQ(eng().log().count("has no target object"), 1u);
}

}  // namespace
}  // namespace kx
