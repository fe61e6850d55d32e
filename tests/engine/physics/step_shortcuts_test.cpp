// The step spares Bullet work for kinematic bodies whose results it knows (their
// broadphase boxes, the velocities of bodies that have not moved). The same world played
// with and without that must give the same steps to the bit: poses, velocities, contacts,
// the broadphase's pairs and its record of which proxies moved when.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <sstream>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

std::string bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  std::ostringstream s;
  s << std::hex << u;
  return s.str();
}
std::string bits(Vec3 v) {
  return bits(v.x) + "," + bits(v.y) + "," + bits(v.z);
}
std::string bits(const btVector3& v) {
  return bits(Vec3{v.x(), v.y(), v.z()});
}

// The name of the object behind a Bullet collision object.
std::string owner_name(const btCollisionObject* o) {
  if (o->getUserIndex() == 1) return static_cast<Collider*>(o->getUserPointer())->object().name();
  if (o->getUserIndex() == 2) return static_cast<Rigidbody*>(o->getUserPointer())->object().name();
  return "?";
}

class StepShortcuts : public PhysicsTest {
 protected:
  struct Run {
    std::vector<std::string> frames;
    uint64_t shortcuts = 0;
  };

  // A fresh engine each time, so that both runs start from the same state.
  Run play(bool shortcuts) {
    engine_.reset();
    Registry::get().reset_statics();
    engine_ = std::make_unique<Engine>();
    engine_->log().set_level(LogLevel::Off);
    contact_log().clear();
    world().set_step_shortcuts(shortcuts);

    ground();
    // A platform carrying a crate, moving now and then.
    Object* platform = make("Platform", {0, 0.3f, 0});
    box(platform, {3, 0.5f, 3});
    platform->add_component<Rigidbody>()->set_kinematic(true);
    Object* crate = make("Crate", {0.2f, 1.1f, 0});
    box(crate, {0.8f, 0.8f, 0.8f});
    crate->add_component<ContactRecorder>();
    crate->add_component<Rigidbody>();
    // An arm of two shapes with a trigger riding on it, swinging into a ball.
    Object* arm = make("Arm", {4, 1, 0});
    capsule(arm, 0.2f, 2, 0);
    Object* hand = make("Hand", {1.2f, 0, 0}, 0, &arm->transform());
    sphere(hand, 0.3f);
    Object* sensor = make("Sensor", {-1, 0, 0}, 0, &arm->transform());
    sphere(sensor, 0.4f, true);
    sensor->add_component<ContactRecorder>();
    arm->add_component<Rigidbody>()->set_kinematic(true);
    Object* ball = make("Ball", {5.2f, 0.5f, 0.6f});
    sphere(ball, 0.5f);
    ball->add_component<ContactRecorder>();
    ball->add_component<Rigidbody>();
    Object* tag = make("Tag", {0, 0.6f, 0}, 0, &ball->transform());
    sphere(tag, 0.2f, true);
    // A knob rescaled, let fall and caught again.
    Object* knob = make("Knob", {-4, 2, 0});
    sphere(knob, 0.4f);
    auto* knob_body = knob->add_component<Rigidbody>();
    knob_body->set_kinematic(true);

    Run run;
    for (int f = 0; f < 120; ++f) {
      // Moves come in bursts with still spells between, some shown to a query before the
      // step and moved again after it.
      bool burst = (f / 10) % 3 != 1;
      if (burst) {
        platform->transform().set_position({0.02f * static_cast<float>(f % 17), 0.3f, 0});
        arm->transform().set_euler_angles({0, 0, 3.0f * static_cast<float>(f % 23)});
      }
      RaycastHit hit;
      physics::raycast({-6, 0.6f, 0}, Vec3::right(), hit, 20, kAllLayers);
      if (burst && f % 2) arm->transform().set_position({4, 1 + 0.01f * static_cast<float>(f % 5), 0});
      if (f == 40) knob->transform().set_local_scale({1.5f, 1.5f, 1.5f});
      if (f == 60) knob_body->set_kinematic(false);
      if (f == 80) knob_body->set_kinematic(true);
      if (f > 80 && f % 3 == 0)
        knob->transform().set_position({-4, 2 + 0.05f * static_cast<float>(f % 4), 0});
      steps(1);
      run.frames.push_back(snapshot(f));
    }
    run.shortcuts = world().shortcut_count();
    return run;
  }

  std::string snapshot(int frame) {
    std::ostringstream s;
    s << "frame " << frame << "\n";
    for (const char* name : {"Platform", "Crate", "Arm", "Ball", "Knob"}) {
      Object* o = eng().find(name);
      auto* rb = o->get_component<Rigidbody>();
      s << name << " p " << bits(o->transform().position()) << " q "
        << bits(Vec3{o->transform().rotation().x, o->transform().rotation().y, o->transform().rotation().z})
        << bits(o->transform().rotation().w) << " v " << bits(rb->velocity()) << " w "
        << bits(rb->angular_velocity()) << "\n";
    }
    btDiscreteDynamicsWorld& bw = world().bullet();
    auto& objects = bw.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      const btBroadphaseProxy* p = objects[i]->getBroadphaseHandle();
      s << owner_name(objects[i]) << " box " << bits(p->m_aabbMin) << " " << bits(p->m_aabbMax) << " stage "
        << static_cast<const btDbvtProxy*>(p)->stage << "\n";
    }
    auto& bp = static_cast<btDbvtBroadphase&>(*bw.getBroadphase());
    for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage) {
      s << "stage " << stage << ":";
      for (const btDbvtProxy* p = bp.m_stageRoots[stage]; p; p = p->links[1])
        s << " " << owner_name(static_cast<const btCollisionObject*>(p->m_clientObject));
      s << "\n";
    }
    auto& pairs = bw.getPairCache()->getOverlappingPairArray();
    s << "pairs:";
    for (int i = 0; i < pairs.size(); ++i)
      s << " " << owner_name(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)) << "-"
        << owner_name(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
    s << "\ncontacts:";
    for (const std::string& line : contact_log()) s << " " << line;
    contact_log().clear();
    return s.str();
  }
};

TEST_F(StepShortcuts, KinematicBodiesStepTheSameWithAndWithoutThem) {
  Run plain = play(false);
  Run spared = play(true);
  EXPECT_EQ(plain.shortcuts, 0u);
  // Both kinds of shortcut come up: boxes every step, velocities in the still spells.
  EXPECT_GT(spared.shortcuts, 200u);
  ASSERT_EQ(plain.frames.size(), spared.frames.size());
  for (size_t i = 0; i < plain.frames.size(); ++i) ASSERT_EQ(plain.frames[i], spared.frames[i]);
  // The world did something worth comparing: the crate rode, the arm hit the ball.
  EXPECT_NE(plain.frames.back().find("Crate"), std::string::npos);
  EXPECT_NE(plain.frames[0], plain.frames[50]);
}

}  // namespace
}  // namespace kx::testing
