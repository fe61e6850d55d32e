// Cameras, renderers and particle systems as scene data.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/scene/camera.h"
#include "engine/scene/particles.h"
#include "engine/scene/renderer.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// Checks cameras, mesh renderers and particle systems as components on objects of a fresh engine,
// by their fields and methods and without drawing a frame to look at. The camera tests that
// convert between pixels and world points first set the screen size on the input, since the aspect
// and the pixel range follow from it. The particle tests move game time with seconds() and watch
// whether the system still plays. This constant is the tolerance for lengths, dot products and
// ratios near 1.
constexpr float kEps = 1e-3f;

class RenderTest : public kx::testing::EngineTest {
 protected:
  // Makes a new object on each call, so the order of calls is the order in the scene, which
  // decides between several main cameras. The default tag makes the camera a candidate for
  // Camera::main().
  Camera* make_camera(const char* name, const char* tag = "MainCamera") {
    Object* o = eng().create_object(name);
    o->set_tag(tag);
    return o->add_component<Camera>();
  }
};

TEST_F(RenderTest, MainCameraIsTheEnabledOneOnAnObjectTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  make_camera("Untagged", "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  // From here one condition fails at a time: this camera has the tag and an active object but is
  // disabled, and the next is enabled on an inactive object.
  Camera* off = make_camera("Off");
  off->set_enabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* hidden = make_camera("Hidden");
  hidden->object().set_active(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* on = make_camera("On");
  EXPECT_EQ(Camera::main(), on);
  on->set_enabled(false);
  off->set_enabled(true);
  EXPECT_EQ(Camera::main(), off);
  // Two at once: the first in the scene, whichever was switched on last.
  on->set_enabled(true);
  EXPECT_EQ(Camera::main(), off);
  off->set_enabled(false);
  off->set_enabled(true);
  EXPECT_EQ(Camera::main(), off);
  // Tags count as they are now.
  off->object().set_tag("Untagged");
  EXPECT_EQ(Camera::main(), on);
  // find goes by name, so this is the first camera made, not the one that was just given the tag
  // of that name. Once tagged it stands before the others in the scene and wins.
  eng().find("Untagged")->set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), eng().find("Untagged")->get_component<Camera>());
}

TEST_F(RenderTest, ScreenRaysAndScreenPointsAreInverse) {
  input().set_screen_size({800, 600});
  Camera* cam = make_camera("Cam");
  cam->field_of_view = 50;
  cam->transform().set_position({3, 2, -10});
  cam->transform().set_euler_angles({10, 30, 0});
  // The centre, two opposite corners and a point off both axes, so that a swapped or flipped axis
  // cannot cancel out.
  for (Vec2 px : {Vec2{400, 300}, Vec2{0, 0}, Vec2{800, 600}, Vec2{120, 480}}) {
    CameraRay ray = cam->screen_point_to_ray(px);
    EXPECT_NEAR(ray.direction.length(), 1, kEps);
    // Two distances on the same ray must land on the same pixel, which shows that the ray runs
    // along the line of sight and not just through one point of it.
    for (float d : {1.0f, 25.0f}) {
      Vec3 s = cam->world_to_screen_point(ray.point(d));
      EXPECT_NEAR(s.x, px.x, 0.05f) << px.x << "," << px.y << " at " << d;
      EXPECT_NEAR(s.y, px.y, 0.05f) << px.x << "," << px.y << " at " << d;
      EXPECT_GT(s.z, 0);
      // The z of a screen point carries its depth, which is what lets the way back find the one
      // world point among those on the ray.
      Vec3 back = cam->screen_to_world_point(s);
      EXPECT_NEAR(distance(back, ray.point(d)), 0, 0.01f);
    }
  }
  CameraRay centre = cam->screen_point_to_ray({400, 300});
  EXPECT_NEAR(dot(centre.direction, cam->forward()), 1, kEps);
  // Rays begin on the near plane and not at the camera itself, so distances along a ray count from
  // there.
  EXPECT_NEAR(distance(centre.origin, cam->transform().position()), cam->near_clip_plane, kEps);
}

TEST_F(RenderTest, TheFieldOfViewIsVerticalAndTheWidthFollowsTheAspect) {
  input().set_screen_size({1000, 500});
  Camera* cam = make_camera("Cam");
  cam->field_of_view = 90;
  // Top centre: 45 degrees up. Right centre: tan = 2 (aspect 2 times tan 45).
  CameraRay top = cam->screen_point_to_ray({500, 500});
  // The camera is left unturned and looks along +z, so y against z gives the angle above the
  // horizon directly.
  EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * kRad2Deg, 45, 1e-2f);
  CameraRay right = cam->screen_point_to_ray({1000, 250});
  EXPECT_NEAR(right.direction.x / right.direction.z, 2, kEps);
  // A point behind the camera reads a negative depth.
  EXPECT_LT(cam->world_to_screen_point({0, 0, -5}).z, 0);
}

