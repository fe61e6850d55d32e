#include "engine/physics/contact_algorithms.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace kx {
namespace {

// Below this length a capsule's segment counts as a point, and a clipped piece of it as
// one point; below it, too, two cores count as touching.
constexpr btScalar kTiny = btScalar(1e-6);
// Float rounding of poses at the scales of a level: a point off a face's side by no more
// than this still counts as over the face, and an edge's axis must beat a face's by more
// than this to be taken instead.
constexpr btScalar kSlack = btScalar(1e-5);

// A contact in the box's frame, as in RoundBoxContact.
struct Local {
  btVector3 normal;
  btVector3 on_box;
  btScalar distance;
};

// Clips the line a + t d, t in [t0, t1], to the slab |x| <= e of one axis; false if
// nothing is left.
bool clip(btScalar a, btScalar d, btScalar e, btScalar& t0, btScalar& t1) {
  if (std::fabs(d) < kTiny) return std::fabs(a) <= e;
  btScalar u = (-e - a) / d, v = (e - a) / d;
  if (u > v) std::swap(u, v);
  t0 = std::max(t0, u);
  t1 = std::min(t1, v);
  return t0 <= t1;
}

btScalar box_distance2(const btVector3& p, const btVector3& e) {
  btScalar s = 0;
  for (int i = 0; i < 3; ++i)
    if (btScalar o = std::fabs(p[i]) - e[i]; o > 0) s += o * o;
  return s;
}

// The parameter in [0, 1] of the point of a + t d nearest to the box of half extents e.
// The squared distance is convex in t, and quadratic between the parameters where the
// segment crosses the planes of the box's faces, so the least of the pieces' minima is
// the exact answer.
btScalar nearest_on_segment(const btVector3& a, const btVector3& d, const btVector3& e) {
  btScalar ts[8];
  int n = 0;
  ts[n++] = 0;
  ts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kTiny) continue;
    for (btScalar s : {-e[i], e[i]}) {
      const btScalar t = (s - a[i]) / d[i];
      if (!(t > 0 && t < 1)) continue;
      int at = n++;  // kept in order as they come
      for (; ts[at - 1] > t; --at) ts[at] = ts[at - 1];
      ts[at] = t;
    }
  }
  btScalar best_t = 0, best = box_distance2(a, e);
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar lo = ts[k], hi = ts[k + 1];
    if (hi <= lo) continue;
    const btScalar mid = (lo + hi) / 2;
    btScalar qa = 0, qb = 0;  // the piece is qa t^2 + qb t + constant
    for (int i = 0; i < 3; ++i) {
      const btScalar x = a[i] + mid * d[i];
      if (x > e[i] || x < -e[i]) {
        const btScalar side = x > e[i] ? e[i] : -e[i];
        qa += d[i] * d[i];
        qb += 2 * d[i] * (a[i] - side);
      }
    }
    const btScalar t = qa > 0 ? std::clamp(-qb / (2 * qa), lo, hi) : mid;
    if (btScalar f = box_distance2(a + d * t, e); f < best) {
      best = f;
      best_t = t;
    }
  }
  return best_t;
}

// The parameter on the second segment of the closest points of segments p0 + s d1 and
// q0 + t d2, s and t in [0, 1].
btScalar nearest_on_second(const btVector3& p0, const btVector3& d1, const btVector3& q0,
                           const btVector3& d2) {
  const btVector3 r = p0 - q0;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  if (e <= kTiny * kTiny) return 0;
  if (a <= kTiny * kTiny) return std::clamp(f / e, btScalar(0), btScalar(1));
  const btScalar b = d1.dot(d2), c = d1.dot(r), denom = a * e - b * b;
  btScalar s = denom > 0 ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
  btScalar t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
  } else if (t > 1) {
    t = 1;
  }
  return t;
}

