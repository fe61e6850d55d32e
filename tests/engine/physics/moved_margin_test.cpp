// Kinematic objects keep a wider box in the broadphase than their shapes (the world's
// kinematic margin), so that moves inside it cost no broadphase update. Whatever the
// margin, trigger events, queries and collisions must follow the shapes: a body leaving a
// trigger hears its exit the step the shapes part, a ray meets a moved body where it is
// now, and dynamic bodies awake or asleep meet a kinematic body that comes at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

// Pairs closer than this count as touching (the world's contact offset).
constexpr float kTouching = 0.01f;
// Float noise in the positions a test sets, step after step.
constexpr float kNoise = 1e-4f;

const float kMargins[] = {0.0f, 0.05f, 0.2f, 1.0f};

enum class Shape { Sphere, Box, UprightCapsule, LyingCapsule, TwoSpheres };

struct TriggerCase {
  const char* name;
  Shape mover;
  bool sphere_zone;  // else a 2 x 2 x 2 box; both at the origin
  Vec3 start, dir;   // dir is a unit vector
  float speed;       // metres per step
  // The gap between the shapes at distance d along dir from start (negative: overlap).
  float (*gap)(float d);
};

// The zone's faces are at +-1 (box) or its surface at radius 1 (sphere).
const TriggerCase kTriggerCases[] = {
    {"SphereOutOfABoxSlowly",
     Shape::Sphere,
     false,
     {0, 0, 0},
     {1, 0, 0},
     0.01f,
     [](float d) { return d - 1.5f; }},
    {"SphereThroughABox",
     Shape::Sphere,
     false,
     {-3, 0, 0},
     {1, 0, 0},
     0.1f,
     [](float d) { return std::abs(d - 3) - 1.5f; }},
    {"SphereThroughABoxFast",
     Shape::Sphere,
     false,
     {-3, 0, 0},
     {1, 0, 0},
     0.35f,
     [](float d) { return std::abs(d - 3) - 1.5f; }},
    // Sliding along the top face and off its edge: the shapes part sideways. The box's
    // edges are rounded by its margin (0.04), as Bullet sees the shape.
    {"SphereOffATopEdge",
     Shape::Sphere,
     false,
     {0, 1.3f, 0},
     {1, 0, 0},
     0.02f,
     [](float d) {
       return d <= 0.96f ? -0.2f : std::sqrt((d - 0.96f) * (d - 0.96f) + 0.34f * 0.34f) - 0.54f;
     }},
    {"BoxOutOfABox", Shape::Box, false, {0, 0, 0}, {0, 0, 1}, 0.03f, [](float d) { return d - 1.5f; }},
    {"UprightCapsuleOutOfABox",
     Shape::UprightCapsule,
     false,
     {0, 0, 0},
     {1, 0, 0},
     0.02f,
     [](float d) { return d - 1.3f; }},
    {"LyingCapsuleOutOfABoxEndFirst",
     Shape::LyingCapsule,
     false,
     {0, 0, 0},
     {1, 0, 0},
     0.05f,
     [](float d) { return d - 1.8f; }},
    {"LyingCapsuleOutOfABoxSideFirst",
     Shape::LyingCapsule,
     false,
     {0, 0, 0},
     {0, 1, 0},
     0.01f,
     [](float d) { return d - 1.3f; }},
    {"SphereOutOfASphereAslant",
     Shape::Sphere,
     true,
     {0, 0, 0},
     {0.6f, 0.8f, 0},
     0.02f,
     [](float d) { return d - 1.5f; }},
    {"UprightCapsuleOutOfASphere",
     Shape::UprightCapsule,
     true,
     {0, 0, 0},
     {1, 0, 0},
     0.02f,
     [](float d) { return d - 1.3f; }},
    // A body of two colliders (spheres at x = -0.6 and 0.6): its last one leaves last.
    {"TwoSpheresOutOfABox",
     Shape::TwoSpheres,
     false,
     {0, 0, 0},
     {1, 0, 0},
     0.02f,
     [](float d) { return d - 2.1f; }},
    {"TwoSpheresOutOfASphereSideways",
     Shape::TwoSpheres,
     true,
     {0, 0, 0},
     {0, 1, 0},
     0.01f,
     [](float d) { return std::sqrt(d * d + 0.36f) - 1.5f; }},
};

struct TriggerRow {
  TriggerCase c;
  float margin;
};

void PrintTo(const TriggerRow& row, std::ostream* os) {
  *os << row.c.name << " with margin " << row.margin;
}

