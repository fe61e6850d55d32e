/*
 * Checks the math headers on plain values, with no engine and no fixture. The expected numbers can
 * be worked out by hand and pin down the conventions: angles in degrees, the order of turns,
 * factors clamped to 0 to 1, and curves that hold their end values. The tests share no state and
 * may run in any order.
 */
#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"

namespace kx {
namespace {

void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Two directions are enough to fix a rotation, as the third axis follows from them.
struct EulerCase {
  Vec3 euler;
  Vec3 forward;  // where +Z ends up
  Vec3 up;       // where +Y ends up
};

// Left-handed, +Y up, +Z forward: heading 90 turns forward to +X; pitch 90 turns it down.
const EulerCase kEuler[] = {
    {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
    {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
    {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
    // Roll first, then pitch, then heading.
    {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
    {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
};

TEST(Rotation, EulerAnglesFollowZThenXThenY) {
  // The order shows in (90, 90, 0): pitch turns up to +Z, then heading turns that to +X, while
  // forward stays down. With heading first, forward would end at +X instead.
  for (auto& c : kEuler) {
    Quat q = Quat::euler(c.euler);
    expect_near(q * Vec3::forward(), c.forward);
    expect_near(q * Vec3::up(), c.up);
  }
}

TEST(Rotation, EulerAnglesReadBackInZeroTo360) {
  // Pitch stays short of 90 degrees, where heading and roll could no longer be told apart.
  const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {45, 270, 0}, {80, 359, 1}, {0, 0, -90}};
  for (Vec3 e : cases) {
    Vec3 back = Quat::euler(e).euler_angles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0);
      EXPECT_LT(back[i], 360);
    }
    // Same rotation either way.
    EXPECT_LT(angle_between(Quat::euler(back), Quat::euler(e)), 0.01f);
  }
  expect_near(Quat::euler(-10, -20, -30).euler_angles(), {350, 340, 330}, 1e-3f);
}

TEST(Rotation, LookRotationAndInterpolation) {
  Quat q = Quat::look_rotation({1, 0, 1});
  expect_near(q * Vec3::forward(), Vec3(1, 0, 1).normalized());
  EXPECT_NEAR(q.euler_angles().y, 45, 1e-3);
  Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
  EXPECT_NEAR(slerp(a, b, 0.5f).euler_angles().y, 45, 1e-3);
  EXPECT_NEAR(nlerp(a, b, 2.0f).euler_angles().y, 90, 1e-3);  // factor clamped
  EXPECT_NEAR(angle_between(a, b), 90, 1e-3);
  EXPECT_NEAR(angle_between(Vec3::forward(), Vec3::right()), 90, 1e-3);
  EXPECT_NEAR(rotate_towards(a, b, 30).euler_angles().y, 30, 1e-3);
}

TEST(Scalar, Helpers) {
  EXPECT_EQ(lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_EQ(move_towards(0.0f, 10.0f, 3.0f), 3.0f);
  // A full step would reach 12, so it stops at the target.
  EXPECT_EQ(move_towards(9.0f, 10.0f, 3.0f), 10.0f);
  EXPECT_NEAR(wrap_angle_360(-30), 330, 1e-4);
  EXPECT_NEAR(wrap_angle_180(270), -90, 1e-4);
  // Goes the short way through 0, giving 20 and not -340.
  EXPECT_NEAR(delta_angle(350, 10), 20, 1e-4);
  EXPECT_EQ(clamp(5, 0, 3), 3);
  // Smoothing approaches without overshooting and settles.
  float v = 0, x = 0;
  for (int i = 0; i < 600; ++i) {
    // The speed in v carries over from call to call, so it has to live outside the loop. 600 steps
    // are 10 seconds, long enough to settle with a smoothing time of 0.3.
    x = smooth_damp(x, 1.0f, v, 0.3f, 1.0f / 60);
    ASSERT_LE(x, 1.0f + 1e-5f);
  }
  EXPECT_NEAR(x, 1.0f, 1e-3);
}

TEST(Curve, HermiteBetweenKeysAndHeldOutside) {
  AnimationCurve lin = AnimationCurve::linear(0, 0, 2, 4);
  EXPECT_NEAR(lin.evaluate(1), 2, 1e-5);
  EXPECT_NEAR(lin.evaluate(-1), 0, 1e-5);
  EXPECT_NEAR(lin.evaluate(3), 4, 1e-5);
  AnimationCurve ease = AnimationCurve::ease_in_out(0, 0, 1, 1);
  EXPECT_NEAR(ease.evaluate(0.5f), 0.5f, 1e-5);
  // 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  EXPECT_NEAR(ease.evaluate(0.25f), 0.15625f, 1e-5);  // 3t^2 - 2t^3
  AnimationCurve three({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}});
  EXPECT_NEAR(three.evaluate(1), 1, 1e-5);
  EXPECT_NEAR(three.evaluate(1.5f), 0.5f, 1e-5);
}

TEST(Color, LerpClamps) {
  // Without the clamp a factor of 2 would go past white.
  EXPECT_EQ(lerp(Color::black(), Color::white(), 2.0f), Color::white());
  EXPECT_EQ(Color::red().with_alpha(0.5f).a, 0.5f);
}

}  // namespace
}  // namespace kx
