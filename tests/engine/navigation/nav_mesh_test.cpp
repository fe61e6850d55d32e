// The mesh itself: building from components, holes cut by obstacles, queries, the cache.
#include <fstream>

#include "engine/core/reflection.h"
#include "tests/engine/navigation/nav_fixture.h"

namespace kx::testing {
namespace {

// The floor spans -10 to 10 in x and z with its top at 0, so a query five units above it must come
// straight down and keep its x and z. Height gets the looser tolerance of 0.1.
TEST_F(NavTest, BuildsFromWalkableComponents) {
  floor(0, 0, 20, 20);
  build();
  ASSERT_NE(nav().mesh(), nullptr);
  EXPECT_GT(nav().mesh()->polygon_count(), 0);
  Vec3 p;
  ASSERT_TRUE(nav().mesh()->nearest_point({3, 5, 4}, p));
  EXPECT_NEAR(p.x, 3, 1e-3);
  EXPECT_NEAR(p.y, 0, 0.1);
  EXPECT_NEAR(p.z, 4, 1e-3);
  // The edge keeps the agent radius of clearance (and up to one voxel more at a ledge).
  ASSERT_TRUE(nav().mesh()->nearest_point({12, 0, 0}, p));
  // With a radius of 0.5 and a voxel of a third of that, the edge must lie between 9.333 and 9.5.
  EXPECT_LE(p.x, 10 - 0.5f + 1e-3f);
  EXPECT_GE(p.x, 10 - 0.5f - 0.5f / 3 - 1e-3f);
}

TEST_F(NavTest, ObstacleCutsAHoleWithClearance) {
  floor(0, 0, 20, 20);
  obstacle({0, 1, 0}, {2, 2, 2});
  build();
  Vec3 p;
  // The query starts inside the hole. Its result is judged by the larger of |x| and |z|, because
  // the widened box is a square: a point is outside as soon as one of the two passes 1.5, less 0.1
  // of tolerance.
  ASSERT_TRUE(nav().mesh()->nearest_point({0.2f, 0, 0.1f}, p));
  // Nearest point is outside the box widened by the radius (1 + 0.5).
  EXPECT_GE(std::max(std::fabs(p.x), std::fabs(p.z)), 1.5f - 0.1f);
}

TEST_F(NavTest, ObstacleHighOverheadLeavesTheFloor) {
  floor(0, 0, 20, 20);
  obstacle({0, 5, 0}, {2, 1, 2});  // bottom at 4.5, well above head height 2
  build();
  Vec3 p;
  // A hole would push the answer at least the box's half width away, so getting the queried point
  // back shows the floor is whole.
  ASSERT_TRUE(nav().mesh()->nearest_point({0, 0, 0}, p));
  EXPECT_LT(flat_distance(p, {0, 0, 0}), 0.01f);
}

TEST_F(NavTest, RotatedAndScaledBoxesAreTakenInWorldSpace) {
  floor(0, 0, 20, 20);
  Object* wall = obstacle({0, 1, 0}, {1, 1, 1});
  wall->transform().set_local_scale({12, 2, 1});   // 12 long along its own x
  wall->transform().set_euler_angles({0, 90, 0});  // ... which now runs along world z
  build();
  // If scale and rotation were ignored, the box would be a unit cube and the detour only about
  // 10.25 long. The bound of 10.5 rules that out; the real way round z = 6.5 is over 16.
  NavPath path = nav().mesh()->find_path({-5, 0, 0}, {5, 0, 0});
  ASSERT_TRUE(path.found());
  EXPECT_TRUE(path.complete);
  EXPECT_GT(path.length, 10.5f);  // around the wall's end at z = +-6
  Vec3 p;
  // z = 4 is beside the wall only if its long side runs along z. Half its thickness (0.5) plus the
  // radius (0.5) gives the 1.0.
  ASSERT_TRUE(nav().mesh()->nearest_point({0, 0, 4}, p));
  EXPECT_GE(std::fabs(p.x), 1.0f - 0.1f);
}

TEST_F(NavTest, UnconnectedIslandGivesAPartialPath) {
  floor(0, 0, 10, 10);
  floor(30, 0, 10, 10);
  build();
  // The islands cover x from -5 to 5 and from 25 to 35. An unreachable goal still yields a path,
  // so callers must look at complete as well as found(). The path stops at 5 less the radius, 4.5.
  NavPath path = nav().mesh()->find_path({0, 0, 0}, {30, 0, 0});
  ASSERT_TRUE(path.found());
  EXPECT_FALSE(path.complete);
  EXPECT_NEAR(path.corners.back().x, 4.5f, 0.2f);  // the near edge of the first island
}

TEST_F(NavTest, StepsUpToStepHeightOnly) {
  floor(0, 0, 10, 10);
  floor(10, 0, 10, 10, 0.3f);  // a low step: connected
  floor(0, 10, 10, 10, 1.5f);  // a ledge: not connected
  // The three slabs touch edge to edge, so only the difference in height, 0.3 or 1.5, decides
  // whether they join.
  build();
  EXPECT_TRUE(nav().mesh()->find_path({0, 0, 0}, {10, 0.3f, 0}).complete);
  EXPECT_FALSE(nav().mesh()->find_path({0, 0, 0}, {0, 1.5f, 10}).complete);
}

TEST_F(NavTest, SurfaceSettingsAndAreaAreUsed) {
  floor(0, 0, 40, 40);
  Object* s = eng().create_object("Surface");
  auto* surface = s->add_component<NavMeshSurface>();
  surface->agent_radius = 1.0f;
  surface->size = {20, 10, 20};
  build();
  Vec3 p;
  // x = 15 is on the floor but outside the surface's area, which ends at 10. The answer must lie
  // between 8.667 and 9.
  ASSERT_TRUE(nav().mesh()->nearest_point({15, 0, 0}, p));
  // Clipped to the area, then the wider radius (and a voxel of a third of it).
  EXPECT_LE(p.x, 10 - 1.0f + 1e-3f);
  EXPECT_GE(p.x, 10 - 1.0f - 1.0f / 3 - 1e-3f);
}

TEST_F(NavTest, RebuildIsCachedByContent) {
  // The cache is shared by the whole process, so without this a mesh kept from an earlier test
  // could answer the first build.
  NavMesh::clear_cache();
  floor(0, 0, 20, 20);
  Object* wall = obstacle({0, 1, 0}, {1, 2, 10});
  build();
  const uint64_t first = nav().mesh()->hash();
  EXPECT_FALSE(nav().mesh()->from_cache());
  build();
  EXPECT_TRUE(nav().mesh()->from_cache());
  EXPECT_EQ(nav().mesh()->hash(), first);
  // Moving the wall changes the geometry and with it the hash, so the kept mesh must not be used.
  wall->transform().set_position({2, 1, 0});
  build();
  EXPECT_FALSE(nav().mesh()->from_cache());
  EXPECT_NE(nav().mesh()->hash(), first);
  // A cached mesh answers exactly as a fresh one.
  wall->transform().set_position({0, 1, 0});
  // The first layout is found again although another one has been built since.
  build();
  EXPECT_TRUE(nav().mesh()->from_cache());
  NavPath cached = nav().mesh()->find_path({-5, 0, 0}, {5, 0, 0});
  NavMesh::clear_cache();
  build();
  NavPath fresh = nav().mesh()->find_path({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(cached.corners.size(), fresh.corners.size());
  // Compared exactly, with no tolerance: the same content has to give the same path to the last
  // bit.
  EXPECT_EQ(cached.length, fresh.length);
}

TEST_F(NavTest, FailedBuildIsReportedAndLeavesNoMesh) {
  floor(0, 0, 20, 20);
  build();
  Object* s = eng().create_object("Surface");
  s->add_component<NavMeshSurface>()->agent_radius = 0;
  // rebuild() is called directly because build() asserts success. The mesh from the first build
  // must be dropped too, so that nobody walks on one that no longer matches the level.
  EXPECT_FALSE(nav().rebuild());
  EXPECT_EQ(nav().mesh(), nullptr);
  EXPECT_NE(nav().last_error().find("radius"), std::string::npos);
  EXPECT_EQ(eng().log().count("navigation: the mesh could not be built"), 1u);
}

TEST_F(NavTest, DisabledAndInactiveGeometryIsLeftOut) {
  floor(0, 0, 20, 20);
  // The wall is 30 long on a floor of 20, so once active it cuts the floor in two and no way round
  // is left.
  Object* wall = obstacle({0, 1, 0}, {1, 2, 30});
  wall->set_active(false);
  build();
  EXPECT_NEAR(nav().mesh()->find_path({-5, 0, 0}, {5, 0, 0}).length, 10, 1e-3);
  wall->set_active(true);
  build();
  EXPECT_FALSE(nav().mesh()->find_path({-5, 0, 0}, {5, 0, 0}).complete);
}

TEST_F(NavTest, ExtraGeometrySourceIsGathered) {
  add_nav_geometry_source("test-extra", [](NavGeometry& g) {
    g.walkable.push_back({{0, -0.5f, 0}, Quat::identity(), {10, 0.5f, 10}});
  });
  // A failed assertion inside build() returns only from build(), so the source is still removed
  // below.
  build();  // no component geometry at all
  remove_nav_geometry_source("test-extra");
  Vec3 p;
  EXPECT_TRUE(nav().mesh()->nearest_point({5, 0, 5}, p));
}

TEST_F(NavTest, SceneLoadBuildsTheMeshAndAgentsStandOnIt) {
  const std::string path = temp_file("nav_scene_load.json");
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is loaded.
  std::ofstream(path) << R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "NavMeshWalkable", "size": [30, 1, 30]}]},
    {"name": "Surface", "components": [{"type": "NavMeshSurface", "agentRadius": 0.4}]},
    {"name": "Soldier", "position": [2, 1.5, 3],
     "components": [{"type": "NavMeshAgent", "speed": 6, "stoppingDistance": 0.5, "isStopped": false}]}
  ]})";
  eng().load_scene_file(path, "NavScene");
  ASSERT_NE(nav().mesh(), nullptr);
  Object* soldier = eng().find("Soldier");
  ASSERT_NE(soldier, nullptr);
  auto* a = soldier->get_component<NavMeshAgent>();
  // Nothing here calls build(): loading the scene made the mesh and brought the soldier down from
  // 1.5 to the ground's top at 0.
  EXPECT_TRUE(a->is_on_nav_mesh());
  EXPECT_NEAR(soldier->transform().position().y, 0, 0.1);
  EXPECT_EQ(a->speed, 6);
  EXPECT_EQ(a->stopping_distance, 0.5f);
}

