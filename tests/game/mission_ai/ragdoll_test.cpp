// The soldiers of the real mission scene die as jointed ragdolls: shot in the head they
// fall as one body along the shot, and once at rest their bones sleep and freeze.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics.h"
#include "game/mission/Hitbox.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// The soldier's height, head to foot: a body's length.
constexpr float kBodyLength = 1.85f;

class Ragdolls : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UIcontrol::Levelselected = 1;
    eng().load_scene_now("THEME1");
    frames(2);
  }
  AIbehaviour* soldier(size_t i) {
    auto& all = UIcontrol::Obj->AllAIagents;
    return i < all.size() ? dynamic_cast<AIbehaviour*>(all[i].get()) : nullptr;
  }
  static std::vector<Rigidbody*> bones(AIbehaviour& s) {
    std::vector<Rigidbody*> out;
    for (auto& b : s.Ragdollobjects) out.push_back(b.get());
    return out;
  }
  // The greatest distance between the centres of two bones' colliders.
  static float spread(const std::vector<Rigidbody*>& bs) {
    float most = 0;
    for (Rigidbody* a : bs)
      for (Rigidbody* b : bs)
        most = std::max(most, distance(a->colliders()[0]->world_center(), b->colliders()[0]->world_center()));
    return most;
  }
  static Vec3 middle(const std::vector<Rigidbody*>& bs) {
    Vec3 sum;
    for (Rigidbody* b : bs) sum += b->transform().position();
    return sum / static_cast<float>(bs.size());
  }
};

TEST_F(Ragdolls, AHeadShotFellsTheSoldierAsOneBodyAlongTheShot) {
  const Vec3 shots[] = {{1, 0, 0}, {0, 0, -1}, {-0.6f, -0.2f, 0.77f}};
  ASSERT_NE(soldier(2), nullptr);
  std::vector<std::vector<Rigidbody*>> dead;
  std::vector<Vec3> start;
  for (size_t i = 0; i < 3; ++i) {
    AIbehaviour* s = soldier(0);  // the list loses each soldier as it dies
    dead.push_back(bones(*s));
    start.push_back(middle(dead.back()));
    Hitbox* head = s->Ragdollobjects[2]->object().get_component<Hitbox>();
    ASSERT_EQ(head->object().tag(), "Neckhead");
    head->Applydamage(400, shots[i], nullptr);
    ASSERT_TRUE(s->IsDead);
  }
  const float rest_spread = spread(dead[0]);
  float worst = 0;
  std::vector<int> frozen_at(dead.size(), -1);
  for (int f = 0; f < 6 * 60; ++f) {
    frames(1);
    for (size_t i = 0; i < dead.size(); ++i) {
      worst = std::max(worst, spread(dead[i]));
      bool all = std::all_of(dead[i].begin(), dead[i].end(), [](Rigidbody* b) { return b->is_frozen(); });
      if (all && frozen_at[i] < 0) frozen_at[i] = f;
    }
  }
  EXPECT_LT(worst, kBodyLength) << "standing, the bones spread over " << rest_spread;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Vec3 moved = middle(dead[i]) - start[i];
    Vec3 along{shots[i].x, 0, shots[i].z};
    EXPECT_GT(dot(moved, along.normalized()), 0.3f) << "fell along the shot";
    EXPECT_LT(middle(dead[i]).y, 0.6f) << "lies on the ground";
    // About a second to fall, then asleep and frozen well within three seconds of rest.
    EXPECT_GE(frozen_at[i], 0);
    EXPECT_LT(frozen_at[i], 4 * 60) << "frames from the shot until every bone is frozen";
    for (Rigidbody* b : dead[i]) {
      EXPECT_TRUE(b->is_frozen()) << b->object().name();
      EXPECT_FALSE(b->is_kinematic());
    }
  }
}

// A frozen soldier still lies in the way of shots, as before it froze.
TEST_F(Ragdolls, AFrozenBodyStillStopsShots) {
  AIbehaviour* s = soldier(0);
  std::vector<Rigidbody*> b = bones(*s);
  s->Ragdollobjects[2]->object().get_component<Hitbox>()->Applydamage(400, {1, 0, 0}, nullptr);
  frames(8 * 60);
  ASSERT_TRUE(b[1]->is_frozen());
  Vec3 chest = b[1]->colliders()[0]->world_center();
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(chest + Vec3{0, 5, 0}, {0, -1, 0}, hit, 10, layer_mask({"Enemy"})));
  EXPECT_EQ(hit.rigidbody, b[1]);
  EXPECT_EQ(hit.object->tag(), "Hitbox");
}

}  // namespace
}  // namespace kx::testing