// The contacts of the segment a + t d (grown by r) with face k of the box on the side
// `sign` (grown by m): the ends of the piece of the segment over the face, in the order
// of the segment. -1 if no piece of the segment is over the face.
int face_contacts(const btVector3& a, const btVector3& d, btScalar r, const btVector3& e, btScalar m, int k,
                  btScalar sign, btScalar max_distance, Local out[2]) {
  btScalar t0 = 0, t1 = 1;
  const int j = (k + 1) % 3, l = (k + 2) % 3;
  if (!clip(a[j], d[j], e[j] + kSlack, t0, t1) || !clip(a[l], d[l], e[l] + kSlack, t0, t1)) return -1;
  const btScalar ts[2] = {t0, t1};
  const int ends = d.length() * (t1 - t0) > kTiny ? 2 : 1;
  btVector3 normal(0, 0, 0);
  normal[k] = sign;
  int count = 0;
  for (int i = 0; i < ends; ++i) {
    const btVector3 p = a + d * ts[i];
    const btScalar distance = sign * p[k] - e[k] - (r + m);
    if (distance > max_distance) continue;
    btVector3 on = p;
    on[k] = sign * (e[k] + m);
    out[count++] = {normal, on, distance};
  }
  return count;
}

// The contacts, in the box's frame, of the segment [a, b] grown by r with the box of
// inner half extents e grown by m.
int contacts_local(const btVector3& a, const btVector3& b, btScalar r, const btVector3& e, btScalar m,
                   btScalar max_distance, Local out[2]) {
  const btScalar grown = r + m;
  const btVector3 d = b - a, c = (a + b) * btScalar(0.5), h = d * btScalar(0.5);
  if (c.length() > e.length() + h.length() + grown + max_distance) return 0;

  btScalar t0 = 0, t1 = 1;
  const bool cores_overlap = clip(a.x(), d.x(), e.x(), t0, t1) && clip(a.y(), d.y(), e.y(), t0, t1) &&
                             clip(a.z(), d.z(), e.z(), t0, t1);
  if (!cores_overlap) {
    const btVector3 p = a + d * nearest_on_segment(a, d, e);
    const btVector3 q(std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()),
                      std::clamp(p.z(), -e.z(), e.z()));
    const btVector3 diff = p - q;
    const btScalar dist = diff.length();
    if (dist - grown > max_distance) return 0;
    if (dist > kTiny) {
      // The nearest feature is a face when the point is off the box along one axis only.
      int k = 0;
      for (int i = 1; i < 3; ++i)
        if (std::fabs(p[i]) - e[i] > std::fabs(p[k]) - e[k]) k = i;
      bool face = true;
      for (int i = 0; i < 3; ++i)
        if (i != k && std::fabs(p[i]) - e[i] > kSlack) face = false;
      if (face) {
        const int n = face_contacts(a, d, r, e, m, k, p[k] > 0 ? 1 : -1, max_distance, out);
        if (n >= 0) return n;
      }
      const btVector3 normal = diff / dist;
      out[0] = {normal, q + normal * m, dist - grown};
      return 1;
    }
  }

  // The cores overlap: the axis of least overlap, among the box's faces and the crosses of
  // its edges with the segment, is the way out.
  int face = 0;
  btScalar face_overlap = BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i)
    if (btScalar o = e[i] + std::fabs(h[i]) - std::fabs(c[i]); o < face_overlap) {
      face_overlap = o;
      face = i;
    }
  int edge = -1;
  btScalar edge_overlap = BT_LARGE_FLOAT;
  btVector3 edge_axis(0, 0, 0);
  const btScalar hl = h.length();
  if (hl > kTiny) {
    for (int i = 0; i < 3; ++i) {
      btVector3 u(0, 0, 0);
      u[i] = 1;
      btVector3 axis = u.cross(h);
      const btScalar len = axis.length();
      // Nearly along the edge: the faces' axes stand for it.
      if (len < btScalar(1e-3) * hl) continue;
      axis /= len;
      if (btScalar o = e.dot(axis.absolute()) - std::fabs(c.dot(axis)); o < edge_overlap) {
        edge_overlap = o;
        edge = i;
        edge_axis = axis;
      }
    }
  }
  if (edge >= 0 && edge_overlap < face_overlap - kSlack) {
    const btVector3 normal = c.dot(edge_axis) >= 0 ? edge_axis : -edge_axis;
    btVector3 e0;
    for (int i = 0; i < 3; ++i) e0[i] = normal[i] >= 0 ? e[i] : -e[i];
    e0[edge] = -e[edge];
    btVector3 along(0, 0, 0);
    along[edge] = 2 * e[edge];
    const btVector3 q = e0 + along * nearest_on_second(a, d, e0, along);
    out[0] = {normal, q + normal * m, -(edge_overlap + grown)};
    return 1;
  }
  const btScalar sign = c[face] >= 0 ? 1 : -1;
  const int n = face_contacts(a, d, r, e, m, face, sign, max_distance, out);
  if (n >= 0) return n;
  const btVector3 p = sign * a[face] < sign * b[face] ? a : b;
  btVector3 normal(0, 0, 0), on = p;
  normal[face] = sign;
  on[face] = sign * (e[face] + m);
  out[0] = {normal, on, -(face_overlap + grown)};
  return 1;
}

