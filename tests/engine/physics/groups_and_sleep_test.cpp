#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

class GroupsAndSleep : public PhysicsTest {
 protected:
  Rigidbody* crate(const char* name, Vec3 at) {
    Object* o = make(name, at);
    box(o, {1, 1, 1});
    o->add_component<ContactRecorder>();
    return o->add_component<Rigidbody>();
  }
  bool asleep(const Rigidbody& rb) {
    auto& objects = world().bullet().getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
      if (objects[i]->getUserPointer() == &rb) return !objects[i]->isActive();
    ADD_FAILURE() << "no Bullet body for " << rb.object().name();
    return false;
  }
  bool logged(const std::string& entry) {
    auto& log = contact_log();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
};

// Two crates made overlapping: with one shared group they stay inside each other and
// report nothing between them; otherwise they are pushed apart and report it.
TEST_F(GroupsAndSleep, OnlyBodiesOfOneGroupPassThroughEachOther) {
  struct Case {
    const char* what;
    bool group_a, group_b, same;
    bool pass_through;
  };
  const Case cases[] = {
      {"same group", true, true, true, true},
      {"different groups", true, true, false, false},
      {"one without a group", true, false, false, false},
      {"no groups", false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    physics::set_gravity({0, 0, 0});
    Object* owner = make("Owner", {});
    Object* other = make("Other", {});
    Rigidbody* a = crate("A", {0, 5, 0});
    Rigidbody* b = crate("B", {0.3f, 5, 0});
    if (k.group_a) a->set_collision_group(owner);
    if (k.group_b) b->set_collision_group(k.same ? owner : other);
    steps(20);
    float gap = distance(a->transform().position(), b->transform().position());
    EXPECT_EQ(gap < 0.31f, k.pass_through) << "gap " << gap;
    EXPECT_EQ(logged("A.collision_enter(B)"), !k.pass_through);
  }
}

TEST_F(GroupsAndSleep, AGroupStillCollidesWithEverythingElse) {
  ground();
  Object* owner = make("Owner", {});
  Rigidbody* a = crate("A", {0, 2, 0});
  Rigidbody* b = crate("B", {0.3f, 3, 0});
  a->set_collision_group(owner);
  b->set_collision_group(owner);
  Rigidbody* c = crate("C", {0, 6, 0});
  steps(150);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.05f);  // on the ground
  EXPECT_TRUE(logged("A.collision_enter(Ground)"));
  EXPECT_FALSE(logged("A.collision_enter(B)"));
  EXPECT_TRUE(logged("C.collision_enter(A)") || logged("C.collision_enter(B)"));
  EXPECT_GT(c->transform().position().y, 1.2f);  // resting on the group, not through it

  // Leaving the group makes them collide again at once.
  b->set_collision_group(nullptr);
  steps(5);
  EXPECT_TRUE(logged("A.collision_enter(B)") || logged("B.collision_enter(A)"));
}

TEST_F(GroupsAndSleep, ABodyAtRestSleepsAndWakesWhenPushedOrHit) {
  ground();
  Rigidbody* rb = crate("Crate", {0, 2, 0});
  steps(50);
  EXPECT_FALSE(asleep(*rb));  // still falling or settling
  steps(200);
  ASSERT_TRUE(asleep(*rb));
  Vec3 rest = rb->transform().position();
  EXPECT_NEAR(rest.y, 0.5f, 0.02f);

  rb->add_force({3, 0, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_FALSE(asleep(*rb));
  EXPECT_GT(rb->transform().position().x, rest.x + 0.04f);

  steps(300);
  ASSERT_TRUE(asleep(*rb));
  rb->set_velocity({0, 3, 0});
  steps(1);
  EXPECT_FALSE(asleep(*rb));

  steps(300);
  ASSERT_TRUE(asleep(*rb));
  Vec3 before = rb->transform().position();
  Rigidbody* ball = crate("Falling", before + Vec3{0.4f, 3, 0});
  steps(60);
  EXPECT_TRUE(logged("Falling.collision_enter(Crate)"));
  EXPECT_GT(ball->transform().position().y, 1.2f);  // landed on the crate
  EXPECT_FALSE(asleep(*rb));

  steps(300);
  ASSERT_TRUE(asleep(*rb));
  rb->transform().set_position({5, 3, 0});  // a teleport into the air
  steps(10);
  EXPECT_LT(rb->transform().position().y, 3.0f);
}

// The same drop with a shorter sleep delay sleeps that much sooner; a higher sleep speed
// lets a body that is still drifting sleep at all.
TEST_F(GroupsAndSleep, ABodysOwnSleepDelayAndSpeedsDecideWhenItSleeps) {
  auto first_asleep = [&](float delay, float speed, Vec3 push) {
    TearDown();
    SetUp();
    ground();
    if (push != Vec3{}) physics::set_gravity({});
    Rigidbody* rb = crate("Crate", {0, 0.6f, 0});
    rb->set_sleep_delay(delay);
    rb->set_sleep_speed(speed);
    rb->set_velocity(push);
    for (int i = 0; i < 500; ++i) {
      steps(1);
      if (asleep(*rb)) return i;
    }
    return -1;
  };
  const int normal = first_asleep(2, 0.05f, {});
  const int quick = first_asleep(0.5f, 0.05f, {});
  ASSERT_GT(quick, 0);
  EXPECT_EQ(normal - quick, 75);  // 1.5 s of 0.02 s steps
  // Drifting at 0.1 m/s with nothing to stop it: asleep only when that counts as still.
  EXPECT_EQ(first_asleep(0.5f, 0.05f, {0.1f, 0, 0}), -1);
  EXPECT_NEAR(first_asleep(0.5f, 0.2f, {0.1f, 0, 0}), 25, 1);  // after its half second
}

// A static collider has no body to wake what sleeps on it: moving or removing it must, also
// after the world's list of bodies changed while they slept, and frozen sleepers too.
TEST_F(GroupsAndSleep, ASleeperFallsWhenTheStaticFloorUnderItMovesOrGoes) {
  enum How { Moved, Removed, MovedAfterBodiesChanged };
  for (How how : {Moved, Removed, MovedAfterBodiesChanged}) {
    SCOPED_TRACE(how == Moved ? "moved" : how == Removed ? "removed" : "moved after bodies changed");
    TearDown();
    SetUp();
    Object* floor = ground();
    Rigidbody* early = crate("Early", {8, 1, 0});
    Rigidbody* rb = crate("Crate", {0, 1, 0});
    Rigidbody* frozen = crate("Frozen", {3, 1, 0});
    frozen->set_freeze_when_asleep(true);
    frozen->set_sleep_delay(0.5f);
    // A static post moved far away once the frozen crate sleeps and before the other does.
    Object* post = make("Post", {15, 0.5f, 15});
    box(post, {0.5f, 1, 0.5f});
    steps(60);
    ASSERT_TRUE(frozen->is_frozen());
    ASSERT_FALSE(asleep(*rb));
    post->transform().set_position({16, 0.5f, 15});
    steps(190);
    ASSERT_TRUE(asleep(*rb));
    ASSERT_TRUE(frozen->is_frozen());
    if (how == MovedAfterBodiesChanged) {
      early->object().destroy();
      crate("Late", {-8, 5, 0});
      steps(1);
      ASSERT_TRUE(asleep(*rb));
    }
    if (how == Removed)
      floor->destroy();
    else
      floor->transform().set_position({0, -3, 0});
    steps(20);
    EXPECT_LT(rb->transform().position().y, 0.3f);
    EXPECT_LT(frozen->transform().position().y, 0.3f);
  }
}

// A trigger holds nothing up: moved over a frozen body it leaves it frozen (frozen bodies take
// no part in trigger events), while a body asleep but not frozen wakes and meets the trigger.
TEST_F(GroupsAndSleep, AMovingTriggerWakesSleepersButLeavesFrozenBodiesFrozen) {
  ground();
  Rigidbody* sleeper = crate("Sleeper", {0, 0.5f, 0});
  Rigidbody* frozen = crate("Frozen", {3, 0.5f, 0});
  for (Rigidbody* rb : {sleeper, frozen}) rb->set_sleep_delay(0.5f);
  frozen->set_freeze_when_asleep(true);
  Object* zone = make("Zone", {1.5f, 0.5f, 10});
  box(zone, {8, 2, 2}, true);
  steps(60);
  ASSERT_TRUE(asleep(*sleeper));
  ASSERT_TRUE(frozen->is_frozen());
  zone->transform().set_position({1.5f, 0.5f, 0});
  steps(2);
  EXPECT_TRUE(frozen->is_frozen());
  EXPECT_FALSE(asleep(*sleeper));
  EXPECT_TRUE(logged("Sleeper.trigger_enter(Zone)"));
  EXPECT_FALSE(logged("Frozen.trigger_enter(Zone)"));
}

}  // namespace
}  // namespace kx::testing
