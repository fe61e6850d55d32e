// The soldier's animator graph ("Enemy") has one state per state number, reached from any
// state when "AnimCount" equals that number; a state set before the frame is the
// animator's state at its end, and "AnimCount" holds the soldier's number at the end of
// every frame.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_graph.h"
#include "tests/game/thirdperson_ai/soldier_fixture.h"

namespace kx::testing {
namespace {

TEST_F(SoldierTest, TheGraphHasOneStateForEachStateNumberEnteredFromAnyStateOnAnimCount) {
  const AnimatorGraph* graph = AnimatorGraph::find("Enemy");
  ASSERT_NE(graph, nullptr);
  const int count = graph->find_parameter("AnimCount");
  ASSERT_GE(count, 0);
  EXPECT_EQ(graph->parameters[static_cast<size_t>(count)].type, ParamType::Int);
  const AnimatorLayer& base = graph->layers.at(0);
  ASSERT_EQ(base.states.size(), static_cast<size_t>(EnemyStatus::kStateCount));
  EXPECT_EQ(base.states[static_cast<size_t>(base.default_state)].name, "IdleWalk");
  for (int v = 0; v < EnemyStatus::kStateCount; ++v) {
    const std::string name = EnemyStatus::state_name(v);
    const int at = base.find_state(name);
    ASSERT_GE(at, 0) << name;
    int ways_in = 0;
    for (const AnimatorTransition& t : base.transitions) {
      if (t.to != at) continue;
      ++ways_in;
      EXPECT_EQ(t.from, -1) << name;
      ASSERT_EQ(t.conditions.size(), 1u) << name;
      EXPECT_EQ(t.conditions[0].param, count) << name;
      EXPECT_EQ(t.conditions[0].mode, ConditionMode::Equals) << name;
      EXPECT_EQ(t.conditions[0].threshold, v) << name;
      EXPECT_FALSE(t.can_transition_to_self) << name;
    }
    EXPECT_EQ(ways_in, 1) << name;
  }
}

TEST_F(SoldierTest, TheAnimatorFollowsTheStateNumberWithinTheFrame) {
  load_soldier("Rifleman", R"(":EnemyShooting": {"Sight_Distance": 0})");
  frames(1);
  auto* anim = eng().find("Soldier")->get_component<Animator>();
  for (int v = 0; v < EnemyStatus::kStateCount; ++v) {
    status().CurrentEnemyState = static_cast<EnemyStatus::EnemyState>(v);
    frames(1);
    EXPECT_EQ(anim->get_integer("AnimCount"), v);
    EXPECT_EQ(anim->state_name(), EnemyStatus::state_name(v));
  }
  // A change made after the soldier's own frame step, by the delayed return from a hit,
  // reaches the animator's number before that frame ends.
  status().CurrentEnemyState = EnemyStatus::EnemyState::StandandFire;
  frames(2);
  status().ApplyDamage(10, 0);
  for (int i = 0; i < 60; ++i) {
    frames(1);
    EXPECT_EQ(anim->get_integer("AnimCount"), status().state()) << "frame " << i;
  }
  EXPECT_EQ(status().CurrentEnemyState, EnemyStatus::EnemyState::StandandFire);
}

}  // namespace
}  // namespace kx::testing
