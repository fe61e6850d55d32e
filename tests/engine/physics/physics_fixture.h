// Small worlds for physics tests: shapes placed by name, one physics step per frame.
#pragma once
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

// Records every contact hook as "<object>.<event>(<other object>)" in one shared list.
inline std::vector<std::string>& contact_log() {
  // A static inside an inline function is a single object for the whole program, so every test
  // file that includes this header shares the list, and lines stay in it from one test to the next
  // until someone clears it.
  static std::vector<std::string> log;
  return log;
}

class ContactRecorder : public Component {
 public:
  std::vector<Collision> collisions;  // every collision hook's argument, in order
  void on_collision_enter(const Collision& c) override { note("collision_enter", c); }
  void on_collision_stay(const Collision& c) override { note("collision_stay", c); }
  void on_collision_exit(const Collision& c) override { note("collision_exit", c); }
  void on_trigger_enter(Collider& c) override { note("trigger_enter", c); }
  void on_trigger_stay(Collider& c) override { note("trigger_stay", c); }
  void on_trigger_exit(Collider& c) override { note("trigger_exit", c); }

 private:
  // Copies the collision as well as logging it, so a test can read it after the hook has returned;
  // the trigger overload leaves only its log line.
  void note(const char* what, const Collision& c) {
    collisions.push_back(c);
    contact_log().push_back(object().name() + "." + what + "(" + c.object->name() + ")");
  }
  void note(const char* what, Collider& c) {
    contact_log().push_back(object().name() + "." + what + "(" + c.object().name() + ")");
  }
};

class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The list outlives each test, so lines left by the previous one would otherwise show up in
    // this one.
    contact_log().clear();
  }

  PhysicsWorld& world() { return *system<PhysicsWorld>(); }

  // Reads `position` in the parent's space when there is a parent, and in world space otherwise.
  Object* make(const std::string& name, Vec3 position, int layer = 0, Transform* parent = nullptr) {
    Object* o = Object::create(name, parent);
    o->set_layer(layer);
    if (parent)
      o->transform().set_local_position(position);
    else
      o->transform().set_position(position);
    return o;
  }
  BoxCollider* box(Object* o, Vec3 size, bool trigger = false) {
    auto* c = o->add_component<BoxCollider>();
    c->set_size(size);
    c->set_trigger(trigger);
    return c;
  }
  SphereCollider* sphere(Object* o, float radius, bool trigger = false) {
    auto* c = o->add_component<SphereCollider>();
    c->set_radius(radius);
    c->set_trigger(trigger);
    return c;
  }
  // `height` takes in both caps: radius 0.5 and height 2 centred at y = 1 reaches from y = 0 to y
  // = 2. `direction` picks the long axis: 0 is X, 1 is Y, 2 is Z.
  CapsuleCollider* capsule(Object* o, float radius, float height, int direction) {
    auto* c = o->add_component<CapsuleCollider>();
    c->set_radius(radius);
    c->set_height(height);
    c->set_direction(direction);
    return c;
  }
  // A 40 x 1 x 40 slab whose top is at y = 0.
  Object* ground() {
    // Half the slab's height is 0.5, so a centre at y = -0.5 brings the top to 0. It reaches 20
    // units from the origin along X and Z.
    Object* g = make("Ground", {0, -0.5f, 0});
    box(g, {40, 1, 40});
    return g;
  }
  // Frames of exactly one physics step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) eng().frame(eng().clock().fixed_delta);
  }
};

}  // namespace kx::testing
