// The queries decide hits with exact shape tests of their own; these cases hold them
// against Bullet's own narrowphase on the same world, over many random shapes and rays.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <set>

#include "tests/engine/physics/physics_fixture.h"

namespace kx::testing {
namespace {

class BulletAgreement : public PhysicsTest {
 protected:
  uint32_t seed_ = 99;
  float rnd() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
  }
  void SetUp() override {
    PhysicsTest::SetUp();
    for (int i = 0; i < 150; ++i) {
      Object* o = make("S" + std::to_string(i), {rnd() * 30, rnd() * 30, rnd() * 30});
      o->transform().set_euler_angles({rnd() * 360, rnd() * 360, rnd() * 360});
      o->transform().set_local_scale({0.5f + rnd(), 0.5f + rnd(), 0.5f + rnd()});
      switch (i % 3) {
        case 0:
          box(o, {0.5f + rnd() * 2, 0.5f + rnd() * 2, 0.5f + rnd() * 2});
          break;
        case 1:
          sphere(o, 0.3f + rnd());
          break;
        default:
          capsule(o, 0.2f + rnd() * 0.5f, 1 + rnd() * 3, i % 2 ? 0 : 2);
          break;
      }
    }
  }
};

TEST_F(BulletAgreement, RaysHitWhereBulletsRayTestHits) {
  btDiscreteDynamicsWorld& bw = world().bullet();
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    Vec3 o{rnd() * 30, rnd() * 30, rnd() * 30};
    Vec3 d = Vec3{rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f}.normalized();
    if (d == Vec3{}) continue;
    // Rays starting inside a shape follow a rule of their own (they miss it).
    if (!physics::overlap_sphere(o, 0.05f).empty()) continue;
    RaycastHit hit;
    bool ours = physics::raycast(o, d, hit, 20, kAllLayers);
    btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z) * 20;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bw.rayTest(from, to, cb);
    float theirs = cb.m_closestHitFraction * 20;
    Vec3 their_point = o + d * theirs;
    if (ours && cb.hasHit()) {
      // Bullet's convex cast stops within a centimetre or two of the surface (it works to
      // a tolerance, with margins); along the ray that grows as the ray grazes the surface.
      float incidence = std::fabs(dot(d, hit.normal));
      float slack = 0.02f / std::max(incidence, 0.05f);
      EXPECT_NEAR(hit.distance, theirs, slack) << "ray " << i;
      if (incidence > 0.5f && std::fabs(hit.distance - theirs) < 0.002f) {
        Vec3 n = Vec3{cb.m_hitNormalWorld.x(), cb.m_hitNormalWorld.y(), cb.m_hitNormalWorld.z()}.normalized();
        EXPECT_GT(dot(n, hit.normal), 0.9f) << "ray " << i;
      }
      ++compared;
    } else if (cb.hasHit()) {
      // Only a ray grazing a shape may be missed: Bullet's hit then lies on its surface.
      EXPECT_FALSE(physics::overlap_sphere(their_point, 0.02f).empty())
          << "ray " << i << " missed at " << theirs;
    } else if (ours) {
      EXPECT_LT(std::fabs(dot(d, hit.normal)), 0.1f)
          << "ray " << i << " hit only by the engine at " << hit.distance;
    }
  }
  EXPECT_GT(compared, 40);
}

struct Touching : btCollisionWorld::ContactResultCallback {
  float depth_below;
  std::set<const btCollisionObject*> found;
  explicit Touching(float d) : depth_below(d) {}
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (p.getDistance() <= depth_below) found.insert(b->getCollisionObject());
    return 0;
  }
};

TEST_F(BulletAgreement, SphereOverlapsMatchBulletsContactTest) {
  btDiscreteDynamicsWorld& bw = world().bullet();
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    Vec3 c{rnd() * 30, rnd() * 30, rnd() * 30};
    float r = 0.2f + rnd() * 2;
    std::set<const btCollisionObject*> ours;
    for (Collider* col : physics::overlap_sphere(c, r)) {
      // Static colliders each own one Bullet object, found back through its user pointer.
      for (int k = 0; k < bw.getNumCollisionObjects(); ++k)
        if (bw.getCollisionObjectArray()[k]->getUserPointer() == col)
          ours.insert(bw.getCollisionObjectArray()[k]);
    }
    btSphereShape shape(r);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.getWorldTransform().setOrigin(btVector3(c.x, c.y, c.z));
    Touching deep(-0.01f), near(0.01f);
    bw.contactTest(&probe, deep);
    bw.contactTest(&probe, near);
    // Everything clearly overlapping is found; nothing clearly apart is.
    for (auto* o : deep.found) EXPECT_TRUE(ours.count(o)) << "sphere " << i << " missed one";
    for (auto* o : ours) EXPECT_TRUE(near.found.count(o)) << "sphere " << i << " found one apart";
    compared += !ours.empty();
  }
  EXPECT_GT(compared, 30);
}

}  // namespace
}  // namespace kx::testing
