// The built-in player on the real mission scene: it wins missions 1 to 3 in order, each
// win unlocking the next mission and paying once, and the same seed plays the same run.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/autopilot/autopilot.h"
#include "game/autopilot/autopilot_eyes.h"
#include "game/progress/Upgradepage.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using Autopilotrun = EngineTest;

// The three missions share one store, so each win builds on the one before: the balance and the
// unlocked count are checked against running totals, not against a fresh start.
TEST_F(Autopilotrun, WinsMissionsOneToThreeInOrderAndEachWinPaysOnce) {
  int paid = 0;
  for (int mission : {1, 2, 3}) {
    ::testing::internal::CaptureStdout();
    // The second argument is the seed. It is fixed so that a failure can be played again exactly,
    // and the captured output is attached to the checks to show how the run went.
    int rc = run_autopilot_mission(mission, 3);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("mission " + std::to_string(mission) + ": won"), std::string::npos) << out;
    EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), mission + 1);
    // The table is indexed by mission number, with slot 0 as filler. The expected balance
    // therefore goes 500, 1250, 2250 after missions 1, 2 and 3.
    paid += std::vector<int>{0, 500, 750, 1000}[static_cast<size_t>(mission)];
    EXPECT_EQ(Upgradepage::CheckCash(), paid) << out;
  }
  // Winning mission 1 again pays nothing more.
  ::testing::internal::CaptureStdout();
  // The replay comes last, when 2250 is in the store and mission 4 is unlocked; both must stay as
  // they are, so a replay neither pays nor moves the unlocked count back to 2.
  EXPECT_EQ(run_autopilot_mission(1, 3), 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("reward 0,"), std::string::npos) << out;
  EXPECT_EQ(Upgradepage::CheckCash(), paid);
  EXPECT_EQ(prefs().get_int(Upgradepage::Totalmissionsunlocked), 4);
}

TEST_F(Autopilotrun, TheSameSeedPlaysTheSameRun) {
  std::string first, second;
  for (std::string* out : {&first, &second}) {
    // Rebuilding the fixture before each run keeps the second from starting with what the first
    // left behind. The test framework's own SetUp and TearDown pair with the first and last of
    // these calls.
    TearDown();
    SetUp();
    ::testing::internal::CaptureStdout();
    run_autopilot_mission(2, 7);
    *out = ::testing::internal::GetCapturedStdout();
  }
  // Two runs that printed nothing would also compare equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// The autopilot finds an on-screen control by what it is bound to, as the scene changes
// between two looks: made, switched off and on, made unusable, destroyed.
TEST_F(Autopilotrun, FindsAControlByItsBindingWhateverChangedSinceTheLastLook) {
  Object* canvas = eng().create_object("Canvas");
  canvas->add_component<Canvas>()->reference_resolution = {1280, 720};
  Button* button = nullptr;
  EventTrigger* trigger = nullptr;
  // With anchors and pivot at zero, the anchored position is a corner of the 100 by 100 rectangle,
  // so the centre lies 50 further on each axis: placed at (100, 100), it is found at (150, 150).
  auto place = [&](const char* name, Vec2 at) {
    Object* o = eng().create_object(name, &canvas->transform());
    auto* rt = o->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
    rt->anchored_position = at;
    rt->size_delta = {100, 100};
    return o;
  };
  struct Step {
    const char* change;
    std::function<void()> run;
    // An empty value means that no such control may be found after the step.
    std::optional<Vec2> button_at, trigger_at;
  };
  // The steps are cumulative and their order matters: each changes the scene left by the previous
  // ones, and the lambdas capture by reference, so later steps use the button and trigger that
  // earlier ones made.
  const Step steps[] = {
      {"nothing there", [] {}, std::nullopt, std::nullopt},
      {"a button bound to it made",
       [&] {
         button = place("Fire", {100, 100})->add_component<Button>();
         button->on_click.push_back({{}, "Gun", "Fire", {}});
       },
       Vec2{150, 150}, std::nullopt},
      {"a button bound to something else made",
       [&] {
         // It shares the target "Gun" but not the operation, so a lookup that compared the target
         // alone could confuse the two.
         Button* other = place("Other", {500, 100})->add_component<Button>();
         other->on_click.push_back({{}, "Gun", "Reload", {}});
       },
       Vec2{150, 150}, std::nullopt},
      {"switched off", [&] { button->object().set_active(false); }, std::nullopt, std::nullopt},
      {"switched on", [&] { button->object().set_active(true); }, Vec2{150, 150}, std::nullopt},
      {"not interactable", [&] { button->interactable = false; }, std::nullopt, std::nullopt},
      {"a trigger pressed for it made",
       [&] {
         // The first button is still not interactable here, so the button lookup stays empty while
         // the trigger lookup finds (350, 350).
         trigger = place("Hold", {300, 300})->add_component<EventTrigger>();
         trigger->on_pointer_down.push_back({{}, "Gun", "Fire", {}});
       },
       std::nullopt, Vec2{350, 350}},
      {"a button bound to it made on another canvas later in the scene",
       [&] {
         // This button is found only because the first one is unusable. Once both are usable, the
         // next step expects the first again, as it comes earlier in the scene.
         Object* other = eng().create_object("OtherCanvas");
         other->add_component<Canvas>()->reference_resolution = {1280, 720};
         Object* o = eng().create_object("Later", &other->transform());
         auto* rt = o->add_component<RectTransform>();
         rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
         rt->anchored_position = {700, 100};
         rt->size_delta = {100, 100};
         o->add_component<Button>()->on_click.push_back({{}, "Gun", "Fire", {}});
       },
       Vec2{750, 150}, Vec2{350, 350}},
      {"the first button made interactable again", [&] { button->interactable = true; }, Vec2{150, 150},
       Vec2{350, 350}},
      {"the first button's canvas switched off", [&] { canvas->set_active(false); }, Vec2{750, 150},
       std::nullopt},
      {"the first button's canvas switched on, the button moved onto the other canvas",
       [&] {
         canvas->set_active(true);
         // The moved button now comes after "Later" under the same canvas, so "Later" wins at
         // (750, 150) although both are usable.
         button->object().transform().set_parent(&eng().find("OtherCanvas")->transform(), false);
       },
       Vec2{750, 150}, Vec2{350, 350}},
      {"the button destroyed, the trigger disabled",
       [&] {
         button->interactable = true;
         button->object().destroy();
         // "Later" has the same binding and would still be found if only the first button went.
         eng().find("Later")->destroy();
         trigger->set_enabled(false);
         // Destroyed objects go at the end of a frame, so one has to pass before the lookup. The
         // button pointer is dead afterwards, which is why this step is last.
         frames(1);
       },
       std::nullopt, std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.run();
    std::optional<Vec2> at = autopilot::control_center("Gun", "Fire", false);
    // A mismatch ends the test here, because the expected value is dereferenced below and the
    // later steps build on this one.
    ASSERT_EQ(at.has_value(), step.button_at.has_value());
    if (at) {
      EXPECT_EQ(*at, *step.button_at);
    }
    std::optional<Vec2> held = autopilot::control_center("Gun", "Fire", true);
    ASSERT_EQ(held.has_value(), step.trigger_at.has_value());
    if (held) {
      EXPECT_EQ(*held, *step.trigger_at);
    }
  }
}

}  // namespace
}  // namespace kx::testing
