// Contact algorithms of the physics world's own for the pairs that cost Bullet's default
// configuration most: a sphere or a capsule against a box (a fallen body's bones on the
// ground and the cover). Internal to the physics module.
//
// Bullet meets these pairs through its general convex path (GJK, and its penetration
// solver once the shapes overlap), which finds one point per step: a capsule lying on a
// box gets its second point of support only some steps later. Here the pair is solved in
// closed form on the very shapes Bullet's convex path sees, margins included:
//   - a box is its inner box (the half extents less the margin) grown by the margin, so
//     its edges and corners are rounded by the margin;
//   - a sphere is its centre grown by its radius, a capsule its segment grown by its radius.
// The distance is that of the cores less both radii. Where the cores overlap, the pair is
// pushed apart along the axis of least overlap (a box's face, or the cross of a box's edge
// and the capsule's axis), as Bullet's penetration solver finds it. Where the nearest
// feature of the box is a face, every end of the capsule over that face within the
// contact distance is a contact point of its own, so a capsule lying flat gets both ends
// at once.
//
// Points go to Bullet's persistent manifold through btManifoldResult as Bullet's own
// algorithms give them (normal on the second object pointing to the first, the point on
// the second, negative distance for overlap), and the manifold is refreshed after each
// pass when the algorithm owns it, as Bullet's do. Compound shapes reach the algorithms
// too: Bullet's compound algorithm finds its children's algorithms through the dispatcher.
#pragma once
#include <btBulletCollisionCommon.h>

namespace kx {

// A contact between a round shape (a sphere or a capsule) and a box, in world space.
// `normal` points from the box to the round shape; `on_box` is on the box's surface (with
// its margin); `distance` is negative where the shapes overlap. The point on the round
// shape is on_box + normal * distance.
struct RoundBoxContact {
  btVector3 normal;
  btVector3 on_box;
  btScalar distance = 0;
};

// The contacts between `round` (a btSphereShape or a btCapsuleShape of any axis) at `tr`
// and `box` at `tb`, closer than `max_distance`: at most two (the ends of a capsule's
// piece over a face of the box, in the order of the capsule's segment from its negative
// end). Returns how many were written to `out`; 0 also for a shape that is neither sphere
// nor capsule.
int round_box_contacts(const btCollisionShape& round, const btTransform& tr, const btBoxShape& box,
                       const btTransform& tb, btScalar max_distance, RoundBoxContact out[2]);

// Bullet's collision dispatcher with the algorithms above for sphere-box and capsule-box
// pairs, in both orders; every other pair goes where the configuration sends it.
class ContactDispatcher : public btCollisionDispatcher {
 public:
  explicit ContactDispatcher(btCollisionConfiguration* config);

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override;
  };

 private:
  CreateFunc round_first_;
  CreateFunc box_first_;
};

}  // namespace kx
