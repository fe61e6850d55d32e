#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

constexpr float kDegrees = 180.0f / 3.14159265f;

class Joints : public PhysicsTest {
 protected:
  // A bar 0.2 x `length` x 0.2 standing upright with its centre at `at`.
  Rigidbody* bar(const char* name, Vec3 at, float length = 1) {
    Object* o = make(name, at);
    box(o, {0.2f, length, 0.2f});
    return o->add_component<Rigidbody>();
  }
  // The angle in degrees between a body's up direction and `dir`.
  static float tilt(const Rigidbody& rb, Vec3 dir) {
    float c = std::clamp(dot(rb.transform().up(), dir.normalized()), -1.0f, 1.0f);
    return std::acos(c) * kDegrees;
  }
};

// A bar hinged to the world at its top swings about the hinge axis alone, as far as the
// limits let it: gravity pulls it sideways, along x, which is a turn about z.
TEST_F(Joints, AHingeTurnsAboutItsAxisWithinItsLimits) {
  struct Case {
    const char* what;
    float min, max;
    float expected_angle;  // where it comes to rest, degrees
  };
  const Case cases[] = {
      {"no limits: it hangs along the pull", -180, 180, 90},
      {"stopped at 30", -30, 30, 30},
      {"stopped at 0: the pull turns it the positive way", -60, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    physics::set_gravity({9.81f, 0, 0});
    Rigidbody* rb = bar("Bar", {0, 5, 0});
    rb->set_angular_drag(3);
    auto* h = rb->object().add_component<HingeJoint>();
    h->set_anchor({0, 0.5f, 0});
    h->set_axis({0, 0, 1});
    h->set_limits(k.min, k.max);
    ASSERT_TRUE(h->acting());
    steps(400);
    EXPECT_NEAR(h->angle(), k.expected_angle, 3.0f);
    // It turned about z only and kept its top at the hinge.
    EXPECT_NEAR(rb->transform().position().z, 0, 0.01f);
    EXPECT_NEAR(distance(rb->transform().transform_point({0, 0.5f, 0}), Vec3{0, 5.5f, 0}), 0, 0.02f);
    // The angle reads as the body's own turn: Quat::angle_axis(angle, axis) from the start.
    Quat expected = Quat::angle_axis(h->angle(), {0, 0, 1});
    EXPECT_NEAR(angle_between(rb->transform().rotation(), expected), 0, 2.0f);
  }
}

// A bar hanging from the world swings inside its cone: swing 1 towards the secondary axis,
// swing 2 across it; its twist about its own axis stops at the twist limit.
TEST_F(Joints, AConeTwistJointKeepsItsAxisInsideItsCone) {
  struct Case {
    const char* what;
    Vec3 pull;        // gravity
    Vec3 spin;        // angular velocity given at the start, radians per second
    float swing_dir;  // expected angle from hanging straight down, degrees
    float twist;      // expected twist about the bar, degrees (0: not checked)
  };
  const Case cases[] = {
      {"pulled towards the secondary axis: swing 1 (20)", {9.81f, -1, 0}, {}, 20, 0},
      {"pulled across it: swing 2 (50)", {0, -1, 9.81f}, {}, 50, 0},
      {"twisted about the bar: twist (30)", {0, -9.81f, 0}, {0, 8, 0}, 0, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    physics::set_gravity(k.pull);
    Rigidbody* rb = bar("Bar", {0, 5, 0});
    rb->set_angular_drag(2);
    auto* j = rb->object().add_component<ConeTwistJoint>();
    j->set_anchor({0, 0.5f, 0});
    j->set_axis({0, -1, 0});  // down the bar
    j->set_secondary_axis({1, 0, 0});
    j->set_swing_limit1(20);
    j->set_swing_limit2(50);
    j->set_twist_limit(30);
    rb->set_angular_velocity(k.spin);
    float most_twist = 0;
    for (int i = 0; i < 300; ++i) {
      steps(1);
      Vec3 side = rb->transform().right();
      most_twist = std::max(most_twist, std::atan2(std::fabs(side.z), side.x) * kDegrees);
    }
    EXPECT_NEAR(tilt(*rb, {0, 1, 0}), k.swing_dir, 3.0f);
    if (k.twist > 0) {
      EXPECT_NEAR(most_twist, k.twist, 6.0f);
    }
    EXPECT_NEAR(distance(rb->transform().transform_point({0, 0.5f, 0}), Vec3{0, 5.5f, 0}), 0, 0.02f);
  }
}

// Three bars joined end to end fall onto the ground as one chain: each joint keeps its two
// ends together, however the chain lands.
TEST_F(Joints, AChainFallsAsOneBody) {
  ground();
  Rigidbody* top = bar("Top", {0, 4.5f, 0});
  Rigidbody* mid = bar("Mid", {0, 3.5f, 0});
  Rigidbody* low = bar("Low", {0, 2.5f, 0});
  for (Rigidbody* rb : {top, mid, low}) rb->set_collision_group(&top->object());
  for (auto [rb, up] : {std::pair{mid, top}, std::pair{low, mid}}) {
    auto* j = rb->object().add_component<ConeTwistJoint>();
    j->set_anchor({0, 0.5f, 0});
    j->set_axis({0, -1, 0});
    j->set_swing_limit1(60);
    j->set_swing_limit2(60);
    j->set_connected_body(up);
  }
  top->add_force({4, 0, 0}, ForceMode::Impulse);  // pushed over at the top
  float worst = 0;
  for (int i = 0; i < 250; ++i) {
    steps(1);
    for (auto [rb, up] : {std::pair{mid, top}, std::pair{low, mid}}) {
      Vec3 a = rb->transform().transform_point({0, 0.5f, 0});
      Vec3 b = up->transform().transform_point({0, -0.5f, 0});
      worst = std::max(worst, distance(a, b));
    }
  }
  EXPECT_LT(worst, 0.05f);
  EXPECT_LT(top->transform().position().y, 0.5f);  // it fell
  EXPECT_GT(top->transform().position().x, 0.5f);  // along the push
}

// The joint holds only while it and both bodies are in play; the rest pose is the one it
// took when it was last switched on, and it is kept while bodies turn kinematic and back.
TEST_F(Joints, AJointActsWhileItAndItsBodiesAreInPlay) {
  Rigidbody* post = bar("Post", {0, 5, 0});
  post->set_kinematic(true);
  Rigidbody* arm = bar("Arm", {0, 4, 0});
  auto* j = arm->object().add_component<ConeTwistJoint>();
  j->set_anchor({0, 0.5f, 0});
  j->set_axis({0, -1, 0});
  j->set_connected_body(post);
  auto hangs = [&] { return distance(arm->transform().position(), Vec3{0, 4, 0}) < 0.05f; };

  arm->set_kinematic(true);
  EXPECT_FALSE(j->acting());  // nothing moves: nothing to hold
  arm->set_kinematic(false);
  EXPECT_TRUE(j->acting());
  steps(50);
  EXPECT_TRUE(hangs());

  j->set_enabled(false);
  EXPECT_FALSE(j->acting());
  steps(20);
  EXPECT_LT(arm->transform().position().y, 3.5f);  // falling free
  arm->set_velocity({});
  j->set_enabled(true);  // holds it where it is now
  Vec3 caught = arm->transform().position();
  Vec3 top = arm->transform().transform_point({0, 0.5f, 0});
  steps(30);
  EXPECT_NEAR(distance(arm->transform().position(), caught), 0, 0.05f);

  // The post moves: the arm follows it.
  post->transform().set_position({2, 5, 0});
  steps(60);
  EXPECT_NEAR(distance(arm->transform().transform_point({0, 0.5f, 0}), top + Vec3{2, 0, 0}), 0, 0.05f);

  // The connected body goes: the arm falls, and nothing refers to the gone body.
  post->object().destroy();
  frames(1);
  EXPECT_FALSE(j->acting());
  float y = arm->transform().position().y;
  steps(20);
  EXPECT_LT(arm->transform().position().y, y - 0.5f);

  // The joint's own body goes: the joint stays harmless.
  arm->destroy();
  frames(2);
  EXPECT_FALSE(j->acting());
}

TEST_F(Joints, AJointNamingItsOwnBodyDoesNothing) {
  Rigidbody* rb = bar("Bar", {0, 5, 0});
  auto* j = rb->object().add_component<HingeJoint>();
  j->set_connected_body(rb);
  EXPECT_FALSE(j->acting());
  steps(20);
  EXPECT_LT(rb->transform().position().y, 4.5f);
}

class Freezing : public Joints {
 public:
  // Two bars joined in an L lying on the ground, frozen once asleep.
  void lay_down() {
    ground();
    a_ = bar("A", {0, 0.1f, 0});
    a_->transform().set_euler_angles({0, 0, 90});
    b_ = bar("B", {0.6f, 0.1f, 0.5f});
    b_->transform().set_euler_angles({90, 0, 0});
    auto* j = b_->object().add_component<ConeTwistJoint>();
    j->set_anchor({0, 0.5f, 0});
    j->set_connected_body(a_);
    for (Rigidbody* rb : {a_, b_}) {
      rb->set_collision_group(&a_->object());
      rb->set_freeze_when_asleep(true);
    }
  }
  Rigidbody* a_ = nullptr;
  Rigidbody* b_ = nullptr;
};

TEST_F(Freezing, BodiesAtRestFreezeTogetherAndStaySolid) {
  lay_down();
  int frozen_at = -1;
  for (int i = 0; i < 400 && frozen_at < 0; ++i) {
    steps(1);
    if (a_->is_frozen()) frozen_at = i;
  }
  ASSERT_GE(frozen_at, 0);
  EXPECT_TRUE(b_->is_frozen());  // one island: together
  EXPECT_TRUE(a_->is_sleeping());
  Vec3 rest_a = a_->transform().position();

  // Still there for queries and for what falls on it, which does not wake it.
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(rest_a + Vec3{0, 3, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, a_);
  Object* rock = make("Rock", rest_a + Vec3{0, 2, 0});
  sphere(rock, 0.2f);
  Rigidbody* r = rock->add_component<Rigidbody>();
  r->set_mass(20);
  rock->add_component<ContactRecorder>();
  steps(60);
  EXPECT_GT(r->transform().position().y, rest_a.y + 0.2f);  // lies on the bar
  EXPECT_TRUE(a_->is_frozen());
  EXPECT_EQ(a_->transform().position(), rest_a);
  EXPECT_NE(std::find(contact_log().begin(), contact_log().end(), "Rock.collision_enter(A)"),
            contact_log().end());

  // A push on one wakes both.
  b_->add_force({0, 30, 0}, ForceMode::Impulse);
  EXPECT_FALSE(a_->is_frozen());
  EXPECT_FALSE(b_->is_frozen());
  steps(2);
  EXPECT_GT(b_->transform().position().y, 0.2f);
}

TEST_F(Freezing, AFrozenBodyWakesWhenMovedOrWhenItsGroundGoes) {
  struct Case {
    const char* what;
    void (*act)(Freezing&, Object& ground);
    bool falls;
  };
  const Case cases[] = {
      {"teleported",
       [](Freezing& t, Object&) {
         t.a_->transform().set_position({0, 3, 0});
       },
       true},
      {"ground removed", [](Freezing&, Object& g) { g.destroy(); }, true},
      {"a setting changed", [](Freezing& t, Object&) { t.a_->set_mass(2); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    lay_down();
    steps(400);
    ASSERT_TRUE(a_->is_frozen());
    k.act(*this, *eng().find("Ground"));
    steps(10);
    EXPECT_FALSE(a_->is_frozen());
    EXPECT_FALSE(b_->is_frozen());
    if (k.falls) {
      EXPECT_LT(a_->velocity().y, -0.5f);
    }
  }
}

}  // namespace
}  // namespace kx::testing
