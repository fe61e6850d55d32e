// What the mission keeps from frame to frame instead of working it out again: rotations of
// angles that did not change, and the animator the camera's recoil goes to.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "game/mission/RotationMemo.h"
#include "tests/game/mission/mission_fixture.h"

namespace kx::testing {
namespace {

bool same_bits(Quat a, Quat b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A memo asked again and again must give exactly what the engine's function gives for each
// input in turn: a kept rotation handed out for inputs that differ in any one number (or only
// in the sign of a zero) would turn a bone or a camera the wrong way.
TEST(RotationMemo, GivesTheEngineRotationForEveryInputInTurn) {
  const Vec3 asked[] = {{10, 20, 30}, {10, 20, 30}, {11, 20, 30}, {11, 21, 30},
                        {11, 21, 31}, {11, 21, 31}, {0, 90, 0},   {-0.0f, 90, 0},
                        {0, 90, 0},   {10, 20, 30}, {0, 0, 0},    {0, 0, -0.0f}};
  EulerMemo euler;
  LookRotationMemo look, look_up;
  for (Vec3 e : asked) {
    EXPECT_TRUE(same_bits(euler(e), Quat::euler(e))) << e.x << " " << e.y << " " << e.z;
    EXPECT_TRUE(same_bits(euler(e.x, e.y, e.z), Quat::euler(e.x, e.y, e.z)));
    Vec3 forward{e.x + 1, e.y, e.z + 2};
    EXPECT_TRUE(same_bits(look(forward), Quat::look_rotation(forward))) << e.x << " " << e.y << " " << e.z;
    // The same direction with another up.
    Vec3 up = Vec3{0.1f * e.z, 1, 0.01f * e.x}.normalized();
    EXPECT_TRUE(same_bits(look_up(Vec3::forward(), up), Quat::look_rotation(Vec3::forward(), up)));
  }
}

// The camera's recoil goes to the animator at or above the camera, also after the camera moved
// to another rig, got an animator of its own or lost the one it had.
TEST_F(MissionTest, TheRecoilFollowsTheCameraToTheAnimatorAboveItNow) {
  const AnimatorGraph* graph = AnimatorGraph::find("CameraRecoil");
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->find_parameter("IsFiring") >= 0);
  auto rig = [&](const char* name) {
    Animator* a = piece<Animator>(name);
    a->controller = graph;
    return a;
  };
  Animator* first = rig("Rig A");
  Animator* second = rig("Rig B");
  auto* orbit = piece<MouseOrbitImproved>("Cameraholder");
  orbit->_Cam = piece<Camera>("Main Camera", &orbit->transform());
  make_player()->_mouseorbitref = orbit;
  frames(1);
  // The soldier takes the camera holder out of any parent as he starts.
  orbit->transform().set_parent(&first->transform());

  auto firing = [&](bool on) {
    player->IsFireing = on;
    frames(1);
  };
  firing(true);
  EXPECT_TRUE(first->get_bool("IsFiring"));
  firing(false);
  EXPECT_FALSE(first->get_bool("IsFiring"));

  orbit->transform().set_parent(&second->transform());
  firing(true);
  EXPECT_TRUE(second->get_bool("IsFiring")) << "moved to rig B";
  EXPECT_FALSE(first->get_bool("IsFiring")) << "moved to rig B";

  Animator* own = orbit->_Cam->object().add_component<Animator>();
  own->controller = graph;
  firing(false);
  EXPECT_FALSE(own->get_bool("IsFiring"));
  firing(true);
  EXPECT_TRUE(own->get_bool("IsFiring")) << "an animator on the camera itself";
  firing(false);
  EXPECT_TRUE(second->get_bool("IsFiring")) << "rig B is no longer the nearest";

  engine().destroy(own);
  frames(1);
  firing(false);
  EXPECT_FALSE(second->get_bool("IsFiring")) << "the camera's own animator is gone";
  firing(true);
  EXPECT_TRUE(second->get_bool("IsFiring")) << "the camera's own animator is gone";
}

}  // namespace
}  // namespace kx::testing
