// Every easing curve against the published closed forms, written here in Robert Penner's
// original (t, b, c, d) style so that they share no code with the engine's curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/tween/easing.h"

namespace {

using kx::Ease;
constexpr double PI = 3.14159265358979323846;

// t: current time, b: start value, c: change, d: duration.
double bounce_out(double t, double b, double c, double d) {
  // The division happens inside the condition, so the later branches already see t as a fraction
  // of the run. Four parabolas follow one another, with breaks near 0.364, 0.727 and 0.909. For t
  // = 0.5, b = 2, c = 3, d = 1 the second applies: t becomes -1/22, 7.5625 * t * t is 0.015625,
  // and the result is 3 * 0.765625 + 2 = 4.296875.
  if ((t /= d) < (1 / 2.75)) return c * (7.5625 * t * t) + b;
  if (t < (2 / 2.75)) {
    t -= (1.5 / 2.75);
    return c * (7.5625 * t * t + .75) + b;
  }
  if (t < (2.5 / 2.75)) {
    t -= (2.25 / 2.75);
    return c * (7.5625 * t * t + .9375) + b;
  }
  t -= (2.625 / 2.75);
  return c * (7.5625 * t * t + .984375) + b;
}

double elastic_in(double t, double b, double c, double d) {
  // The exponential never reaches zero: at the start a factor of 2^-10 is left, so the formula
  // alone would miss b slightly.
  if (t == 0) return b;
  if ((t /= d) == 1) return b + c;
  // The wave's period is 0.3 of the duration. The shift s is a quarter period, which puts the sine
  // at -1 when t reaches 1, so the curve arrives at b + c.
  double p = d * .3, s = p / 4;
  t -= 1;
  return -(c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * PI) / p)) + b;
}
double elastic_out(double t, double b, double c, double d) {
  if (t == 0) return b;
  // Here the leftover 2^-10 falls at the end of the run, so this is the return that makes the last
  // value exact.
  if ((t /= d) == 1) return b + c;
  double p = d * .3, s = p / 4;
  return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * PI) / p) + c + b;
}
double elastic_in_out(double t, double b, double c, double d) {
  if (t == 0) return b;
  // Dividing by half the duration makes t run from 0 to 2, so the end is tested against 2 and the
  // halves split at 1.
  if ((t /= d / 2) == 2) return b + c;
  double p = d * (.3 * 1.5), s = p / 4;
  if (t < 1) {
    t -= 1;
    return -.5 * (c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * PI) / p)) + b;
  }
  // Both halves shift t by 1, so at the middle both have exponent 0 and sine -1, and both give b +
  // c / 2. The curve has no jump there.
  t -= 1;
  return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * PI) / p) * .5 + c + b;
}

using Penner = std::function<double(double t, double b, double c, double d)>;

// The tests use all three fields: f gives the expected value, ease selects the engine's curve, and
// name must equal what ease_name returns, letter for letter.
struct Curve {
  const char* name;
  Ease ease;
  Penner f;
};

// The Back curves multiply by this to go past the ends of the range. A larger value swings further
// out.
const double kS = 1.70158;

