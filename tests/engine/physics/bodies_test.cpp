/*
 * Steps rigid bodies through the physics world and compares their motion, their colliders and
 * their settings with values worked out by hand. A test places objects with the fixture's helpers,
 * attaches colliders and a Rigidbody, then advances by physics steps of 1/50 s or by whole frames
 * and reads back transforms, velocities or ray hits. Colliders may come before or after the body,
 * and several tests check that either order takes effect without a step in between. Tables drive
 * the friction, force and explosion cases. Where an exact velocity matters, gravity is switched
 * off first, since each step would otherwise add to it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

class Bodies : public PhysicsTest {
 protected:
  // The collider is added before the body, so the body finds its shape as soon as it is created.
  // Gravity is left on; tests that need a floating ball turn it off themselves.
  Rigidbody* ball(const char* name, Vec3 at, float radius = 0.5f) {
    Object* o = make(name, at);
    sphere(o, radius);
    return o->add_component<Rigidbody>();
  }
  // Heights of a ball dropped from 3 units onto the ground, one per physics step.
  std::vector<Vec3> drop() {
    ground();
    Rigidbody* rb = ball("Ball", {0.3f, 3, -0.2f});
    // The spin gives the ball sideways motion on contact, so a comparison of two drops covers more
    // than the vertical fall.
    rb->set_angular_velocity({0, 0, 2});
    std::vector<Vec3> path;
    // 150 steps are three seconds. Falling 2.5 units takes about 0.71 s, or 36 steps, which leaves
    // the rest for landing and settling.
    for (int i = 0; i < 150; ++i) {
      steps(1);
      path.push_back(rb->transform().position());
    }
    return path;
  }
};

TEST_F(Bodies, FreeFallFollowsGravityFromTheStepSlot) {
  Rigidbody* rb = ball("Ball", {0, 100, 0});
  seconds(1.0);  // 60 frames of 1/60 s: 50 physics steps
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
  // The exact fall is 4.905. Stepping the velocity before the position would give 5.003 over 50
  // steps, and the tolerance leaves room for that.
  EXPECT_NEAR(rb->transform().position().y, 100 - 0.5f * 9.81f, 0.15f);

  // The change must reach a body already in the world: its speed stays as it was, neither growing
  // nor reset.
  physics::set_gravity({0, 0, 0});
  Vec3 v = rb->velocity();
  steps(10);
  EXPECT_NEAR(distance(rb->velocity(), v), 0, 1e-4f);
}

TEST_F(Bodies, TimeScaleZeroStopsTheWorld) {
  Rigidbody* rb = ball("Ball", {0, 10, 0});
  set_time_scale(0);
  // Frames are run here, not physics steps, because the time scale acts on how many steps a frame
  // makes. The position is compared exactly.
  frames(30);
  EXPECT_EQ(rb->transform().position(), (Vec3{0, 10, 0}));
}

TEST_F(Bodies, TheSameDropGivesTheSameResultTwice) {
  std::vector<Vec3> first = drop();
  // The whole world is torn down and set up again, so nothing from the first drop can carry over.
  // The second SetUp is matched by the framework's own TearDown at the end.
  TearDown();
  SetUp();
  std::vector<Vec3> second = drop();
  ASSERT_EQ(first.size(), second.size());
  // Exact equality at each step: the smallest difference in order or rounding fails, and the first
  // step that differs is named.
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "step " << i;
  EXPECT_NEAR(first.back().y, 0.5f, 0.02f);  // at rest on the ground
}

TEST_F(Bodies, ScaleAppliesToTheShapeOfABody) {
  ground();
  Object* o = make("Big", {0, 3, 0});
  o->transform().set_local_scale({2, 2, 2});
  sphere(o, 0.5f);
  o->add_component<Rigidbody>();
  steps(150);
  // Radius 0.5 scaled by 2 is 1, the height at which the centre comes to rest.
  EXPECT_NEAR(o->transform().position().y, 1.0f, 0.02f);
}

TEST_F(Bodies, CollidersOfAnObjectAndItsChildrenFormOneBody) {
  ground();
  // The crate has no collider of its own; its body is formed only from those of its two children,
  // whose positions are relative to it.
  Object* crate = make("Crate", {0, 2, 0});
  box(make("Left", {-1, 0, 0}, 0, &crate->transform()), {1, 1, 1});
  Object* right = make("Right", {1, 0, 0}, 0, &crate->transform());
  sphere(right, 0.5f);
  auto* rb = crate->add_component<Rigidbody>();
  ASSERT_EQ(rb->colliders().size(), 2u);
  EXPECT_EQ(rb->colliders()[0]->object().name(), "Left");
  EXPECT_EQ(rb->colliders()[0]->attached_rigidbody(), rb);
  // The centre of mass lies towards the box, the larger of the two volumes.
  EXPECT_LT(rb->center_of_mass().x, 0);
  // By volume the box weighs 1 and the sphere about 0.524, which puts the centre near (-1 + 0.524)
  // / 1.524 = -0.31.
  EXPECT_GT(rb->center_of_mass().x, -1);

  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({1, 10, 0}, {0, -1, 0}, hit));
  // A hit names the child that owns the collider, but the rigid body of the parent that moves it.
  EXPECT_EQ(hit.object, right);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);

  steps(200);
  // It lands on both and the children keep their places on it.
  Vec3 l = eng().find("Left")->transform().position();
  Vec3 r = right->transform().position();
  // The children started two units apart, so the same distance after landing shows they moved as
  // one rigid piece.
  EXPECT_NEAR(distance(l, r), 2, 1e-3f);
  EXPECT_NEAR(l.y, 0.5f, 0.05f);
  EXPECT_NEAR(r.y, 0.5f, 0.05f);
  // Queries follow the moved body.
  ASSERT_TRUE(physics::raycast({r.x, 10, r.z}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object, right);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
}

TEST_F(Bodies, ARigidBodyAddedDuringPlayTakesTheCollidersAtOnce) {
  ground();
  Object* rock = make("Rock", {0, 3, 0});
  box(rock, {1, 1, 1});
  sphere(make("Knob", {0, 1, 0}, 0, &rock->transform()), 0.25f);
  // With no Rigidbody the colliders are static: five steps with gravity on leave the rock at 3.
  steps(5);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(rock->transform().position().y, 3);

  auto* rb = rock->add_component<Rigidbody>();
  EXPECT_EQ(rb->colliders().size(), 2u);
  // No step has run since the body was added, so the query sees the new owner immediately. The ray
  // meets the knob first, as it sits on top of the box.
  ASSERT_TRUE(physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.object->name(), "Knob");
  steps(100);
  EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);

  // Without its body the rock stays where it fell, static again.
  eng().destroy(rb);
  steps(1);
  // The resting place is read after the step that follows the removal; the next twenty steps must
  // not move the rock at all.
  Vec3 rest = rock->transform().position();
  ASSERT_TRUE(physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  steps(20);
  EXPECT_EQ(rock->transform().position(), rest);
}

TEST_F(Bodies, ColliderAddedToABodyDuringPlayJoinsIt) {
  Rigidbody* rb = ball("Ball", {0, 5, 0});
  rb->set_use_gravity(false);
  Object* arm = make("Arm", {2, 0, 0}, 0, &rb->transform());
  auto* c = box(arm, {1, 1, 1});
  EXPECT_EQ(c->attached_rigidbody(), rb);
  EXPECT_EQ(rb->colliders().size(), 2u);
  // Disabling works the other way just as directly: the collider leaves the body's list and
  // forgets its owner, with no step needed.
  c->set_enabled(false);
  EXPECT_EQ(rb->colliders().size(), 1u);
  EXPECT_EQ(c->attached_rigidbody(), nullptr);
}

TEST_F(Bodies, ABodyWithOnlyATriggerStillFallsAndCollidesWithNothing) {
  ground();
  Object* o = make("Ghost", {0, 2, 0});
  sphere(o, 0.5f, true);
  auto* rb = o->add_component<Rigidbody>();
  // Triggers are kept in a list apart from the solid colliders, so a body can have no solid shape
  // and still be simulated.
  EXPECT_TRUE(rb->colliders().empty());
  ASSERT_EQ(rb->trigger_colliders().size(), 1u);
  // One second of fall is about 4.9 units, from 2 to roughly -2.9, which is below the ground it
  // passed through.
  steps(50);
  EXPECT_LT(o->transform().position().y, -2);
  // The trigger rode along.
  EXPECT_EQ(physics::overlap_sphere(o->transform().position(), 0.1f).size(), 1u);
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Object* paddle = make("Paddle", {-3, 0.5f, 0});
  box(paddle, {1, 1, 1});
  auto* k = paddle->add_component<Rigidbody>();
  k->set_kinematic(true);
  k->set_use_gravity(false);
  Rigidbody* target = ball("Target", {0, 0.5f, 0});
  target->set_use_gravity(false);
  // The paddle is moved through its transform before each step: 100 moves of 0.05 take it from -3
  // to 2. Its front face ends at 2.5, so the ball's centre must be beyond that.
  for (int i = 0; i < 100; ++i) {
    paddle->transform().translate({0.05f, 0, 0}, true);
    steps(1);
  }
  EXPECT_NEAR(paddle->transform().position().x, 2, 1e-4f);  // not moved by the world
  EXPECT_GT(target->transform().position().x, 2.5f);        // pushed ahead of it
}

TEST_F(Bodies, SettingTheTransformOfADynamicBodyTeleportsIt) {
  Rigidbody* rb = ball("Ball", {0, 50, 0});
  steps(10);
  Vec3 v = rb->velocity();
  // Writing the transform must win over the position the simulation holds, and it must not reset
  // the velocity.
  rb->transform().set_position({7, 50, 0});
  steps(1);
  EXPECT_NEAR(rb->transform().position().x, 7, 1e-4f);
  EXPECT_LT(rb->velocity().y, v.y);  // still falling, a step faster
}

TEST_F(Bodies, ConstraintsFreezeAxes) {
  Rigidbody* rb = ball("Ball", {0, 5, 0});
  rb->set_constraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
  // The push has equal x and z parts. Only z may move, by 3 units a second over 0.2 s, or 0.6,
  // while x stays exactly 0 and the torque has no effect.
  rb->add_force({3, 0, 3}, ForceMode::VelocityChange);
  rb->add_torque({5, 5, 5}, ForceMode::Impulse);
  steps(10);
  Vec3 p = rb->transform().position();
  EXPECT_EQ(p.x, 0);
  EXPECT_NEAR(p.z, 3 * 0.2f, 1e-3f);
  EXPECT_LT(p.y, 5);
  EXPECT_EQ(rb->angular_velocity(), Vec3{});
}

TEST_F(Bodies, DragSlowsAndNoGravityFloats) {
  Rigidbody* rb = ball("Ball", {0, 5, 0});
  rb->set_use_gravity(false);
  rb->set_drag(1);
  rb->set_velocity({10, 0, 0});
  // Dividing by 1.02 fifty times leaves about 3.72 of the 10. Height is compared exactly, since
  // nothing acts along y.
  steps(50);
  // One second at drag 1: each step divides by (1 + 0.02).
  EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 / 1.02f, 50), 0.05f);
  EXPECT_EQ(rb->transform().position().y, 5);
}

// A box pushed along the ground slides until the contact's friction, the product of the
// body's and the ground's (0.5), has stopped it: v * v / (2 * mu * g).
struct SlideCase {
  const char* what;
  float friction;
  float distance;  // after two seconds
};

// By default the friction is 0.5 * 0.5 = 0.25, so the box stops after 3.26 units in 1.63 s; the
// rough one stops after 1.63 units. Both come to rest within the two seconds. Without friction it
// covers 4 * 2 = 8.
const SlideCase kSlides[] = {
    {"default", 0.5f, 16 / (2 * 0.25f * 9.81f)},
    {"rough", 1.0f, 16 / (2 * 0.5f * 9.81f)},
    {"frictionless", 0.0f, 8.0f},
};

class SlideTable : public Bodies, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTable, StopsWithinTheFrictionsDistance) {
  const SlideCase& c = GetParam();
  ground();
  Object* o = make("Crate", {0, 0.5f, 0});
  box(o, Vec3::one());
  auto* rb = o->add_component<Rigidbody>();
  rb->set_friction(c.friction);
  EXPECT_EQ(rb->friction(), c.friction);
  steps(5);  // settled on the ground
  // Set only after settling, so that the distance is covered in full contact with the ground and
  // counted from x = 0.
  rb->set_velocity({4, 0, 0});
  steps(100);
  EXPECT_NEAR(o->transform().position().x, c.distance, 0.1f * c.distance);
}

// The case names are single words and can serve as test names unchanged; a name with spaces would
// have to be converted first, as the tables below do.
INSTANTIATE_TEST_SUITE_P(Frictions, SlideTable, ::testing::ValuesIn(kSlides),
                         [](const auto& info) { return std::string(info.param.what); });

// A free box of uneven sides spun off its axes: with the gyroscopic term its angular velocity
// wanders as it tumbles; without, it keeps it.
TEST_F(Bodies, TheGyroscopicTermTurnsTheSpinOfAnUnevenBodyUnlessOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    // Each pass needs a fresh world. The framework has already set one up, so it is taken down
    // first, and the last one is left for the framework to take down.
    TearDown();
    SetUp();
    Object* o = make("Brick", {0, 5, 0});
    box(o, {1, 2, 3});
    auto* rb = o->add_component<Rigidbody>();
    rb->set_use_gravity(false);
    // Angular drag would slow the spin in both passes and hide what the gyroscopic term does, or
    // does not do.
    rb->set_angular_drag(0);
    rb->set_gyroscopic(on);
    const Vec3 spin{2, 2, 0.5f};
    rb->set_angular_velocity(spin);
    steps(50);
    if (on)
      EXPECT_GT(distance(rb->angular_velocity(), spin), 0.2f);
    else
      EXPECT_LT(distance(rb->angular_velocity(), spin), 1e-4f);
  }
}

struct ForceCase {
  const char* what;
  ForceMode mode;
  float mass;
  Vec3 force;
  Vec3 velocity_after_one_step;
};

// With a step of 0.02 s and mass 2, the same 10 gives 10 * 0.02 / 2 = 0.1 as a force, 10 * 0.02 =
// 0.2 as an acceleration, 10 / 2 = 5 as an impulse and 10 as a velocity change.
const ForceCase kForces[] = {
    {"force spreads over the step", ForceMode::Force, 2, {10, 0, 0}, {0.1f, 0, 0}},
    {"acceleration ignores mass", ForceMode::Acceleration, 2, {10, 0, 0}, {0.2f, 0, 0}},
    {"impulse divides by mass", ForceMode::Impulse, 2, {10, 0, 0}, {5, 0, 0}},
    {"velocity change ignores mass", ForceMode::VelocityChange, 2, {10, 0, 0}, {10, 0, 0}},
};

class ForceTable : public Bodies, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTable, ChangesVelocity) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = ball("Ball", {0, 5, 0});
  rb->set_use_gravity(false);
  rb->set_angular_drag(0);
  rb->set_mass(c.mass);
  rb->add_force(c.force, c.mode);
  steps(1);
  EXPECT_NEAR(distance(rb->velocity(), c.velocity_after_one_step), 0, 1e-4f);
  steps(1);  // forces last one step; the rest is momentum
  EXPECT_NEAR(distance(rb->velocity(), c.velocity_after_one_step), 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceTable, ::testing::ValuesIn(kForces), [](const auto& info) {
  std::string n = info.param.what;
  // Test names may hold only letters, digits and underscores. The cast matters because isalnum is
  // undefined for negative char values.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

struct BlastCase {
  const char* what;
  Vec3 body;  // relative to the blast centre
  float upward;
  Vec3 velocity;  // after an impulse of strength 10, radius 5, mass 2
};

// The length of (2, 1), the direction of the push in the upward case below.
const float kFive = std::sqrt(5.0f);

// The speed is 10 * (1 - d / 5) / 2, so d = 1 gives 4 and d = 5 gives 0. The upward modifier
// lowers the point the push comes from but not the distance used for the fall-off: at (2, 0, 0)
// the speed stays 10 * 0.6 / 2 = 3, directed along (2, 1).
const BlastCase kBlasts[] = {
    {"near: most of the strength", {1, 0, 0}, 0, {4, 0, 0}},
    {"halfway: half", {0, 0, -2.5f}, 0, {0, 0, -2.5f}},
    {"diagonal", {0, 3, 4}, 0, {0, 0, 0}},
    {"just inside the radius", {0, 0, 4.9f}, 0, {0, 0, 0.1f}},
    {"beyond the radius: nothing", {6, 0, 0}, 0, {0, 0, 0}},
    {"upward modifier lifts the push", {2, 0, 0}, 1, {3 * 2 / kFive, 3 * 1 / kFive, 0}},
    {"above the centre straight up", {0, 2, 0}, 1, {0, 3, 0}},
};

class BlastTable : public Bodies, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(BlastTable, PushesAwayWithLinearFallOff) {
  const BlastCase& c = GetParam();
  // The centre is away from the origin, so mixing up world and relative positions would show.
  Vec3 centre{3, 4, 5};
  Rigidbody* rb = ball("Body", centre + c.body);
  rb->set_use_gravity(false);
  rb->set_mass(2);
  rb->add_explosion_force(10, centre, 5, c.upward, ForceMode::Impulse);
  // No step has run: an impulse changes the velocity as soon as it is applied.
  EXPECT_NEAR(distance(rb->velocity(), c.velocity), 0, 1e-4f)
      << rb->velocity().x << ", " << rb->velocity().y << ", " << rb->velocity().z;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlastTable, ::testing::ValuesIn(kBlasts), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(Bodies, ExplosionForceUsesTheCentreOfMassAndTheMode) {
  // A body whose collider sits off its origin is pushed from where its mass is.
  Object* o = make("Offset", {0, 0, 0});
  auto* c = sphere(o, 0.5f);
  c->set_center({2, 0, 0});
  auto* rb = o->add_component<Rigidbody>();
  rb->set_use_gravity(false);
  EXPECT_NEAR(distance(rb->world_center_of_mass(), {2, 0, 0}), 0, 1e-5f);
  // The mass is 2 units from the centre with a radius of 4, so half of 10 remains. Measured from
  // the object's origin the distance would be 0.
  rb->add_explosion_force(10, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
  EXPECT_NEAR(distance(rb->velocity(), {5, 0, 0}), 0, 1e-4f);
  // No radius: full strength however far.
  Rigidbody* far = ball("Far", {0, 0, 100});
  far->set_use_gravity(false);
  far->add_explosion_force(10, {0, 0, 0}, 0, 0, ForceMode::VelocityChange);
  EXPECT_NEAR(distance(far->velocity(), {0, 0, 10}), 0, 1e-4f);
  // Kinematic bodies are not pushed.
  rb->set_kinematic(true);
  rb->add_explosion_force(10, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
  // The body was moving at 5 before, so a zero here also shows that turning kinematic drops its
  // velocity.
  EXPECT_EQ(rb->velocity(), Vec3{});
}

TEST_F(Bodies, SettingsMadeBeforeTheBodyIsLiveAreKept) {
  Object* o = make("Later", {0, 5, 0});
  o->set_active(false);
  sphere(o, 0.5f);
  auto* rb = o->add_component<Rigidbody>();
  rb->set_velocity({1, 2, 3});
  rb->set_use_gravity(false);
  // The object is inactive, so the body is not simulated yet and has to hold these settings itself
  // until it enters the world.
  EXPECT_FALSE(rb->in_world());
  o->set_active(true);
  ASSERT_TRUE(rb->in_world());
  EXPECT_EQ(rb->velocity(), (Vec3{1, 2, 3}));
  // One second at (1, 2, 3) without gravity leads from (0, 5, 0) to (1, 7, 3).
  steps(50);
  EXPECT_NEAR(distance(o->transform().position(), {1, 7, 3}), 0, 1e-3f);
  // Switched off and on again, it carries on with its velocity.
  o->set_active(false);
  o->set_active(true);
  EXPECT_NEAR(distance(rb->velocity(), {1, 2, 3}), 0, 1e-4f);
}

TEST_F(Bodies, BadValuesAreRejected) {
  Rigidbody* rb = ball("Ball", {0, 5, 0});
  EXPECT_THROW(rb->set_mass(0), ValueError);
  EXPECT_THROW(rb->set_drag(-1), ValueError);
  EXPECT_THROW(rb->set_constraints(1), ValueError);
  EXPECT_THROW(rb->set_friction(-0.1f), ValueError);
  // A rejected value must leave the old one in place, so the mass is still 1; the size and the
  // radius are checked the same way at the end.
  EXPECT_EQ(rb->mass(), 1);
  auto* b = rb->object().add_component<BoxCollider>();
  EXPECT_THROW(b->set_size({1, 0, 1}), ValueError);
  EXPECT_THROW(b->set_size({1, -1, 1}), ValueError);
  auto* s = rb->object().get_component<SphereCollider>();
  EXPECT_THROW(s->set_radius(0), ValueError);
  auto* c = rb->object().add_component<CapsuleCollider>();
  EXPECT_THROW(c->set_height(-2), ValueError);
  EXPECT_THROW(c->set_direction(3), ValueError);
  EXPECT_EQ(b->size(), Vec3::one());
  EXPECT_EQ(s->radius(), 0.5f);
}

}  // namespace
}  // namespace kx::testing
