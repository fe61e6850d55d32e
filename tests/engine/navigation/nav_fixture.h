// Levels built in code for the navigation tests: a floor of walkable boxes, obstacle
// boxes, agents, and a build through the navigation system.
#pragma once
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/nav_mesh_walkable.h"
#include "engine/navigation/navigation_system.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

class NavTest : public EngineTest {
 protected:
  // A walkable slab whose top is at `top`, covering `size_x` by `size_z` around (x, z).
  Object* floor(float x, float z, float size_x, float size_z, float top = 0) {
    Object* o = eng().create_object("Floor");
    o->transform().set_position({x, top - 0.5f, z});
    auto* w = o->add_component<NavMeshWalkable>();
    w->size = {size_x, 1, size_z};
    return o;
  }
  Object* obstacle(Vec3 center, Vec3 size) {
    Object* o = eng().create_object("Wall");
    o->transform().set_position(center);
    o->add_component<NavMeshObstacle>()->size = size;
    return o;
  }
  NavMeshAgent* agent(Vec3 at, std::string name = "Agent") {
    Object* o = eng().create_object(std::move(name));
    o->transform().set_position(at);
    return o->add_component<NavMeshAgent>();
  }
  NavigationSystem& nav() { return *navigation(); }
  void build() { ASSERT_TRUE(nav().rebuild()) << nav().last_error(); }
  // Runs frames until the agent arrives, at most `limit` seconds; returns the frames run.
  int run_to_arrival(NavMeshAgent* a, double limit = 30) {
    int n = 0;
    const int max = static_cast<int>(limit * 60);
    while (!a->arrived() && n < max) {
      frames(1);
      ++n;
    }
    return n;
  }
  static float flat_distance(Vec3 a, Vec3 b) { return Vec2(a.x - b.x, a.z - b.z).length(); }
};

}  // namespace kx::testing
