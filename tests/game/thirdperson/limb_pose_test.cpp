// LimbPose: the limbs of a soldier of simple parts swing by its animator's state, and only
// the limbs move.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/animator_graph.h"
#include "engine/core/object.h"
#include "game/thirdperson/LimbPose.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using Limb = LimbPose::Limb;

TEST(LimbPoseMotion, EachStateMovesTheLimbsItShould) {
  struct Case {
    const char* state;
    float stride;
    bool kneel, reload, throw_arm, hit;
  };
  for (const Case& c : {
           Case{"IdleWalk", 22, false, false, false, false},
           Case{"Walk", 22, false, false, false, false},
           Case{"Run", 38, false, false, false, false},
           Case{"RunandFire", 38, false, false, false, false},
           Case{"G_Run", 38, false, false, false, false},
           Case{"RunReload", 38, false, true, false, false},
           Case{"StandandFire", 0, false, false, false, false},
           Case{"Crouch", 0, true, false, false, false},
           Case{"CrouchReload", 0, true, true, false, false},
           Case{"CrouchHit", 0, true, false, false, true},
           Case{"StandReload", 0, false, true, false, false},
           Case{"G_Throw", 0, false, false, true, false},
           Case{"Grenade", 0, false, false, true, false},
           Case{"Hurt", 0, false, false, false, true},
           Case{"Hit2", 0, false, false, false, true},
           // The dead lie still, whatever else their state's name says.
           Case{"CrouchDeath", 0, false, false, false, false},
           Case{"CrouchHeadshot", 0, false, false, false, false},
           Case{"Dead", 0, false, false, false, false},
           Case{"", 0, false, false, false, false},
       }) {
    SCOPED_TRACE(c.state);
    LimbPose::Motion m = LimbPose::motion_of(c.state);
    EXPECT_EQ(m.stride, c.stride);
    EXPECT_EQ(m.kneel, c.kneel);
    EXPECT_EQ(m.reload, c.reload);
    EXPECT_EQ(m.throw_arm, c.throw_arm);
    EXPECT_EQ(m.hit, c.hit);
  }
}

TEST(LimbPoseMotion, LegsStrideAgainstEachOtherAndTheThrowGoesOverTheShoulder) {
  LimbPose::Motion run = LimbPose::motion_of("Run");
  for (float t : {0.1f, 0.25f, 0.6f, 0.8f}) {
    SCOPED_TRACE(t);
    float left = LimbPose::turn_of(run, Limb::LeftLeg, t).x,
          right = LimbPose::turn_of(run, Limb::RightLeg, t).x;
    EXPECT_NEAR(left, -right, 1e-4f);
    EXPECT_GT(std::fabs(left), 10);
  }
  // A quarter clip apart the stride has gone from one foot forward to the other.
  EXPECT_LT(LimbPose::turn_of(run, Limb::LeftLeg, 0.25f).x * LimbPose::turn_of(run, Limb::LeftLeg, 0.75f).x,
            0);

  LimbPose::Motion toss = LimbPose::motion_of("G_Throw");
  EXPECT_LT(LimbPose::turn_of(toss, Limb::RightArm, 0.5f).x, -100);  // raised high
  EXPECT_EQ(LimbPose::turn_of(toss, Limb::LeftArm, 0.5f), Vec3{});   // the other hand keeps the gun
  EXPECT_EQ(LimbPose::turn_of(toss, Limb::LeftLeg, 0.5f), Vec3{});

  LimbPose::Motion kneel = LimbPose::motion_of("Crouch");
  EXPECT_LT(LimbPose::turn_of(kneel, Limb::LeftLeg, 0.3f).x, -60);  // the thigh forward
  EXPECT_GT(LimbPose::turn_of(kneel, Limb::RightLeg, 0.3f).x, 0);   // the knee down behind
}

class LimbPoseTest : public EngineTest {};

TEST_F(LimbPoseTest, TheLimbsFollowTheStateFrameByFrameAndTheRestOfTheBodyStays) {
  // A soldier of the "Enemy" graph, whose states follow AnimCount (2 is Run, 4 StandandFire,
  // 6 Crouch); it starts walking.
  Object* root = Object::create("Soldier");
  auto* anim = root->add_component<Animator>();
  anim->controller = AnimatorGraph::find("Enemy");
  ASSERT_NE(anim->controller, nullptr);
  Object* look = Object::create("Look");
  look->transform().set_parent(&root->transform());
  auto limb = [&](const char* name, Vec3 at, Vec3 rest) {
    Object* o = Object::create(name);
    o->transform().set_parent(&look->transform());
    o->transform().set_local_position(at);
    o->transform().set_local_rotation(Quat::euler(rest));
    return &o->transform();
  };
  Transform* left_leg = limb("Left Leg", {-0.1f, 0, 0}, {});
  Transform* right_leg = limb("Right Leg", {0.1f, 0, 0}, {});
  Object* shoulder = Object::create("Shoulder");
  shoulder->transform().set_parent(&look->transform());
  Transform* left_arm = limb("Left Arm", {-0.2f, 0.6f, 0}, {-70, 28, 0});
  left_arm->set_parent(&shoulder->transform(), false);  // found at any depth
  Transform* torso = limb("Torso", {0, 0.4f, 0}, {});
  auto* pose = look->add_component<LimbPose>();
  pose->animator = anim;
  frames(2);

  // Firing where it stands (4, StandandFire): every limb eases back to rest.
  anim->set_integer("AnimCount", 4);
  seconds(1.0);
  ASSERT_EQ(anim->state_name(), "StandandFire");
  const Quat arm_rest = Quat::euler({-70, 28, 0});
  EXPECT_LT(angle_between(left_leg->local_rotation(), Quat::identity()), 0.5f);
  EXPECT_LT(angle_between(left_arm->local_rotation(), arm_rest), 0.5f);

  // Running: the legs swing apart, one forward as the other goes back, and keep changing.
  anim->set_integer("AnimCount", 2);
  frames(1);
  ASSERT_EQ(anim->state_name(), "Run");
  float widest = 0;
  int forward_left = 0, forward_right = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    Vec3 l = left_leg->local_rotation() * Vec3::down(), r = right_leg->local_rotation() * Vec3::down();
    widest = std::max(widest, angle_between(left_leg->local_rotation(), right_leg->local_rotation()));
    if (l.z > r.z + 0.05f) ++forward_left;
    if (r.z > l.z + 0.05f) ++forward_right;
  }
  EXPECT_GT(widest, 40);
  EXPECT_GT(forward_left, 10);
  EXPECT_GT(forward_right, 10);

  // Crouching: the left thigh comes forward and stays there.
  anim->set_integer("AnimCount", 6);
  seconds(1.0);
  ASSERT_EQ(anim->state_name(), "Crouch");
  Vec3 foot = left_leg->local_rotation() * Vec3::down();
  EXPECT_GT(foot.z, 0.8f);
  seconds(0.5);
  EXPECT_NEAR((left_leg->local_rotation() * Vec3::down()).z, foot.z, 0.02f);

  // Nothing but the limbs turned or moved.
  EXPECT_EQ(torso->local_rotation(), Quat::identity());
  EXPECT_EQ(left_leg->local_position(), (Vec3{-0.1f, 0, 0}));
  EXPECT_EQ(look->transform().local_rotation(), Quat::identity());
}

}  // namespace
}  // namespace kx::testing
