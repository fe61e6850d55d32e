// Aiming: the orbit camera's drag, the sensitivity slider and the crosshair's easing.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/binding.h"
#include "engine/ui/slider.h"
#include "game/mission/Checkslidervalue.h"
#include "game/mission/Crosshair.h"
#include "game/progress/Upgradepage.h"
#include "tests/game/mission/mission_fixture.h"

namespace kx::testing {
namespace {

class Aim : public MissionTest {
 protected:
  // The holder carries the orbit and the camera is its child. Target, camera and field of view are
  // all set before the frame that starts the component. A test that needs a stored sensitivity
  // must write it before calling this.
  MouseOrbitImproved* make_orbit(float fov) {
    orbit = piece<MouseOrbitImproved>("Cameraholder");
    orbit->target = Object::create("Shoulder");
    orbit->_Cam = piece<Camera>("Main Camera", &orbit->transform());
    orbit->_Cam->field_of_view = fov;
    frames(1);
    return orbit;
  }
  // Drags finger `id` by (dx, dy) pixels over one frame.
  void drag(int id, Vec2 from, Vec2 by) {
    // Press, move and release each get a frame of their own, so the movement is seen as a change
    // from an earlier position. The move takes an absolute position, hence from + by.
    input().feed_touch_down(id, from);
    frames(1);
    input().feed_touch_move(id, from + by);
    frames(1);
    input().feed_touch_up(id);
    frames(1);
  }
  MouseOrbitImproved* orbit = nullptr;
};

// The turn is pixels * sensitivity * field of view / 60. Index 5 stands for 0.25, so 100 pixels
// give 25 degrees at 60 and 100 * 0.25 * 25 / 60 = 10.4167 at 25. A store without a value behaves
// like index 0.
TEST_F(Aim, AHundredPixelDragTurnsBySensitivityAndFieldOfView) {
  struct Case {
    bool stored;
    int sensitivity;
    float fov;
    float degrees;
  };
  for (Case c : {Case{true, 5, 60, 25}, Case{true, 5, 25, 10.4167f}, Case{true, 11, 60, 200},
                 Case{true, 0, 60, 10}, Case{false, 0, 60, 10}}) {
    SCOPED_TRACE(::testing::Message() << "index " << c.sensitivity << " fov " << c.fov);
    // The fixture is rebuilt for every case, so the case without a stored index does not see one
    // left by the case before.
    TearDown();
    SetUp();
    if (c.stored) prefs().set_int(Upgradepage::Sensitivityvalue, c.sensitivity);
    make_orbit(c.fov);
    EXPECT_EQ(Checkslidervalue::Sensitivityvalue, c.sensitivity);
    float x0 = orbit->x;
    drag(0, {600, 300}, {100, 0});
    EXPECT_NEAR(orbit->x - x0, c.degrees, 1e-3);
  }
}

// The sideways movements add up to 40 + 60 = 100 pixels and the upward ones to 10 + 20 = 30. At
// sensitivity 1.0 that is 100 degrees of x and 30 of y; moving up lowers y, which goes from 30 to
// 0.
TEST_F(Aim, TwoFingersAddTheirMovementsAndDraggingUpLooksUp) {
  prefs().set_int(Upgradepage::Sensitivityvalue, 8);  // 1.0
  make_orbit(60);
  orbit->y = 30;
  input().feed_touch_down(0, {100, 100});
  input().feed_touch_down(1, {900, 100});
  frames(1);
  input().feed_touch_move(0, {140, 110});
  input().feed_touch_move(1, {960, 120});
  frames(1);
  EXPECT_NEAR(orbit->x, 100, 1e-3);
  EXPECT_NEAR(orbit->y, 0, 1e-3);
}

// A drag of 500 pixels at 2.0 is 1000 degrees, far beyond either limit. From 80, the second drag
// gives -920, which wraps once to -560 and is then clamped to -20.
TEST_F(Aim, TheVerticalAngleStaysWithinItsLimits) {
  prefs().set_int(Upgradepage::Sensitivityvalue, 11);  // 2.0
  make_orbit(60);
  drag(0, {600, 600}, {0, -500});
  EXPECT_FLOAT_EQ(orbit->y, 80);
  drag(0, {600, 100}, {0, 500});
  EXPECT_FLOAT_EQ(orbit->y, -20);
}

TEST_F(Aim, FollowingSettlesOneUnitBehindTheTargetAndTheRunningViewGoesToItsPost) {
  make_orbit(60);
  orbit->Isfollownow = true;
  orbit->target->transform().set_position({2, 1.5f, 4});
  // At 90 degrees the view looks along +x, so one unit behind the target at (2, 1.5, 4) is (1,
  // 1.5, 4). The six seconds let both the position and Speedofcam settle.
  orbit->x = 90;
  orbit->y = 0;
  seconds(6);
  EXPECT_NEAR(orbit->Speedofcam, 8, 0.1);
  EXPECT_NEAR(distance(orbit->transform().position(), Vec3(1, 1.5f, 4)), 0, 0.01);
  EXPECT_NEAR(orbit->transform().euler_angles().y, 90, 0.5);

  Object* run = Object::create("Runcampos");
  run->transform().set_position({2, 3, -2});
  orbit->Runcampos = run;
  // With following off, the camera moves to Runcampos but keeps facing the target. A dot product
  // of 1 between its forward direction and the direction to the target shows that.
  orbit->Isfollownow = false;
  seconds(4);
  EXPECT_NEAR(distance(orbit->transform().position(), run->transform().position()), 0, 0.01);
  Vec3 look = (orbit->target->transform().position() - orbit->transform().position()).normalized();
  EXPECT_NEAR(dot(orbit->transform().forward(), look), 1, 1e-3);
}

// One full turn is added below -360 or taken off above 360, and the result is clamped. 725 becomes
// 365 and so ends at 80, not at 5, because the turn is removed only once.
TEST_F(Aim, ClampAngleWrapsOnceThenClamps) {
  struct Case {
    float angle, expected;
  };
  for (Case c : {Case{-370, -10}, Case{370, 10}, Case{-20, -20}, Case{-25, -20}, Case{95, 80}, Case{725, 80},
                 Case{45, 45}})
    EXPECT_FLOAT_EQ(MouseOrbitImproved::ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
}

TEST_F(Aim, TheSliderStoresItsValueRoundedUp) {
  prefs().set_int(Upgradepage::Sensitivityvalue, 5);
  Object* o = Object::create("Sensitivity");
  auto* slider = o->add_component<Slider>();
  slider->min_value = 0;
  slider->max_value = 11;
  // The slider calls the handler by name, so this test also covers the binding. Each set_value
  // must update the store and the static copy at once, with no frame in between; whole values stay
  // as they are.
  slider->on_value_changed.push_back(UiBinding{o, "Checkslidervalue", "CheckSlidervaluefunc", {}});
  auto* check = o->add_component<Checkslidervalue>();
  check->_Slidervalue = slider;
  frames(1);
  struct Case {
    float value;
    int stored;
  };
  for (Case c : {Case{7.3f, 8}, Case{7, 7}, Case{0, 0}, Case{10.01f, 11}, Case{11, 11}, Case{0.2f, 1}}) {
    slider->set_value(c.value);
    EXPECT_EQ(prefs().get_int(Upgradepage::Sensitivityvalue), c.stored) << c.value;
    EXPECT_EQ(Checkslidervalue::Sensitivityvalue, c.stored) << c.value;
  }
}

TEST_F(Aim, ShowingTheSliderAgainPutsTheStoredValueOnIt) {
  Object* o = Object::create("Sensitivity");
  auto* slider = o->add_component<Slider>();
  slider->max_value = 11;
  // The object is off until the store holds 9, so the value can only be read on activation. The
  // slider's maximum is raised beforehand so that 9 fits its range.
  o->set_active(false);
  auto* check = o->add_component<Checkslidervalue>();
  check->_Slidervalue = slider;
  prefs().set_int(Upgradepage::Sensitivityvalue, 9);
  o->set_active(true);
  EXPECT_FLOAT_EQ(slider->value, 9);
  EXPECT_EQ(Checkslidervalue::Sensitivityvalue, 9);
}

// The ease starts at 15, ends at 50 and passes the middle value, (15 + 50) / 2 = 32.5, at half
// time.
TEST_F(Aim, TheCrosshairEasesFromStartToEnd) {
  EXPECT_FLOAT_EQ(Crosshair::AccelDecelInterpolation(15, 50, 0), 15);
  EXPECT_NEAR(Crosshair::AccelDecelInterpolation(15, 50, 0.5f), 32.5f, 1e-4);
  EXPECT_NEAR(Crosshair::AccelDecelInterpolation(15, 50, 1), 50, 1e-4);
}

}  // namespace
}  // namespace kx::testing
