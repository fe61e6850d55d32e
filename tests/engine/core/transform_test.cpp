// World values a transform keeps once worked out must follow every change above it.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// An empty subclass, so that these tests form a suite of their own on top of EngineTest's setup.
class KeptWorldValues : public EngineTest {};

// Another root d, and a chain a > b > c, turned and unevenly scaled at every level.
struct Chain {
  // Both chains of a case reuse the names a to d, so the test reaches its objects through these
  // pointers and not by name.
  Transform *a, *b, *c, *d;
  Chain() {
    d = &Object::create("d")->transform();
    a = &Object::create("a")->transform();
    b = &Object::create("b", a)->transform();
    c = &Object::create("c", b)->transform();
    d->set_local_position({-4, 1, 2});
    d->set_local_rotation(Quat::euler({0, 30, 10}));
    a->set_local_position({1, 2, 3});
    a->set_local_rotation(Quat::euler({10, 40, 0}));
    a->set_local_scale({2, 1, 0.5f});
    // An uneven scale on a turned b, itself under an unevenly scaled a, skews the space c lives
    // in, so c's world values cannot be had by combining parent and child axis by axis.
    b->set_local_position({0, 1, -2});
    b->set_local_rotation(Quat::euler({0, -25, 60}));
    b->set_local_scale({1, 3, 1});
    c->set_local_position({0.5f, 0, 1});
    c->set_local_rotation(Quat::euler({15, 0, 5}));
  }
  // Reads every world value, so that each transform keeps them.
  void read() const {
    for (Transform* t : {a, b, c, d}) {
      t->position();
      t->rotation();
      t->lossy_scale();
    }
  }
};

// Passes no tolerance, as both chains went through the same calls with the same numbers. The point
// (1, 2, 3) has no zero part, so each axis takes part in transform_point.
void expect_same(const Transform& seen, const Transform& fresh) {
  EXPECT_EQ(seen.position(), fresh.position());
  EXPECT_EQ(seen.rotation(), fresh.rotation());
  EXPECT_EQ(seen.lossy_scale(), fresh.lossy_scale());
  EXPECT_EQ(seen.transform_point({1, 2, 3}), fresh.transform_point({1, 2, 3}));
}

TEST_F(KeptWorldValues, FollowEveryChangeAboveThem) {
  struct Case {
    const char* what;
    std::function<void(Chain&)> change;
  };
  const Case cases[] = {
      {"root moved",
       [](Chain& h) {
         h.a->set_local_position({5, -1, 0});
       }},
      {"root turned",
       [](Chain& h) {
         h.a->set_local_rotation(Quat::euler({0, 90, 0}));
       }},
      {"root scaled",
       [](Chain& h) {
         h.a->set_local_scale({1, 1, 4});
       }},
      {"middle turned in the world",
       [](Chain& h) {
         h.b->set_rotation(Quat::euler({30, 0, 0}));
       }},
      {"middle posed by the physics write-back",
       [](Chain& h) {
         h.b->set_position_and_rotation_unlisted({3, 3, 3}, Quat::euler({0, 0, 45}));
       }},
      {"middle made a root, keeping its world pose", [](Chain& h) { h.b->set_parent(nullptr, true); }},
      {"middle made a root, keeping its local pose", [](Chain& h) { h.b->set_parent(nullptr, false); }},
      {"leaf moved up under the root", [](Chain& h) { h.c->set_parent(h.a, false); }},
      {"root put under another root", [](Chain& h) { h.a->set_parent(h.d, false); }},
      {"the other root moved after taking the chain",
       [](Chain& h) {
         h.a->set_parent(h.d, true);
         // Reading c here makes it work out its values through d, so the move that follows has to
         // reach c from three levels up.
         h.c->position();
         h.d->set_local_position({0, 0, 9});
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chain seen, fresh;
    seen.read();
    // Only seen was read before the change, so a world value wrongly kept there shows up as a
    // difference from fresh.
    k.change(seen);
    k.change(fresh);
    expect_same(*seen.c, *fresh.c);
    expect_same(*seen.b, *fresh.b);
  }
}

}  // namespace
}  // namespace kx::testing
