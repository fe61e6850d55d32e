// StatePose: the bone takes the pose of each state its animator enters, and a settled pose
// holds: whatever else moves the bone, it is carried back the next frame.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_graph.h"
#include "engine/core/object.h"
#include "game/thirdperson/StatePose.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

class StatePoseTest : public EngineTest {};

TEST_F(StatePoseTest, TheBoneTakesEachStatesPoseAndIsCarriedBackOnceSettled) {
  // A soldier of the "Enemy" graph, whose states follow AnimCount (2 is Run, 4 StandandFire,
  // 6 Crouch).
  Object* root = Object::create("Soldier");
  auto* anim = root->add_component<Animator>();
  anim->controller = AnimatorGraph::find("Enemy");
  ASSERT_NE(anim->controller, nullptr);
  Object* hips = Object::create("Hips");
  hips->transform().set_parent(&root->transform());
  const Vec3 rest{0, 0.95f, 0};
  hips->transform().set_local_position(rest);
  auto* pose = root->add_component<StatePose>();
  pose->animator = anim;
  pose->bone = hips;
  pose->blend_per_second = 10;
  pose->poses = {{"Crouch", {0, -0.4f, 0}, {8, 0, 0}, 0}, {"Run", {}, {12, 0, 0}, 0}};
  frames(2);
  Transform& t = hips->transform();
  auto expect_pose = [&](Vec3 offset, Vec3 euler) {
    EXPECT_LT(distance(t.local_position(), rest + offset), 1e-3f);
    EXPECT_LT(angle_between(t.local_rotation(), Quat::euler(euler)), 0.1f);
  };

  struct Step {
    int anim_count;
    const char* state;
    Vec3 offset, euler;
  };
  for (const Step& s : {Step{6, "Crouch", {0, -0.4f, 0}, {8, 0, 0}}, Step{4, "StandandFire", {}, {}},
                        Step{2, "Run", {}, {12, 0, 0}}, Step{6, "Crouch", {0, -0.4f, 0}, {8, 0, 0}}}) {
    SCOPED_TRACE(s.state);
    anim->set_integer("AnimCount", s.anim_count);
    seconds(1.5);
    ASSERT_EQ(anim->state_name(), s.state);
    expect_pose(s.offset, s.euler);
  }

  // Settled in the crouch, the bone is moved and turned by something else: it is back at once.
  t.set_local_position(rest + Vec3{0.3f, 0.2f, 0});
  t.set_local_rotation(Quat::euler({0, 40, 0}));
  frames(1);
  expect_pose({0, -0.4f, 0}, {8, 0, 0});

  // The pose of the state it holds is changed: the bone follows.
  pose->poses[0].euler = {20, 0, 0};
  seconds(1.5);
  expect_pose({0, -0.4f, 0}, {20, 0, 0});
}

}  // namespace
}  // namespace kx::testing