// The tests walk the whole table and do not rely on its order. The number of rows must equal
// kEaseCount, so a curve added to the engine needs a row here.
const Curve kCurves[] = {
    {"linear", Ease::Linear, [](double t, double b, double c, double d) { return c * t / d + b; }},
    {"easeInQuad", Ease::InQuad,
     [](double t, double b, double c, double d) {
       t /= d;
       return c * t * t + b;
     }},
    {"easeOutQuad", Ease::OutQuad,
     [](double t, double b, double c, double d) {
       t /= d;
       // For t = 0.5, b = 2, c = 3 this gives -3 * 0.5 * -1.5 + 2 = 4.25, three quarters of the
       // way after half the time.
       return -c * t * (t - 2) + b;
     }},
    {"easeInOutQuad", Ease::InOutQuad,
     [](double t, double b, double c, double d) {
       // Each half covers half the change. At t = 0.75 of a run of 1 the doubled time is 1.5, so
       // the second formula applies with t = 0.5 and gives 4.625 for b = 2, c = 3.
       if ((t /= d / 2) < 1) return c / 2 * t * t + b;
       t -= 1;
       return -c / 2 * (t * (t - 2) - 1) + b;
     }},
    {"easeInCubic", Ease::InCubic,
     [](double t, double b, double c, double d) {
       t /= d;
       return c * t * t * t + b;
     }},
    {"easeOutCubic", Ease::OutCubic,
     [](double t, double b, double c, double d) {
       t = t / d - 1;
       return c * (t * t * t + 1) + b;
     }},
    {"easeInOutCubic", Ease::InOutCubic,
     [](double t, double b, double c, double d) {
       if ((t /= d / 2) < 1) return c / 2 * t * t * t + b;
       // Moves the second half from 1..2 to -1..0. At -1 the cube is -1, and -1 + 2 leaves exactly
       // half the change, where the first half stopped.
       t -= 2;
       return c / 2 * (t * t * t + 2) + b;
     }},
    {"easeInQuart", Ease::InQuart,
     [](double t, double b, double c, double d) {
       t /= d;
       return c * t * t * t * t + b;
     }},
    {"easeOutQuart", Ease::OutQuart,
     [](double t, double b, double c, double d) {
       t = t / d - 1;
       // An even power loses the sign of the negative t, so c is negated here. The cubic and
       // quintic versions keep the sign and need no minus.
       return -c * (t * t * t * t - 1) + b;
     }},
    {"easeInOutQuart", Ease::InOutQuart,
     [](double t, double b, double c, double d) {
       if ((t /= d / 2) < 1) return c / 2 * t * t * t * t + b;
       t -= 2;
       return -c / 2 * (t * t * t * t - 2) + b;
     }},
    {"easeInQuint", Ease::InQuint,
     [](double t, double b, double c, double d) {
       t /= d;
       return c * t * t * t * t * t + b;
     }},
    {"easeOutQuint", Ease::OutQuint,
     [](double t, double b, double c, double d) {
       t = t / d - 1;
       return c * (t * t * t * t * t + 1) + b;
     }},
    {"easeInOutQuint", Ease::InOutQuint,
     [](double t, double b, double c, double d) {
       if ((t /= d / 2) < 1) return c / 2 * t * t * t * t * t + b;
       t -= 2;
       return c / 2 * (t * t * t * t * t + 2) + b;
     }},
    {"easeInSine", Ease::InSine,
     [](double t, double b, double c, double d) { return -c * std::cos(t / d * (PI / 2)) + c + b; }},
    {"easeOutSine", Ease::OutSine,
     [](double t, double b, double c, double d) { return c * std::sin(t / d * (PI / 2)) + b; }},
    {"easeInOutSine", Ease::InOutSine,
     [](double t, double b, double c, double d) { return -c / 2 * (std::cos(PI * t / d) - 1) + b; }},
    {"easeInExpo", Ease::InExpo,
     [](double t, double b, double c, double d) {
       // Without the test for 0 the curve would start at b + c / 1024. With c = 3 that is about
       // 0.003 off, far more than the 1e-4 allowed below.
       return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b;
     }},
    {"easeOutExpo", Ease::OutExpo,
     [](double t, double b, double c, double d) {
       // The same remainder appears at the other end, where the formula would stop c / 1024 short
       // of b + c.
       return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
     }},
    {"easeInOutExpo", Ease::InOutExpo,
     [](double t, double b, double c, double d) {
       // Both end checks must come before the division below, since they compare t with the
       // unscaled time and duration.
       if (t == 0) return b;
       if (t == d) return b + c;
       if ((t /= d / 2) < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
       return c / 2 * (-std::pow(2, -10 * (t - 1)) + 2) + b;
     }},
    {"easeInCirc", Ease::InCirc,
     [](double t, double b, double c, double d) {
       t /= d;
       return -c * (std::sqrt(1 - t * t) - 1) + b;
     }},
    {"easeOutCirc", Ease::OutCirc,
     [](double t, double b, double c, double d) {
       t = t / d - 1;
       return c * std::sqrt(1 - t * t) + b;
     }},
    {"easeInOutCirc", Ease::InOutCirc,
     [](double t, double b, double c, double d) {
       if ((t /= d / 2) < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
       // After the shift t lies between -1 and 0, so the value under the root stays between 0 and
       // 1.
       t -= 2;
       return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
     }},
    {"easeInBack", Ease::InBack,
     [](double t, double b, double c, double d) {
       t /= d;
       // The bracket is negative while t is below kS / (kS + 1), about 0.63, so the curve first
       // moves away from its target. At t = 0.5 with b = 2, c = 3 it gives about 1.737, below the
       // start.
       return c * t * t * ((kS + 1) * t - kS) + b;
     }},
    {"easeOutBack", Ease::OutBack,
     [](double t, double b, double c, double d) {
       t = t / d - 1;
       return c * (t * t * ((kS + 1) * t + kS) + 1) + b;
     }},
    {"easeInOutBack", Ease::InOutBack,
     [](double t, double b, double c, double d) {
       // Each half covers only half the change, so the constant is raised, to about 2.595, for a
       // stronger swing.
       double s = kS * 1.525;
       if ((t /= d / 2) < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
       t -= 2;
       return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
     }},
    {"easeInBounce", Ease::InBounce,
     [](double t, double b, double c, double d) { return c - bounce_out(d - t, 0, c, d) + b; }},
    {"easeOutBounce", Ease::OutBounce, bounce_out},
    {"easeInOutBounce", Ease::InOutBounce,
     [](double t, double b, double c, double d) {
       // The first half is the bounce played backwards at double speed, and the second is the
       // bounce played forwards. Each is scaled by one half, and they meet at b + c / 2.
       if (t < d / 2) return (c - bounce_out(d - t * 2, 0, c, d)) * .5 + b;
       return bounce_out(t * 2 - d, 0, c, d) * .5 + c * .5 + b;
     }},
    {"easeInElastic", Ease::InElastic, elastic_in},
    {"easeOutElastic", Ease::OutElastic, elastic_out},
    {"easeInOutElastic", Ease::InOutElastic, elastic_in_out},
    // Not Penner's: the spring and punch curves as the tween header states them.
    {"spring", Ease::Spring,
     [](double t, double b, double c, double d) {
       // At t = 0 the bracket is 0, and at t = 1 the power term vanishes and both factors are 1,
       // so the curve runs from b to b + c without special cases.
       t /= d;
       double v =
           (std::sin(t * PI * (0.2 + 2.5 * t * t * t)) * std::pow(1 - t, 2.2) + t) * (1 + (1.2 * (1 - t)));
       return b + c * v;
     }},
    {"punch", Ease::Punch,
     [](double t, double b, double c, double d) {
       t /= d;
       // A punch comes back to where it began. The formula alone would leave a small remainder at
       // t = 1, because the sine there is not 0.
       if (t == 0 || t == 1) return b;
       return b + c * std::pow(2, -10 * t) * std::sin(t * 2 * PI / 0.3);
     }},
};

TEST(Easing, EveryCurveMatchesItsClosedForm) {
  // Start and change chosen off 0 and 1 so a curve that ignores either shows.
  const double b = 2, c = 3;
  // Extra points inside each Bounce arc and each Elastic half.
  const double samples[] = {0, 0.1, 0.25, 0.3, 0.5, 0.6, 0.75, 0.9, 1};
  for (const Curve& k : kCurves) {
    for (double t : samples) {
      // The closed forms take a change, while the engine takes an end value, hence c here and b +
      // c = 5 below. A duration of 1 lets the same t serve both.
      double want = k.f(t, b, c, 1);
      double got =
          kx::ease_between(k.ease, static_cast<float>(b), static_cast<float>(b + c), static_cast<float>(t));
      // The engine is called with floats and the closed forms use doubles, so the comparison needs
      // a tolerance.
      EXPECT_NEAR(got, want, 1e-4) << k.name << " at t = " << t;
    }
  }
}

TEST(Easing, TableCoversEveryCurve) {
  // Guards the other tests in this table: a curve without a row would simply not be checked by
  // them.
  EXPECT_EQ(static_cast<int>(std::size(kCurves)), kx::kEaseCount);
}

TEST(Easing, NamesMatchWithoutRegardToCase) {
  for (const Curve& k : kCurves) {
    Ease e = Ease::Linear;
    ASSERT_TRUE(kx::parse_ease(k.name, e)) << k.name;
    EXPECT_EQ(e, k.ease) << k.name;
    EXPECT_EQ(kx::ease_name(k.ease), k.name);
    std::string upper = k.name, lower = k.name;
    // toupper is undefined for negative values other than EOF, so the character passes through
    // unsigned char first.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Ease u = Ease::Linear, l = Ease::Linear;
    EXPECT_TRUE(kx::parse_ease(upper, u) && u == k.ease) << upper;
    EXPECT_TRUE(kx::parse_ease(lower, l) && l == k.ease) << lower;
  }
}

TEST(Easing, UnknownNamesAreRefused) {
  // Starts at a value other than the first curve's, so the final check can show that failed parses
  // leave the output alone.
  Ease e = Ease::OutBack;
  // The list includes a mere prefix of valid names, a valid name with one letter too many, and one
  // with spaces.
  for (const char* bad : {"", "easeOut", "easeOutBackk", "ease out back", "quad"}) {
    EXPECT_FALSE(kx::parse_ease(bad, e)) << bad;
  }
  EXPECT_EQ(e, Ease::OutBack);
}

TEST(Easing, TimeOutsideTheRunIsClamped) {
  // OutBack shows a missing clamp clearly: its closed form at t = 2 gives about 5.4 instead of 1.
  EXPECT_FLOAT_EQ(kx::ease_factor(Ease::OutBack, -1), 0);
  EXPECT_FLOAT_EQ(kx::ease_factor(Ease::OutBack, 2), 1);
}

}  // namespace