// One pair of a sphere or capsule and a box, in the order the dispatcher gives them.
class RoundBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  RoundBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                    const btCollisionObjectWrapper* w1, bool box_first)
      : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(ci.m_manifold), box_first_(box_first) {}

  ~RoundBoxAlgorithm() override {
    if (own_manifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (!manifold_) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      own_manifold_ = true;
    }
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* round = box_first_ ? w1 : w0;
    const btCollisionObjectWrapper* box = box_first_ ? w0 : w1;
    RoundBoxContact c[2];
    const int n = round_box_contacts(
        *round->getCollisionShape(), round->getWorldTransform(),
        *static_cast<const btBoxShape*>(box->getCollisionShape()), box->getWorldTransform(),
        manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold, c);
    for (int i = 0; i < n; ++i) {
      if (box_first_)
        result->addContactPoint(-c[i].normal, c[i].on_box + c[i].normal * c[i].distance, c[i].distance);
      else
        result->addContactPoint(c[i].normal, c[i].on_box, c[i].distance);
    }
    if (own_manifold_) result->refreshContactPoints();
  }

  // The world leaves continuous collision off.
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && own_manifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_;
  bool own_manifold_ = false;
  bool box_first_;
};

// The dispatcher's pool holds algorithms up to the size of Bullet's largest default ones.
static_assert(sizeof(RoundBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

}  // namespace

int round_box_contacts(const btCollisionShape& round, const btTransform& tr, const btBoxShape& box,
                       const btTransform& tb, btScalar max_distance, RoundBoxContact out[2]) {
  const btVector3 centre = tb.invXform(tr.getOrigin());
  btVector3 half(0, 0, 0);
  btScalar radius;
  if (round.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    radius = static_cast<const btSphereShape&>(round).getRadius();
  } else if (round.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    const auto& capsule = static_cast<const btCapsuleShape&>(round);
    radius = capsule.getMargin();  // a capsule's margin is its whole radius
    half = (tr.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight()) * tb.getBasis();
  } else {
    return 0;
  }
  const btVector3& e = box.getHalfExtentsWithoutMargin();
  const btVector3 inner(std::max(e.x(), btScalar(0)), std::max(e.y(), btScalar(0)),
                        std::max(e.z(), btScalar(0)));
  Local local[2];
  const int n =
      contacts_local(centre - half, centre + half, radius, inner, box.getMargin(), max_distance, local);
  for (int i = 0; i < n; ++i)
    out[i] = {tb.getBasis() * local[i].normal, tb * local[i].on_box, local[i].distance};
  return n;
}

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  box_first_.m_swapped = true;
  for (int round : {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
    registerCollisionCreateFunc(round, BOX_SHAPE_PROXYTYPE, &round_first_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, round, &box_first_);
  }
}

btCollisionAlgorithm* ContactDispatcher::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
    const btCollisionObjectWrapper* w1) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundBoxAlgorithm));
  return new (mem) RoundBoxAlgorithm(ci, w0, w1, m_swapped);
}

}  // namespace kx
