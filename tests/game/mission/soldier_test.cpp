// Playercontrol on the ground: running between posts, the post buttons, and the keyboard
// stand-in Dummy.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/nav_mesh_walkable.h"
#include "engine/navigation/navigation_system.h"
#include "game/mission/Dummy.h"
#include "tests/game/mission/mission_fixture.h"

namespace kx::testing {
namespace {

class Soldier : public MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    Object* ground = Object::create("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<NavMeshWalkable>()->size = {100, 1, 100};
  }
  // The soldier with an agent and the orbit camera, and three posts 8 m apart along +Z.
  void make_soldier() {
    make_controller();
    make_player();
    player->_Agent = player->object().add_component<NavMeshAgent>();
    player->_Agent->speed = 6;
    orbit = piece<MouseOrbitImproved>("Cameraholder", &player->transform());
    orbit->target = Object::create("Shoulder", &player->transform());
    orbit->_Cam = piece<Camera>("Main Camera", &orbit->transform());
    player->_mouseorbitref = orbit;
    for (int i = 0; i < 3; ++i) {
      Object* post = Object::create("Post" + std::to_string(i));
      post->transform().set_position({4.0f * (i - 1), 0, 8.0f * (i + 1)});
      player->Movepoints.push_back(post);
    }
    ASSERT_TRUE(navigation()->rebuild()) << navigation()->last_error();
    frames(1);
  }
  // Frames until the soldier stops running, at most `limit` seconds.
  void run_out(double limit = 20) {
    for (int n = 0; player->IsRunning && n < limit * 60; ++n) frames(1);
  }
  MouseOrbitImproved* orbit = nullptr;
};

TEST_F(Soldier, TheOrbitCameraLeavesTheSoldierAndFollows) {
  make_soldier();
  EXPECT_EQ(orbit->transform().parent(), nullptr);
  EXPECT_TRUE(orbit->Isfollownow);
}

TEST_F(Soldier, ARunEndsWithinAUnitOfThePostFacingWhereTheCameraLooksNext) {
  make_soldier();
  ui->Moveplayertowave(player->Movepoints[0]);
  EXPECT_TRUE(player->IsRunning);
  EXPECT_FALSE(orbit->Isfollownow);
  EXPECT_TRUE(orbit->Islooknow);
  run_out();
  EXPECT_FALSE(player->IsRunning);
  EXPECT_LT(distance(player->transform().position(), player->Movepoints[0]->transform().position()), 1.0f);
  EXPECT_TRUE(orbit->Isfollownow);
  EXPECT_EQ(player->indexvalue, 0);
}

TEST_F(Soldier, ThePostButtonsStepThroughThePostsAndStopAtBothEnds) {
  make_soldier();
  ui->Moveplayertowave(player->Movepoints[0]);
  run_out();
  player->Leftbuttonclicked();
  EXPECT_FALSE(player->IsRunning);
  EXPECT_EQ(player->indexvalue, 0);
  for (int post : {1, 2}) {
    player->Rightbuttonclicked();
    EXPECT_EQ(player->indexvalue, post);
    EXPECT_EQ(player->Reachtarget, player->Movepoints[static_cast<size_t>(post)]);
    run_out();
    EXPECT_LT(distance(player->transform().position(),
                       player->Movepoints[static_cast<size_t>(post)]->transform().position()),
              1.0f);
  }
  player->Rightbuttonclicked();
  EXPECT_FALSE(player->IsRunning);
  EXPECT_EQ(player->indexvalue, 2);
  player->Leftbuttonclicked();
  EXPECT_EQ(player->indexvalue, 1);
  EXPECT_TRUE(player->IsRunning);
}

TEST_F(Soldier, RunningRefusesCrouchFireAndGrenadesAndClearsTheZoom) {
  prefs().set_int("GrenadesavailableCounterkorvantix", 3);
  make_soldier();
  player->IsZoom = true;
  player->IsFireing = true;
  ui->Moveplayertowave(player->Movepoints[2]);
  EXPECT_FALSE(player->IsZoom);
  EXPECT_FALSE(player->IsFireing);
  player->CheckCrouch();
  player->Throwgrenade();
  player->Firenow();
  EXPECT_FALSE(player->IsCrouching);
  EXPECT_FALSE(player->is_invoking("Throwgrenadenow"));
  EXPECT_FALSE(player->IsFireing);
}

TEST_F(Soldier, TheOrbitCameraTakesTheSoldiersHeadingAtCreation) {
  Object* holder = Object::create("Cameraholder");
  holder->transform().set_euler_angles({10, 0, 0});
  auto* cam = holder->add_component<MouseOrbitImproved>();
  Object* body = Object::create("Soldier");
  body->set_active(false);
  body->transform().set_euler_angles({0, 90, 0});
  auto* p = body->add_component<Playercontrol>();
  p->_mouseorbitref = cam;
  body->set_active(true);
  EXPECT_EQ(Playercontrol::Obj.get(), p);
  Vec3 e = holder->transform().euler_angles();
  EXPECT_NEAR(e.y, 90, 1e-3);
  EXPECT_NEAR(e.x, 10, 1e-3);
  frames(1);
  EXPECT_NEAR(cam->x, 90, 1e-3);
  EXPECT_NEAR(cam->y, 10, 1e-3);
}

TEST_F(Soldier, AGrenadeLeavesHalfASecondAfterThePressAlongTheCameraAt15MetresASecond) {
  prefs().set_int("GrenadesavailableCounterkorvantix", 2);
  make_soldier();
  player->grenade_template = "Handgrenade";
  player->Granadepos = Object::create("Hand", &player->transform());
  player->Granadepos->transform().set_local_position({0, 1.5f, 0.3f});
  orbit->set_enabled(false);  // hold the camera still, looking along +X
  orbit->transform().set_rotation(Quat::euler(0, 90, 0));
  player->Throwgrenade();
  seconds(0.45);
  EXPECT_EQ(prefs().get_int("GrenadesavailableCounterkorvantix"), 2);
  EXPECT_EQ(eng().find("Handgrenade"), nullptr);
  seconds(0.1);
  EXPECT_EQ(prefs().get_int("GrenadesavailableCounterkorvantix"), 1);
  Object* g = eng().find("Handgrenade");
  ASSERT_NE(g, nullptr);
  Vec3 v = g->get_component<Rigidbody>()->velocity();
  EXPECT_NEAR(v.x, 15, 0.5);
  EXPECT_NEAR(v.z, 0, 0.5);
}

TEST_F(Soldier, TheKeyboardStandInCrouchesStandsRunsAndReloads) {
  Dummy* d = piece<Dummy>("Dummy");
  d->Cameratarget = Object::create("Target", &d->transform());
  d->Cameratarget->transform().set_local_position({0.5f, 1.6f, 0});
  frames(1);
  input().feed_key_down("c");
  frames(1);
  input().feed_key_up("c");
  frames(1);
  EXPECT_TRUE(d->IsCrouching);
  EXPECT_NEAR(d->Cameratarget->transform().local_position().y, 1.35f, 1e-5);
  input().feed_key_down("v");
  frames(1);
  input().feed_key_up("v");
  frames(1);
  EXPECT_FALSE(d->IsCrouching);
  EXPECT_NEAR(d->Cameratarget->transform().local_position().y, 1.6f, 1e-5);
  input().feed_key_down("g");
  frames(1);
  input().feed_key_up("g");
  frames(1);
  EXPECT_TRUE(d->IsReloading);
  seconds(2.9);
  EXPECT_TRUE(d->IsReloading);
  seconds(0.2);
  EXPECT_FALSE(d->IsReloading);
}

}  // namespace
}  // namespace kx::testing