std::vector<TriggerRow> trigger_rows() {
  std::vector<TriggerRow> rows;
  for (const TriggerCase& c : kTriggerCases)
    for (float m : kMargins) rows.push_back({c, m});
  return rows;
}

class KinematicTrigger : public PhysicsTest, public ::testing::WithParamInterface<TriggerRow> {};

// The zone reports every enter and exit with the mover's colliders; the last enter must
// come within the step the shapes come within touching distance, and the exit the step
// they are further apart than that.
TEST_P(KinematicTrigger, EntersAndLeavesWhenTheShapesMeetAndPart) {
  const TriggerCase& k = GetParam().c;
  world().set_moved_margin(GetParam().margin);
  Object* zone = make("Zone", {0, 0, 0});
  if (k.sphere_zone)
    sphere(zone, 1, true);
  else
    box(zone, {2, 2, 2}, true);
  zone->add_component<ContactRecorder>();
  steps(3);  // the zone has rested long enough to count as resting in the broadphase
  Object* m = make("Mover", k.start);
  switch (k.mover) {
    case Shape::Sphere:
      sphere(m, 0.5f);
      break;
    case Shape::Box:
      box(m, {1, 1, 1});
      break;
    case Shape::UprightCapsule:
      capsule(m, 0.3f, 1.6f, 1);
      break;
    case Shape::LyingCapsule:
      capsule(m, 0.3f, 1.6f, 0);
      break;
    case Shape::TwoSpheres:
      sphere(make("Left", {-0.6f, 0, 0}, 0, &m->transform()), 0.5f);
      sphere(make("Right", {0.6f, 0, 0}, 0, &m->transform()), 0.5f);
      break;
  }
  m->add_component<Rigidbody>()->set_kinematic(true);

  // Steps (from 0, where it starts) at which the shapes first touch and part.
  int touch_from = -1, touch_by = -1, part_from = -1, part_by = -1;
  int entered = -1, left = -1, inside = 0;
  const int kSteps = static_cast<int>(std::ceil(6 / k.speed));
  for (int s = 0; s <= kSteps; ++s) {
    float d = k.speed * static_cast<float>(s);
    if (s > 0) m->transform().set_position(k.start + k.dir * d);
    steps(1);
    float gap = k.gap(d);
    if (touch_from < 0 && gap <= kTouching + kNoise) touch_from = s;
    if (touch_by < 0 && gap <= -kNoise) touch_by = s;
    if (touch_by >= 0 && part_from < 0 && gap > kNoise) part_from = s;
    if (touch_by >= 0 && part_by < 0 && gap > kTouching + kNoise) part_by = s;
    for (const std::string& line : contact_log()) {
      if (line.rfind("Zone.trigger_enter(", 0) == 0) {
        ++inside;
        entered = s;
      } else if (line.rfind("Zone.trigger_exit(", 0) == 0) {
        --inside;
        if (inside == 0) left = s;
      }
    }
    contact_log().clear();
  }
  ASSERT_GE(touch_by, 0);
  ASSERT_GE(part_by, 0);
  EXPECT_EQ(inside, 0);
  EXPECT_GE(entered, touch_from);
  EXPECT_LE(entered, touch_by);
  EXPECT_GE(left, part_from);
  EXPECT_LE(left, part_by);
}

INSTANTIATE_TEST_SUITE_P(ShapesSpeedsAndMargins, KinematicTrigger, ::testing::ValuesIn(trigger_rows()),
                         [](const ::testing::TestParamInfo<TriggerRow>& info) {
                           return std::string(info.param.c.name) + "Margin" +
                                  std::to_string(static_cast<int>(std::lround(info.param.margin * 100)));
                         });

class KinematicMargin : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// A ray straight down onto the body's new place meets it; one beside it meets the ground,
// for moves inside the widened box and beyond it, before any step.
TEST_P(KinematicMargin, ARayMeetsAMovedKinematicBodyAtOnce) {
  world().set_moved_margin(GetParam());
  ground();
  Object* rider = make("Rider", {0, 1, 0});
  capsule(rider, 0.3f, 1.2f, 0);
  rider->add_component<Rigidbody>()->set_kinematic(true);
  steps(2);
  float x = 0;
  for (float move : {0.01f, 0.04f, 0.15f, 0.3f, 0.7f, 0.02f, 4.0f, 0.05f}) {
    x += move;
    rider->transform().set_position({x, 1, 0});
    for (float along : {-0.5f, 0.0f, 0.5f}) {
      RaycastHit hit;
      ASSERT_TRUE(physics::raycast({x + along, 5, 0}, {0, -1, 0}, hit, 10, kAllLayers));
      EXPECT_EQ(hit.object->name(), "Rider") << "move " << move << " along " << along;
    }
    RaycastHit beside;
    ASSERT_TRUE(physics::raycast({x + 0.95f, 5, 0}, {0, -1, 0}, beside, 10, kAllLayers));
    EXPECT_EQ(beside.object->name(), "Ground") << "move " << move;
    ASSERT_TRUE(physics::raycast({x - 0.95f, 1, 0}, {1, 0, 0}, beside, 10, kAllLayers));
    EXPECT_EQ(beside.object->name(), "Rider") << "move " << move;
    EXPECT_NEAR(beside.distance, 0.35f, 1e-3f) << "move " << move;
    steps(1);
  }
}

