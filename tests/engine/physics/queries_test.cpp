/*
 * Checks rays, lines and sphere overlaps against one fixed scene, which is built anew for each
 * test and each table row. Three tables hold the inputs beside the expected object names, and for
 * rays also the distance and normal; one parameterised test per table runs the rows. The single
 * tests then change the scene by moving, rescaling, disabling, relayering or destroying objects,
 * and query again, mostly without a frame in between. Expected numbers follow from the positions
 * and sizes given in Queries::SetUp, so a change there means working out the rows again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

// These are layer indexes, not masks: a query that wants only this layer passes 1 << 9, which is
// 512.
constexpr int kEnemy = 9;
constexpr int kBarrier = 10;

// Seen from the start line z = -5 looking along +Z at height 1:
//   Zone (trigger box, z 1.5..2.5) - Wall (Barrier box, z 4.5..5.5) - Ball (Enemy sphere,
//   z 9..11). Off to the sides: Pillar (capsule at x = 5), Ghost (Ignore Raycast sphere at
//   x = -5), Big (sphere of radius 0.5 scaled by 2 at x = 10) and Turned (cube turned 45
//   degrees at x = -10). The ground's top is y = 0.
class Queries : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Overlap results are expected in creation order, so the order of these calls is part of the
    // expected lists: Ground, Wall, Ball, Zone, Pillar, Ghost, Big, Turned.
    ground();
    box(make("Wall", {0, 1, 5}, kBarrier), {4, 2, 1});
    sphere(make("Ball", {0, 1, 10}, kEnemy), 1);
    box(make("Zone", {0, 1, 2}), {2, 2, 1}, true);
    capsule(make("Pillar", {5, 1, 0}), 0.5f, 2, 1);
    sphere(make("Ghost", {-5, 1, 0}, kIgnoreRaycastLayer), 1);
    Object* big = make("Big", {10, 1, 0});
    // Radius 0.5 times scale 2 gives a world radius of 1, so the near side lies at z = -1. If the
    // scale were ignored, a ray from z = -5 would report 4.5 instead of 4.
    big->transform().set_local_scale({2, 2, 2});
    sphere(big, 0.5f);
    Object* turned = make("Turned", {-10, 1, 0});
    // Turned by 45 degrees, the 2 x 2 footprint points an edge at -Z. That edge is half a diagonal
    // from the centre, at z = -1.414.
    turned->transform().set_euler_angles({0, 45, 0});
    box(turned, {2, 2, 2});
  }
};

struct RayCase {
  const char* what;
  Vec3 origin, direction;
  float max_distance;
  int mask;
  QueryTriggers triggers;
  const char* hit;  // object name, "" for a miss
  // Distance and normal are compared only when a hit is expected, so rows for a miss leave them at
  // 0 and {}.
  float distance;
  Vec3 normal;
};

// About 0.7071, the size of the x and z parts of a unit normal that points halfway between two
// axes.
const float kDiag = std::sqrt(0.5f);

// Each distance runs from the origin to the near surface. From z = -5, Zone's face at 1.5 gives
// 6.5, Wall's at 4.5 gives 9.5 and Ball's at 9 gives 14, so a range of 14 still hits and 13.9 does
// not. A shape that holds the origin is skipped: from z = 5 inside Wall the next surface is
// Ball's, 4 away. For Turned the ray passes 0.5 beside the edge, where the slanted face has drawn
// back by 0.5 to z = -0.914, so the distance is 4.086.
const RayCase kRays[] = {
    {"nearest is the trigger",
     {0, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Zone",
     6.5f,
     {0, 0, -1}},
    {"triggers ignored",
     {0, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Ignore,
     "Wall",
     9.5f,
     {0, 0, -1}},
    {"direction need not be unit",
     {0, 1, -5},
     {0, 0, 7},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Ignore,
     "Wall",
     9.5f,
     {0, 0, -1}},
    {"mask keeps one layer",
     {0, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     1 << kEnemy,
     QueryTriggers::Hit,
     "Ball",
     14,
     {0, 0, -1}},
    {"short of the masked target", {0, 1, -5}, {0, 0, 1}, 13.9f, 1 << kEnemy, QueryTriggers::Hit, "", 0, {}},
    {"reaches exactly", {0, 1, -5}, {0, 0, 1}, 14, 1 << kEnemy, QueryTriggers::Hit, "Ball", 14, {0, 0, -1}},
    {"starting inside the wall skips it",
     {0, 1, 5},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Ball",
     4,
     {0, 0, -1}},
    {"starting inside the trigger skips it",
     {0, 1, 2},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Wall",
     2.5f,
     {0, 0, -1}},
    {"starting inside the ball and leaving",
     {0, 1, 10},
     {0, 0, 1},
     physics::kInfinity,
     kAllLayers,
     QueryTriggers::Hit,
     "",
     0,
     {}},
    {"down onto the ground",
     {0, 5, 0},
     {0, -1, 0},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Ground",
     5,
     {0, 1, 0}},
    {"away from everything",
     {0, 5, 0},
     {0, 1, 0},
     physics::kInfinity,
     kAllLayers,
     QueryTriggers::Hit,
     "",
     0,
     {}},
    {"capsule side",
     {0, 1, 0},
     {1, 0, 0},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Pillar",
     4.5f,
     {-1, 0, 0}},
    {"capsule cap",
     {5, 5, 0},
     {0, -1, 0},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Pillar",
     3,
     {0, 1, 0}},
    {"ignore-raycast layer left out by default",
     {-5, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "",
     0,
     {}},
    {"ignore-raycast layer seen with every layer",
     {-5, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     kAllLayers,
     QueryTriggers::Hit,
     "Ghost",
     4,
     {0, 0, -1}},
    {"scale grows the sphere",
     {10, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Big",
     4,
     {0, 0, -1}},
    {"rotation turns the box",
     {-10.5f, 1, -5},
     {0, 0, 1},
     physics::kInfinity,
     kDefaultQueryLayers,
     QueryTriggers::Hit,
     "Turned",
     5 - (std::sqrt(2.0f) - 0.5f),
     {-kDiag, 0, -kDiag}},
};

class RayTable : public Queries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTable, NearestHit) {
  const RayCase& c = GetParam();
  RaycastHit hit;
  bool found = physics::raycast(c.origin, c.direction, hit, c.max_distance, c.mask, c.triggers);
  // The overload without a hit argument must give the same answer for every row, misses included.
  EXPECT_EQ(found, physics::raycast(c.origin, c.direction, c.max_distance, c.mask, c.triggers));
  // An empty name has the terminator as its first character, so this branch takes the rows that
  // expect a miss.
  if (!*c.hit) {
    EXPECT_FALSE(found) << "hit " << (found ? hit.object->name() : "");
    return;
  }
  // Stops here on a miss, because the lines below follow hit.object and hit.collider.
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.object->name(), c.hit);
  EXPECT_EQ(hit.collider->object().name(), c.hit);
  EXPECT_EQ(hit.transform(), &hit.object->transform());
  // No object in this scene has a Rigidbody, so there is none to report.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, c.distance, 1e-4);
  // Distances count world units, not multiples of the direction passed in. For {0, 0, 7} the point
  // is -5 + 9.5 = 4.5 on Z; without normalising it would be expected at 61.5.
  Vec3 unit = c.direction.normalized();
  Vec3 expected_point = c.origin + unit * c.distance;
  EXPECT_NEAR(distance(hit.point, expected_point), 0, 1e-4);
  EXPECT_NEAR(distance(hit.normal, c.normal), 0, 1e-4);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "capsule side"
// becomes "capsule_side". Names must also be unique within the suite, so two rows may not differ
// in spaces or punctuation alone. The cast matters because isalnum is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Cases, RayTable, ::testing::ValuesIn(kRays), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(Queries, RaycastAllListsEveryHitNearestFirst) {
  auto hits = physics::raycast_all({0, 1, -5}, {0, 0, 1}, physics::kInfinity, kAllLayers);
  std::vector<std::string> names;
  std::vector<float> distances;
  for (auto& h : hits) {
    names.push_back(h.object->name());
    distances.push_back(h.distance);
  }
  // Zone was created after Wall and Ball, so this order can only come from sorting by distance,
  // not from the order of creation.
  EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Wall", "Ball"}));
  EXPECT_NEAR(distances[0], 6.5f, 1e-4);
  EXPECT_NEAR(distances[1], 9.5f, 1e-4);
  EXPECT_NEAR(distances[2], 14, 1e-4);

  std::vector<RaycastHit> reused;
  // Within a range of 10 lie Zone at 6.5 and Wall at 9.5, while Ball at 14 is out of reach.
  // Ignoring triggers drops Zone, which leaves one hit, and the return value is that count.
  EXPECT_EQ(physics::raycast_all({0, 1, -5}, {0, 0, 1}, reused, 10, kAllLayers, QueryTriggers::Ignore), 1u);
  EXPECT_EQ(reused[0].object->name(), "Wall");
}

struct LineCase {
  const char* what;
  Vec3 start, end;
  QueryTriggers triggers;
  const char* hit;
};

// The ends are chosen around known faces: z = 1.4 stops 0.1 short of Zone's front at 1.5, and y =
// 2.5 passes 0.5 above Wall's top. The backwards line meets Wall's far face at z = 5.5, which
// shows that the order of the two ends sets the direction.
const LineCase kLines[] = {
    {"ends before the trigger", {0, 1, -5}, {0, 1, 1.4f}, QueryTriggers::Hit, ""},
    {"ends inside the trigger", {0, 1, -5}, {0, 1, 2}, QueryTriggers::Hit, "Zone"},
    {"through the trigger to the wall", {0, 1, -5}, {0, 1, 5}, QueryTriggers::Ignore, "Wall"},
    {"backwards from behind the wall", {0, 1, 8}, {0, 1, -5}, QueryTriggers::Ignore, "Wall"},
    {"over the wall", {0, 2.5f, -5}, {0, 2.5f, 8}, QueryTriggers::Hit, ""},
};

class LineTable : public Queries, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTable, FirstHitOnTheSegment) {
  const LineCase& c = GetParam();
  RaycastHit hit;
  bool found = physics::linecast(c.start, c.end, hit, kDefaultQueryLayers, c.triggers);
  EXPECT_EQ(found, physics::linecast(c.start, c.end, kDefaultQueryLayers, c.triggers));
  if (!*c.hit) {
    // GoogleTest evaluates the streamed message only when the check fails, which here means
    // something was found, so hit.object is not read after a miss.
    EXPECT_FALSE(found) << hit.object->name();
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.object->name(), c.hit);
  // A hit may not lie beyond the end of the segment. The backwards line is 13 long and meets Wall
  // after 2.5.
  EXPECT_LE(hit.distance, distance(c.start, c.end));
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTable, ::testing::ValuesIn(kLines), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

struct OverlapCase {
  const char* what;
  Vec3 centre;
  float radius;
  int mask;
  QueryTriggers triggers;
  std::vector<std::string> found;  // in creation order
};

// Most rows sit close to a limit. From {0, 1, 3.5} the ground's top, Wall's front and Zone's back
// are each exactly 1 away, so radius 1 finds all three and 0.999 none. Wall's corner {2, 2, 5.5}
// is 0.866 from {2.5, 2.5, 6}, between the radii 0.8 and 0.9. Big's centre is 1.965 from its row's
// point: within 1 + 1, but out of reach had the scale been ignored. In the widest row Pillar's
// side is 6.571 away, just inside 6.6.
const OverlapCase kOverlaps[] = {
    {"touching three at the surface",
     {0, 1, 3.5f},
     1,
     kAllLayers,
     QueryTriggers::Hit,
     {"Ground", "Wall", "Zone"}},
    {"just short of all three", {0, 1, 3.5f}, 0.999f, kAllLayers, QueryTriggers::Hit, {}},
    {"triggers left out", {0, 1, 3.5f}, 1, kAllLayers, QueryTriggers::Ignore, {"Ground", "Wall"}},
    {"mask keeps the wall", {0, 1, 3.5f}, 1, 1 << kBarrier, QueryTriggers::Hit, {"Wall"}},
    {"capsule side at the surface", {6.5f, 1.5f, 0}, 1, kAllLayers, QueryTriggers::Hit, {"Pillar"}},
    {"capsule side just missed", {6.5f, 1.5f, 0}, 0.999f, kAllLayers, QueryTriggers::Hit, {}},
    {"sphere at the surface", {1.6f, 2.2f, 10}, 1, kAllLayers, QueryTriggers::Hit, {"Ball"}},
    {"box corner is rounded away", {2.5f, 2.5f, 6}, 0.8f, kAllLayers, QueryTriggers::Hit, {}},
    {"box corner reached", {2.5f, 2.5f, 6}, 0.9f, kAllLayers, QueryTriggers::Hit, {"Wall"}},
    {"centre inside a shape", {0, 1, 10}, 0.1f, kAllLayers, QueryTriggers::Hit, {"Ball"}},
    {"ignore-raycast layer is still found by every layer",
     {-5, 1, 0},
     0.5f,
     kAllLayers,
     QueryTriggers::Hit,
     {"Ghost"}},
    {"scaled sphere", {10, 1.5f, 1.9f}, 1, kAllLayers, QueryTriggers::Hit, {"Big"}},
    {"wide sphere, stable order",
     {0, 1, 5},
     6.6f,
     kAllLayers,
     QueryTriggers::Hit,
     {"Ground", "Wall", "Ball", "Zone", "Pillar", "Ghost"}},
};

class OverlapTable : public Queries, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapTable, CollidersTouchingTheSphere) {
  const OverlapCase& c = GetParam();
  std::vector<std::string> names;
  for (Collider* col : physics::overlap_sphere(c.centre, c.radius, c.mask, c.triggers))
    names.push_back(col->object().name());
  // Compares the whole list, so an extra collider, a duplicate or a different order fails as well.
  EXPECT_EQ(names, c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlapTable, ::testing::ValuesIn(kOverlaps), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(Queries, QueriesSeeTransformsMovedInTheSameFrame) {
  frames(1);
  Object* wall = eng().find("Wall");
  // No frame runs between the changes in this test and the queries after them, so a query has to
  // take up new transforms by itself. Wall's front is now at z = -0.5, 4.5 from the origin of the
  // ray and ahead of Zone.
  wall->transform().set_position({0, 1, 0});
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, wall);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);

  // Moving a parent moves the collider under it.
  Object* holder = make("Holder", {0, 0, 0});
  // Holder is still at the origin with no turn or scale, so Ball stays at z = 10 when it is
  // attached. Moving Holder by -20 then takes it to z = -10.
  eng().find("Ball")->transform().set_parent(&holder->transform());
  holder->transform().set_position({0, 0, -20});
  EXPECT_EQ(physics::overlap_sphere({0, 1, 10}, 0.5f).size(), 0u);
  ASSERT_EQ(physics::overlap_sphere({0, 1, -10}, 0.5f).size(), 1u);

  // So do a changed scale and a changed shape value.
  eng().find("Big")->transform().set_local_scale({4, 4, 4});
  // Radius 0.5 times scale 4 is 2, so the near side is at z = -2, 3 away. With the radius raised
  // to 1 below, it is 4 in world units and the distance falls to 1.
  ASSERT_TRUE(physics::raycast({10, 1, -5}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-4);
  eng().find("Big")->get_component<SphereCollider>()->set_radius(1);
  ASSERT_TRUE(physics::raycast({10, 1, -5}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 1, 1e-4);
}

TEST_F(Queries, DisabledAndSwitchedOffCollidersAreNotHit) {
  Object* zone = eng().find("Zone");
  // Covers both ways to take a collider out: disabling the component here, and deactivating its
  // whole object further down. Each removal lets the ray reach the next shape, and enabling Zone
  // again brings it back as the nearest, all without a frame.
  zone->get_component<BoxCollider>()->set_enabled(false);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object->name(), "Wall");
  eng().find("Wall")->set_active(false);
  ASSERT_TRUE(physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object->name(), "Ball");
  zone->get_component<BoxCollider>()->set_enabled(true);
  ASSERT_TRUE(physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object->name(), "Zone");
}

TEST_F(Queries, ALayerChangedDuringPlayIsSeenAtOnce) {
  eng().find("Ball")->set_layer(kBarrier);
  RaycastHit hit;
  EXPECT_FALSE(physics::raycast({0, 1, -5}, {0, 0, 1}, hit, physics::kInfinity, 1 << kEnemy));
  // Comes from above because Wall is on kBarrier too and would be the first hit for a ray along
  // +Z. At z = 10 only Ball and Ground lie below, and the mask leaves Ground out.
  EXPECT_TRUE(physics::raycast({0, 12, 10}, {0, -1, 0}, hit, physics::kInfinity, 1 << kBarrier));
  EXPECT_EQ(hit.object->name(), "Ball");
}

TEST_F(Queries, DestroyedCollidersLeaveTheWorld) {
  eng().destroy(eng().find("Zone"));
  // The test looks for the collider's absence only once a frame has run after the destroy call.
  frames(1);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object->name(), "Wall");
}

// Moved objects keep a larger box in the broadphase than their shape, so that small moves
// leave the tree as it is: queries must still find the shape where it is now, not where
// it was, for moves inside that box and beyond it, of kinematic bodies and of colliders
// of their own alike.
TEST_F(Queries, SmallAndLargeMovesOfMovedObjectsAreSeenWhereTheShapeIsNow) {
  // Rider is the kinematic body and Post the collider without a Rigidbody. Both reach 0.3 from
  // their centre, so one set of numbers serves for the two of them.
  Object* rider = make("Rider", {12, 1, -12});
  sphere(rider, 0.3f);
  rider->add_component<Rigidbody>()->set_kinematic(true);
  Object* post = make("Post", {12, 1, -16});
  box(post, {0.6f, 0.6f, 0.6f});
  frames(2);
  // Mixes short and long moves, with short ones again after long ones. They add up to 4.25, so x
  // ends at 16.25, still above the ground slab that reaches to 20; the rays beside the shapes need
  // it there to land on.
  const float kSteps[] = {0.02f, 0.05f, 0.1f, 0.2f, 0.4f, 0.9f, 0.05f, 2.5f, 0.03f};
  float x = 12;
  for (float step : kSteps) {
    x += step;
    rider->transform().set_position({x, 1, -12});
    post->transform().set_position({x, 1, -16});
    for (const char* name : {"Rider", "Post"}) {
      float z = std::string(name) == "Rider" ? -12.0f : -16.0f;
      RaycastHit hit;
      // Straight down onto the shape's new place: hit; beside where it was: nothing.
      ASSERT_TRUE(physics::raycast({x, 5, z}, {0, -1, 0}, hit, 10, kAllLayers)) << name << " step " << step;
      EXPECT_EQ(hit.object->name(), name) << "step " << step;
      // The top of either shape is at y = 1.3, and 5 - 1.3 = 3.7.
      EXPECT_NEAR(hit.distance, 3.7f, 1e-4) << name << " step " << step;
      RaycastHit below;
      // The shape ends at x - 0.3, so this ray passes 0.05 beside it and must go on to the ground.
      ASSERT_TRUE(physics::raycast({x - 0.35f, 5, z}, {0, -1, 0}, below, 10, kAllLayers));
      EXPECT_EQ(below.object->name(), "Ground") << name << " step " << step;
      EXPECT_EQ(physics::overlap_sphere({x, 1, z}, 0.05f).size(), 1u) << name << " step " << step;
      // This small sphere reaches only to x - 0.35, which leaves a gap of 0.05 to the shape.
      EXPECT_TRUE(physics::overlap_sphere({x - 0.4f, 1, z}, 0.05f).empty()) << name << " step " << step;
    }
    // Runs after the checks, so each move is queried before a frame has seen it, and the next move
    // starts from what this frame left behind.
    frames(1);
  }
}

TEST_F(Queries, ZeroDirectionOrNegativeRangeFindsNothing) {
  // A zero vector has no direction to normalise, so the call has to report a miss rather than work
  // with a meaningless ray.
  EXPECT_FALSE(physics::raycast({0, 1, -5}, {0, 0, 0}));
  EXPECT_FALSE(physics::raycast({0, 1, -5}, {0, 0, 1}, -1.0f));
  EXPECT_TRUE(physics::overlap_sphere({0, 1, 0}, -1).empty());
}

}  // namespace
}  // namespace kx::testing
