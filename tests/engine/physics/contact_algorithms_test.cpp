// The world's sphere-box and capsule-box algorithms against Bullet's own convex path
// (GJK and its penetration solver) on the same shapes, and what the extra contact points
// do for a body coming to rest.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <btBulletDynamicsCommon.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/physics/contact_algorithms.h"
#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

enum class Round { Sphere, CapsuleX, CapsuleY, CapsuleZ };

struct Pose {
  const char* name;
  Round shape;
  float radius, half_height;  // half of the capsule's segment
  btVector3 round_scale;
  btVector3 position;  // of the round shape, in the box's frame
  btVector3 euler;     // of the round shape, in the box's frame (yaw, pitch, roll)
  btVector3 box_scale;
  int contacts;  // the world's contact count within the breaking distance (-1: do not check)
};

const btVector3 kHalf(1.0f, 0.5f, 2.0f);  // the box's half extents, margin 0.04
const btVector3 kOne(1, 1, 1);

// Poses of a round shape against the box, from apart to deep; capsules along and across
// faces, over edges and corners; scaled shapes.
// clang-format off
const Pose kPoses[] = {
    // name                          shape          radius half  scale  position                  turn              box scale  contacts
    {"sphere apart above",           Round::Sphere,   0.3f, 0,    kOne, {0.2f, 1.5f, 0.3f},       {0, 0, 0},        kOne, 0},
    {"sphere touching top",          Round::Sphere,   0.3f, 0,    kOne, {0.2f, 0.8005f, 0.3f},    {0, 0, 0},        kOne, 1},
    {"sphere shallow top",           Round::Sphere,   0.3f, 0,    kOne, {0.2f, 0.76f, -1.1f},     {0, 0, 0},        kOne, 1},
    {"sphere shallow side",          Round::Sphere,   0.3f, 0,    kOne, {-1.25f, 0.1f, 0.4f},     {0, 0, 0},        kOne, 1},
    {"sphere deep, centre in box",   Round::Sphere,   0.3f, 0,    kOne, {0.3f, 0.35f, -0.5f},     {0, 0, 0},        kOne, 1},
    {"sphere deep near side",        Round::Sphere,   0.3f, 0,    kOne, {0.9f, 0.1f, 1.2f},       {0, 0, 0},        kOne, 1},
    {"sphere on edge",               Round::Sphere,   0.3f, 0,    kOne, {1.15f, 0.7f, 0.0f},      {0, 0, 0},        kOne, 1},
    {"sphere apart from edge",       Round::Sphere,   0.3f, 0,    kOne, {1.6f, 0.9f, 0.0f},       {0, 0, 0},        kOne, 0},
    {"sphere on corner",             Round::Sphere,   0.3f, 0,    kOne, {1.15f, 0.65f, 2.15f},    {0, 0, 0},        kOne, 1},
    {"sphere scaled",                Round::Sphere,   0.2f, 0,    btVector3(1.5f, 1.5f, 1.5f), {0.1f, 0.78f, 0}, {0, 0, 0},  kOne, 1},
    {"sphere on scaled box",         Round::Sphere,   0.3f, 0,    kOne, {1.1f, 0.1f, 0.2f},       {0, 0, 0},        btVector3(2.0f, 0.5f, 1.0f), 1},
    {"capsule lying along x",        Round::CapsuleX, 0.1f, 0.4f, kOne, {0.1f, 0.599f, 0.2f},     {0, 0, 0},        kOne, 2},
    {"capsule lying along z, sunk",  Round::CapsuleZ, 0.1f, 0.4f, kOne, {0.1f, 0.58f, 0.2f},      {0, 0, 0},        kOne, 2},
    {"capsule tilted, one end down", Round::CapsuleX, 0.1f, 0.4f, kOne, {0.1f, 0.68f, 0.2f},      {0, 0, 0.25f},    kOne, 1},
    {"capsule apart above",          Round::CapsuleY, 0.1f, 0.4f, kOne, {0.1f, 1.3f, 0.2f},       {0, 0, 0.3f},     kOne, 0},
    {"capsule upright on top",       Round::CapsuleY, 0.1f, 0.4f, kOne, {-0.3f, 0.995f, 0.2f},    {0, 0, 0},        kOne, 1},
    {"capsule deep, centre in box",  Round::CapsuleY, 0.1f, 0.4f, kOne, {0.2f, 0.3f, 0.1f},       {0.3f, 0, 0.2f},  kOne, -1},
    {"capsule lying half over side", Round::CapsuleX, 0.1f, 0.4f, kOne, {1.1f, 0.595f, 0.2f},     {0, 0, 0},        kOne, 2},
    {"capsule draped across edge",   Round::CapsuleX, 0.1f, 0.4f, kOne, {1.025f, 0.5726f, 0.3f},  {0, 0, -0.5236f}, kOne, 1},
    {"capsule deep across an edge",  Round::CapsuleZ, 0.1f, 0.4f, kOne, {0.98f, 0.47f, 0.3f},     {0, 0.785398f, 0}, kOne, -1},
    {"capsule deep, edge's way out", Round::CapsuleX, 0.1f, 0.4f, kOne, {0.9388f, 0.4388f, 0.3f},  {0, 0, -0.785398f}, kOne, 1},
    {"capsule at a corner",          Round::CapsuleY, 0.1f, 0.4f, kOne, {1.035f, 0.935f, 2.035f}, {0, 0, 0},        kOne, 1},
    {"capsule along the side",       Round::CapsuleY, 0.1f, 0.3f, kOne, {-1.09f, 0.0f, 0.5f},     {0, 0, 0},        kOne, 2},
    {"capsule scaled",               Round::CapsuleX, 0.1f, 0.4f, btVector3(1.5f, 1.5f, 1.5f), {0.0f, 0.64f, 0.0f}, {0.2f, 0, 0}, kOne, 2},
    {"capsule on scaled box",        Round::CapsuleZ, 0.1f, 0.4f, kOne, {0.0f, 0.85f, 1.2f},      {0, 0.1f, 0},     btVector3(1.0f, 3.0f, 0.8f), -1},
};
// clang-format on