// A ball resting asleep on the ground and one awake in the air: a paddle moved by its
// transform through both, a kinematic body or a collider of its own, pushes each of them,
// and they hear the collision.
TEST_P(KinematicMargin, DynamicBodiesAwakeOrAsleepMeetAMovedPaddle) {
  world().set_moved_margin(GetParam());
  ground();
  Object* sleeper = make("Sleeper", {0, 0.5f, 0});
  sphere(sleeper, 0.5f);
  auto* resting = sleeper->add_component<Rigidbody>();
  sleeper->add_component<ContactRecorder>();
  Object* floater = make("Floater", {0, 0.5f, 4});
  sphere(floater, 0.5f);
  auto* awake = floater->add_component<Rigidbody>();
  awake->set_use_gravity(false);
  awake->set_sleep_speed(0);  // stays awake
  awake->set_sleep_angular_speed(0);
  floater->add_component<ContactRecorder>();
  steps(200);
  ASSERT_TRUE(resting->is_sleeping());
  ASSERT_FALSE(awake->is_sleeping());

  for (bool kinematic : {true, false}) {
    SCOPED_TRACE(kinematic ? "kinematic paddle" : "collider paddle");
    Object* paddle = make("Paddle", {-3, 0.5f, 2});
    box(paddle, {1, 1, 6});
    if (kinematic) paddle->add_component<Rigidbody>()->set_kinematic(true);
    sleeper->transform().set_position({0, 0.5f, 0});
    floater->transform().set_position({0, 0.5f, 4});
    for (Rigidbody* rb : {resting, awake}) {
      rb->set_velocity({});
      rb->set_angular_velocity({});
    }
    steps(200);
    ASSERT_TRUE(resting->is_sleeping());
    contact_log().clear();
    for (int i = 0; i < 60; ++i) {
      paddle->transform().translate({0.05f, 0, 0}, true);
      steps(1);
    }
    // The paddle's front is at x = 0.5 now; both were pushed ahead of it (a collider of its
    // own has no velocity to give: it only pushes them out of itself, a little behind).
    const float ahead = kinematic ? 0.9f : 0.5f;
    EXPECT_GT(sleeper->transform().position().x, ahead);
    EXPECT_GT(floater->transform().position().x, ahead);
    auto& log = contact_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Sleeper.collision_enter(Paddle)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Floater.collision_enter(Paddle)"), log.end());
    eng().destroy(paddle);
    steps(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Margins, KinematicMargin, ::testing::ValuesIn(kMargins),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return "Margin" + std::to_string(static_cast<int>(std::lround(info.param * 100)));
                         });

// The margin is what spares the broadphase: a body creeping 0.05 m a step leaves a box
// widened by 0 at every step, and one widened by 0.5 once in 10 steps.
TEST_F(PhysicsTest, AWiderKinematicMarginLeavesTheBoxLessOften) {
  Object* rider = make("Rider", {0, 1, 0});
  sphere(rider, 0.3f);
  rider->add_component<Rigidbody>()->set_kinematic(true);
  auto refits_over = [&](float margin) {
    world().set_moved_margin(margin);
    rider->transform().translate({5, 0, 0});  // leaves any box: a fresh one
    steps(1);
    uint64_t moves = world().moved_box_updates(), refits = world().moved_box_refits();
    for (int i = 0; i < 40; ++i) {
      rider->transform().translate({0.05f, 0, 0});
      steps(1);
    }
    EXPECT_EQ(world().moved_box_updates() - moves, 40u);
    return world().moved_box_refits() - refits;
  };
  EXPECT_EQ(refits_over(0), 40u);
  EXPECT_LE(refits_over(0.5f), 4u);
  EXPECT_EQ(world().moved_margin(), 0.5f);
  world().set_moved_margin(-1);  // no negative margins
  EXPECT_EQ(world().moved_margin(), 0.0f);
}

}  // namespace
}  // namespace kx::testing
