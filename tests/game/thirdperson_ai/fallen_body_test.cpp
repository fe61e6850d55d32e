// A third-person soldier killed falls as a jointed ragdoll: it starts where the hips were,
// falls away from the player as one body and lies on the ground, and its bones freeze before
// the fade removes the soldier. A hit on the dead body leaves it where it lies.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics.h"
#include "game/thirdperson_ai/FallenBody.h"
#include "tests/game/thirdperson_ai/soldier_fixture.h"

namespace kx::testing {
namespace {

// The soldier's height, head to foot: a body's length.
constexpr float kBodyLength = 1.85f;

std::vector<Rigidbody*> bones_of(Object& soldier) {
  return soldier.get_component_in_children<FallenBody>(true)->object().get_components_in_children<Rigidbody>(
      true);
}

float spread(const std::vector<Rigidbody*>& bs) {
  float most = 0;
  for (Rigidbody* a : bs)
    for (Rigidbody* b : bs)
      most = std::max(most, distance(a->colliders()[0]->world_center(), b->colliders()[0]->world_center()));
  return most;
}

TEST_F(SoldierTest, AKilledSoldierFallsAsOneBodyAwayFromThePlayerAndFreezesBeforeItGoes) {
  struct Case {
    const char* template_name;
    int value_from;  // 1: a head-shot
  };
  for (const Case c : {Case{"Rifleman", 1}, Case{"Gunner", 0}, Case{"Grenadier", 1}}) {
    SCOPED_TRACE(c.template_name);
    TearDown();
    SetUp();
    load_soldier(c.template_name);
    frames(2);
    Object& soldier = *eng().find("Soldier");
    std::vector<Rigidbody*> bones = bones_of(soldier);
    ASSERT_EQ(bones.size(), 6u);
    Rigidbody* torso = soldier.get_component_in_children<FallenBody>(true)->torso.get();
    ASSERT_NE(torso, nullptr);
    const Vec3 hips = eng().find("Soldier/Body/Hips")->transform().position();

    status().ApplyDamage(10'000, c.value_from);
    frames(1);
    EXPECT_LT(distance(torso->transform().position(), hips + Vec3{0, 0.42f, 0}), 0.2f)
        << "starts at the hips";
    for (Rigidbody* b : bones) EXPECT_FALSE(b->is_kinematic()) << b->object().name();

    float worst = 0;
    int frozen_at = -1;
    const Handle<Object> alive(&soldier);
    Vec3 last_torso;
    for (int f = 0; f < 240 && alive; ++f) {  // the fade removes the soldier at 3.5 s
      worst = std::max(worst, spread(bones));
      last_torso = torso->transform().position();
      if (frozen_at < 0 &&
          std::all_of(bones.begin(), bones.end(), [](Rigidbody* b) { return b->is_frozen(); }))
        frozen_at = f;
      frames(1);
    }
    EXPECT_LT(worst, kBodyLength);
    EXPECT_GT(last_torso.z - hips.z, 0.3f) << "fell away from the player, who stands towards -z";
    EXPECT_LT(last_torso.y, 0.5f) << "lies on the ground";
    EXPECT_GE(frozen_at, 0) << "every bone frozen before the soldier is removed";
    EXPECT_FALSE(alive) << "the fade removes the soldier with its body";
  }
}

TEST_F(SoldierTest, AHitOnTheDeadBodyLeavesItWhereItLies) {
  load_soldier();
  frames(2);
  Rigidbody* torso = eng().find("Soldier")->get_component_in_children<FallenBody>(true)->torso.get();
  status().ApplyDamage(10'000, 0);
  frames(90);
  const Vec3 lying = torso->transform().position();
  status().ApplyDamage(10, 0);  // the death handling runs again, the body shown again
  frames(1);
  EXPECT_LT(distance(torso->transform().position(), lying), 0.05f);
}

}  // namespace
}  // namespace kx::testing