std::unique_ptr<btConvexShape> make_round(const Pose& p) {
  std::unique_ptr<btConvexShape> s;
  switch (p.shape) {
    case Round::Sphere:
      s = std::make_unique<btSphereShape>(p.radius);
      break;
    case Round::CapsuleX:
      s = std::make_unique<btCapsuleShapeX>(p.radius, 2 * p.half_height);
      break;
    case Round::CapsuleY:
      s = std::make_unique<btCapsuleShape>(p.radius, 2 * p.half_height);
      break;
    case Round::CapsuleZ:
      s = std::make_unique<btCapsuleShapeZ>(p.radius, 2 * p.half_height);
      break;
  }
  s->setLocalScaling(p.round_scale);
  return s;
}

// Bullet's convex path on the pair: the distance (negative in overlap) and the normal on
// b pointing to a.
struct Reference {
  btScalar distance;
  btVector3 normal;
};
Reference bullet_reference(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                           const btTransform& tb) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&a, &b, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  EXPECT_TRUE(out.m_hasResult);
  return {out.m_distance, out.m_normalOnBInWorld};
}

class RoundBoxPoses : public ::testing::TestWithParam<Pose> {
 protected:
  void SetUp() override {
    const Pose& p = GetParam();
    round_ = make_round(p);
    box_ = std::make_unique<btBoxShape>(kHalf);
    box_->setMargin(0.04f);
    box_->setLocalScaling(p.box_scale);
    // The box turned and away from the origin, so frames matter.
    box_pose_.setOrigin(btVector3(3, -1, 2));
    box_pose_.setRotation(btQuaternion(0.4f, 0.2f, -0.3f));
    btQuaternion turn;
    turn.setEulerZYX(p.euler.z(), p.euler.y(), p.euler.x());
    btVector3 at = p.position;
    // Positions on a scaled box are given for the unscaled one.
    at = at * p.box_scale;
    round_pose_ = box_pose_ * btTransform(turn, at);
  }
  std::unique_ptr<btConvexShape> round_;
  std::unique_ptr<btBoxShape> box_;
  btTransform box_pose_ = btTransform::getIdentity();
  btTransform round_pose_;
};