TEST_F(NavTest, ScenarioNamesAreRegistered) {
  const ComponentType* t = Registry::get().component("NavMeshAgent");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"isStopped", "speed", "destination", "remainingDistance", "stoppingDistance",
                        "acceleration", "angularSpeed", "velocity", "hasPath", "autoBraking", "pathPending"})
    EXPECT_NE(t->find_any_field(f), nullptr) << f;

  floor(0, 0, 20, 20);
  build();
  NavMeshAgent* a = agent({0, 0, 0});
  // Writing "destination" by name plans a path, as set_destination does.
  t->find_any_field("destination")->write(static_cast<Component*>(a), Value::of(Vec3{5, 0, 0}));
  EXPECT_TRUE(a->has_path());
  EXPECT_NEAR(t->find_any_field("remainingDistance")->read(static_cast<Component*>(a)).as_number(), 5, 1e-3);
  EXPECT_EQ(t->find_any_field("hasPath")->read(static_cast<Component*>(a)).as_bool(), true);
  t->find_any_field("isStopped")->write(static_cast<Component*>(a), Value::of(true));
  EXPECT_TRUE(a->is_stopped);
}

}  // namespace
}  // namespace kx::testing

namespace kx::testing {
namespace {

TEST_F(NavTest, LargeLevelIsStitchedAcrossTiles) {
  floor(0, 0, 120, 120);
  build();
  // Corner to corner over several tiles: straight, complete, and walkable all the way.
  NavPath path = nav().mesh()->find_path({-55, 0, -55}, {55, 0, 55});
  ASSERT_TRUE(path.found());
  EXPECT_TRUE(path.complete);
  // The diagonal is about 155.56 long; a path that zigzags at tile borders would exceed the small
  // tolerance.
  EXPECT_NEAR(path.length, std::sqrt(2.0f) * 110, 0.05f);
  NavMeshAgent* a = agent({-55, 0, -55});
  // At 20 units a second the walk takes about 8 seconds, well within the limit of 20.
  a->speed = 20;
  a->acceleration = 100;
  ASSERT_TRUE(a->set_destination({55, 0, 55}));
  run_to_arrival(a, 20);
  EXPECT_TRUE(a->arrived());
  EXPECT_LT(flat_distance(a->transform().position(), {55, 0, 55}), 1e-3f);
}

}  // namespace
}  // namespace kx::testing

namespace kx::testing {
namespace {

TEST_F(NavTest, BrokenBoxesFailTheBuildWithTheirPlace) {
  struct Case {
    const char* what;
    NavBox bad;
    bool obstacle;
    const char* expected;
  };
  const NavBox ground{{0, -0.5f, 0}, Quat::identity(), {10, 0.5f, 10}};
  const Case cases[] = {
      {"not a number", {{NAN, 0, 0}, Quat::identity(), {1, 1, 1}}, true, "obstacle box 0"},
      {"infinite size", {{0, 0, 0}, Quat::identity(), {INFINITY, 1, 1}}, false, "walkable box 1"},
      {"absurdly far", {{3e7f, 0, 0}, Quat::identity(), {1, 1, 1}}, true, "obstacle box 0"},
  };
  // Boxes are numbered within their own list. The good ground is walkable box 0, so a bad walkable
  // box is number 1, while a bad obstacle is number 0.
  for (const Case& c : cases) {
    NavGeometry g;
    g.walkable.push_back(ground);
    (c.obstacle ? g.obstacles : g.walkable).push_back(c.bad);
    std::string error;
    EXPECT_EQ(NavMesh::build(g, NavBuildSettings{}, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace kx::testing