TEST_F(RenderTest, CullingMaskSelectsLayers) {
  Camera* cam = make_camera("Cam");
  EXPECT_TRUE(cam->draws_layer(0) && cam->draws_layer(31));
  // Bit n of the mask stands for layer n: this mask is 32 + 256 = 288 and lets through layers 5
  // and 8 alone.
  cam->culling_mask = (1 << 5) | (1 << 8);
  EXPECT_TRUE(cam->draws_layer(5));
  EXPECT_TRUE(cam->draws_layer(8));
  EXPECT_FALSE(cam->draws_layer(0));
  // Layers run from 0 to 31; a number past the end counts as not drawn.
  EXPECT_FALSE(cam->draws_layer(32));
}

TEST_F(RenderTest, FieldsAreReachableByName) {
  Camera* cam = make_camera("Cam");
  const ComponentType* ct = Registry::get().component("Camera");
  ASSERT_NE(ct, nullptr);
  // Writes through the registered type go by the camel-case name and must reach the same C++
  // member that the checks below read directly.
  ct->find_any_field("fieldOfView")->write(cam, Value::of(25));
  ct->find_any_field("cullingMask")->write(cam, Value::of(3));
  EXPECT_EQ(cam->field_of_view, 25);
  EXPECT_EQ(cam->culling_mask, 3);

  Object* o = eng().create_object("Box");
  auto* mr = o->add_component<MeshRenderer>();
  const ComponentType* mt = Registry::get().component("MeshRenderer");
  ASSERT_NE(mt, nullptr);
  ASSERT_NE(mt->find_any_field("materials"), nullptr);  // from the Renderer base
  EXPECT_EQ(mt->find_any_field("mesh")->read(mr).as_string(), "box");
  EXPECT_TRUE(mr->is_primitive());
  // Whether a mesh is a primitive follows from its present name, so changing the name is enough.
  mr->mesh = "Soldier_LOD0";
  EXPECT_FALSE(mr->is_primitive());
  // Asking for the base type finds the derived component.
  EXPECT_EQ(o->get_component<Renderer>(), mr);
}

TEST_F(RenderTest, MaterialIsMadeWhenMissing) {
  Object* o = eng().create_object("Body");
  auto* sk = o->add_component<SkinnedMeshRenderer>();
  EXPECT_TRUE(sk->materials.empty());
  // With an empty list material() first adds an entry, and it returns a reference into the list,
  // so the colour set here is read back from materials[0].
  sk->material().color = Color(1, 0, 0, 0.5f);
  ASSERT_EQ(sk->materials.size(), 1u);
  EXPECT_EQ(sk->materials[0].color.a, 0.5f);
}

TEST_F(RenderTest, NonLoopingParticleSystemStopsAfterItsDurationOnGameTime) {
  Object* o = eng().create_object("Smoke");
  auto* ps = o->add_component<ParticleSystem>();
  ps->loop = false;
  ps->duration = 1;
  EXPECT_TRUE(ps->is_playing());  // play_on_awake
  set_time_scale(0);
  // Three seconds would be well past the duration of 1 if paused time counted.
  seconds(3);
  EXPECT_TRUE(ps->is_playing());
  set_time_scale(1);
  seconds(0.5);
  EXPECT_TRUE(ps->is_playing());
  // 0.5 + 0.6 = 1.1 seconds of game time, just past the duration.
  seconds(0.6);
  EXPECT_FALSE(ps->is_playing());
  ps->play();
  EXPECT_TRUE(ps->is_playing());
  EXPECT_EQ(ps->time(), 0);
}

TEST_F(RenderTest, LoopingParticleSystemPlaysUntilStoppedOrSwitchedOff) {
  Object* o = eng().create_object("Fire");
  auto* ps = o->add_component<ParticleSystem>();
  ps->duration = 0.5f;
  seconds(2);
  EXPECT_TRUE(ps->is_playing());
  // After 2 seconds the time is still below the duration of 0.5, so it starts over with each loop
  // and does not add up.
  EXPECT_LT(ps->time(), 0.5f);
  ps->stop();
  EXPECT_FALSE(ps->is_playing());
  // It has to be playing again before the object is switched off, or the next check would pass
  // because of the stop() above.
  ps->play();
  o->set_active(false);
  EXPECT_FALSE(ps->is_playing());
  o->set_active(true);
  EXPECT_TRUE(ps->is_playing());  // play_on_awake again
  ps->play_on_awake = false;
  o->set_active(false);
  o->set_active(true);
  EXPECT_FALSE(ps->is_playing());
}

TEST_F(RenderTest, ParticleOperationsAreCallableByName) {
  Object* o = eng().create_object("Muzzle");
  auto* ps = o->add_component<ParticleSystem>();
  // The system is already playing from play_on_awake, so there is something to stop.
  o->send_message("Stop");
  EXPECT_FALSE(ps->is_playing());
  o->send_message("Play");
  EXPECT_TRUE(ps->is_playing());
  const ComponentType* t = Registry::get().component("ParticleSystem");
  EXPECT_EQ(t->find_any_field("isPlaying")->read(ps), Value::of(true));
}

}  // namespace
}  // namespace kx