TEST_P(RoundBoxPoses, NearestContactMatchesBulletsConvexPath) {
  const Reference ref = bullet_reference(*round_, round_pose_, *box_, box_pose_);
  RoundBoxContact c[2];
  const int n = round_box_contacts(*round_, round_pose_, *box_, box_pose_, 10, c);
  ASSERT_GE(n, 1);
  if (n == 2 && c[1].distance < c[0].distance) std::swap(c[0], c[1]);
  EXPECT_NEAR(c[0].distance, ref.distance, 2e-3f);
  EXPECT_GT(c[0].normal.dot(ref.normal), 0.999f)
      << "ours " << c[0].normal.x() << " " << c[0].normal.y() << " " << c[0].normal.z();
  // Both points are on their shapes' surfaces.
  btSphereShape dot(0);
  const btVector3 on_round = c[0].on_box + c[0].normal * c[0].distance;
  EXPECT_NEAR(
      bullet_reference(*box_, box_pose_, dot, btTransform(btQuaternion::getIdentity(), c[0].on_box)).distance,
      0, 2e-3f);
  EXPECT_NEAR(bullet_reference(*round_, round_pose_, dot, btTransform(btQuaternion::getIdentity(), on_round))
                  .distance,
              0, 2e-3f);
}

// Through the dispatcher, in both orders, the manifold gets what the function gives.
TEST_P(RoundBoxPoses, DispatcherFillsTheManifoldInBothOrders) {
  const Pose& p = GetParam();
  btDefaultCollisionConfiguration config;
  ContactDispatcher dispatcher(&config);
  btCollisionObject round_obj, box_obj;
  round_obj.setCollisionShape(round_.get());
  round_obj.setWorldTransform(round_pose_);
  box_obj.setCollisionShape(box_.get());
  box_obj.setWorldTransform(box_pose_);
  btCollisionObjectWrapper rw(nullptr, round_.get(), &round_obj, round_pose_, -1, -1);
  btCollisionObjectWrapper bw(nullptr, box_.get(), &box_obj, box_pose_, -1, -1);
  for (bool box_first : {false, true}) {
    SCOPED_TRACE(box_first ? "box first" : "round first");
    const btCollisionObjectWrapper* w0 = box_first ? &bw : &rw;
    const btCollisionObjectWrapper* w1 = box_first ? &rw : &bw;
    btCollisionAlgorithm* algo = dispatcher.findAlgorithm(w0, w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    ASSERT_NE(algo, nullptr);
    btManifoldResult result(w0, w1);
    algo->processCollision(w0, w1, btDispatcherInfo(), &result);
    btManifoldArray manifolds;
    algo->getAllContactManifolds(manifolds);
    int points = 0;
    btScalar nearest = BT_LARGE_FLOAT;
    btVector3 normal(0, 0, 0);
    for (int m = 0; m < manifolds.size(); ++m) {
      const btPersistentManifold* mf = manifolds[m];
      ASSERT_EQ(mf->getBody0(), w0->getCollisionObject());
      for (int i = 0; i < mf->getNumContacts(); ++i, ++points) {
        const btManifoldPoint& pt = mf->getContactPoint(i);
        if (pt.getDistance() < nearest) {
          nearest = pt.getDistance();
          normal = pt.m_normalWorldOnB;
        }
        // Bullet's convention: the point on A is the point on B moved along the normal by
        // the distance.
        EXPECT_LT((pt.m_positionWorldOnA - (pt.m_positionWorldOnB + pt.m_normalWorldOnB * pt.getDistance()))
                      .length(),
                  1e-4f);
      }
    }
    if (p.contacts >= 0) {
      EXPECT_EQ(points, p.contacts);
    }
    if (points > 0) {
      const Reference ref = box_first ? bullet_reference(*box_, box_pose_, *round_, round_pose_)
                                      : bullet_reference(*round_, round_pose_, *box_, box_pose_);
      EXPECT_NEAR(nearest, ref.distance, 2e-3f);
      EXPECT_GT(normal.dot(ref.normal), 0.999f);
    }
    algo->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algo);
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, RoundBoxPoses, ::testing::ValuesIn(kPoses), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// A plain Bullet world with the world's dispatcher or Bullet's own: a capsule inside a
// compound shape (as the world's bodies hold their colliders) dropped, a little tilted, on a
// static box.
struct Drop {
  explicit Drop(bool ours) {
    dispatcher = ours ? std::make_unique<ContactDispatcher>(&config)
                      : std::make_unique<btCollisionDispatcher>(&config);
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
    ground_shape.setMargin(0.04f);
    ground = std::make_unique<btRigidBody>(0, nullptr, &ground_shape);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world->addRigidBody(ground.get());
    bone.addChildShape(btTransform::getIdentity(), &capsule);
    btVector3 inertia;
    bone.calculateLocalInertia(2, inertia);
    body = std::make_unique<btRigidBody>(2, nullptr, &bone, inertia);
    body->setWorldTransform(btTransform(btQuaternion(btVector3(0, 0, 1), 0.05f), btVector3(0, 0.4f, 0)));
    body->setFriction(0.8f);
    body->setDamping(0.05f, 0.3f);
    world->addRigidBody(body.get());
  }
  ~Drop() {
    world->removeRigidBody(body.get());
    world->removeRigidBody(ground.get());
  }
  // Steps of 0.02 s until the capsule sleeps (at most `limit`).
  int steps_to_sleep(int limit) {
    for (int i = 1; i <= limit; ++i) {
      world->stepSimulation(0.02f, 0, 0.02f);
      if (body->getActivationState() == ISLAND_SLEEPING) return i;
    }
    return limit;
  }
  // Contact points between the capsule and the ground now.
  int contacts() const {
    int n = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
      n += dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
    return n;
  }

  btDefaultCollisionConfiguration config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btBoxShape ground_shape{btVector3(20, 0.5f, 20)};
  std::unique_ptr<btRigidBody> ground;
  btCapsuleShapeX capsule{0.1f, 0.8f};
  btCompoundShape bone;
  std::unique_ptr<btRigidBody> body;
};

TEST(RoundBoxSettling, CapsuleComesToRestOnTheBoxSoonerThanOnBulletsConvexPath) {
  Drop ours(true), theirs(false);
  const int limit = 1000;
  const int ours_steps = ours.steps_to_sleep(limit), their_steps = theirs.steps_to_sleep(limit);
  EXPECT_LT(ours_steps, limit);
  EXPECT_LT(ours_steps, their_steps) << "steps until the capsule sleeps";
  // At rest on the top face, lying flat on both ends.
  const btTransform& at = ours.body->getWorldTransform();
  EXPECT_NEAR(at.getOrigin().y(), 0.1f, 0.01f);
  EXPECT_LT(std::fabs(at.getBasis().getColumn(0).y()), 0.02f);
  EXPECT_EQ(ours.contacts(), 2);
}

// The world's own bodies hold their colliders in compound shapes: a capsule body landing
// flat on the ground box touches with both ends in its first step of contact.
TEST_F(PhysicsTest, CapsuleBodyLandingFlatTouchesWithBothEndsAtOnce) {
  ground();
  Object* o = make("Bone", {0, 0.25f, 0});
  capsule(o, 0.1f, 1.0f, 0);
  o->add_component<Rigidbody>();
  btCollisionDispatcher* d = static_cast<btCollisionDispatcher*>(world().bullet().getDispatcher());
  auto contacts = [&] {
    int n = 0;
    for (int i = 0; i < d->getNumManifolds(); ++i) n += d->getManifoldByIndexInternal(i)->getNumContacts();
    return n;
  };
  int first = 0;
  for (int i = 0; i < 50 && first == 0; ++i) {
    steps(1);
    first = contacts();
  }
  EXPECT_EQ(first, 2);
  EXPECT_GT(o->transform().position().y, 0.05f);
}

}  // namespace
}  // namespace kx::testing
