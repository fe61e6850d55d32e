/*
 * Computes progress factors for the easing curves and converts between curves and their names.
 * ease_factor answers both ends itself and passes only times strictly between 0 and 1 to factor,
 * which picks the closed form. ease_name builds a name from the curve's position in Ease, and
 * parse_ease compares against those built names, so the enum's order and the two word tables must
 * change together.
 */
#include "engine/tween/easing.h"

#include <cctype>
#include <cmath>

namespace kx {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// Penner's Back overshoot: about 10 % past the end value.
constexpr double kBack = 1.70158;
// The in-out Back curve scales the overshoot so that each half overshoots by the same 10 %.
constexpr double kBackInOut = kBack * 1.525;

double out_bounce(double t) {
  // Four parabolic arcs of falling heights; 7.5625 = 2.75^2 makes the first arc reach 1 at
  // t = 1 / 2.75.
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  // Each later arc shifts t to its own lowest point and is lifted so that it peaks at 1. At t =
  // 0.5 this arc applies: 0.5 - 1.5 / 2.75 is about -0.0455, and 7.5625 times its square plus 0.75
  // gives 0.765625.
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double power_in(double t, int p) {
  return std::pow(t, p);
}
double power_out(double t, int p) {
  return 1 - std::pow(1 - t, p);
}
// The factor 2^(p - 1) brings the first half to 0.5 at t = 0.5, where the second half takes over.
// For p = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
double power_in_out(double t, int p) {
  return t < 0.5 ? std::pow(2, p - 1) * std::pow(t, p) : 1 - std::pow(-2 * t + 2, p) / 2;
}

double factor(Ease e, double t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::Spring:
      return (std::sin(t * kPiD * (0.2 + 2.5 * t * t * t)) * std::pow(1 - t, 2.2) + t) * (1 + 1.2 * (1 - t));
    case Ease::Punch:
      if (t == 0 || t == 1) return 0;
      return std::pow(2, -10 * t) * std::sin(t * 2 * kPiD / 0.3);
    case Ease::InQuad:
      return power_in(t, 2);
    case Ease::OutQuad:
      return power_out(t, 2);
    case Ease::InOutQuad:
      return power_in_out(t, 2);
    case Ease::InCubic:
      return power_in(t, 3);
    case Ease::OutCubic:
      return power_out(t, 3);
    case Ease::InOutCubic:
      return power_in_out(t, 3);
    case Ease::InQuart:
      return power_in(t, 4);
    case Ease::OutQuart:
      return power_out(t, 4);
    case Ease::InOutQuart:
      return power_in_out(t, 4);
    case Ease::InQuint:
      return power_in(t, 5);
    case Ease::OutQuint:
      return power_out(t, 5);
    case Ease::InOutQuint:
      return power_in_out(t, 5);
    case Ease::InSine:
      return 1 - std::cos(t * kPiD / 2);
    case Ease::OutSine:
      return std::sin(t * kPiD / 2);
    case Ease::InOutSine:
      return -(std::cos(kPiD * t) - 1) / 2;
    case Ease::InExpo:
      // The power alone gives 2^-10, about 0.001, at t = 0, so that end is answered apart; OutExpo
      // has the same gap at t = 1.
      return t == 0 ? 0 : std::pow(2, 10 * t - 10);
    case Ease::OutExpo:
      return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                     : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      double u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      // Both halves give 0.5 at t = 0.5 whatever c is, so changing the overshoot cannot open a
      // jump in the middle.
      const double c = kBackInOut;
      return t < 0.5 ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                     : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (2 * t - 2) + c) + 2) / 2;
    }
    case Ease::InBounce:
      return 1 - out_bounce(1 - t);
    case Ease::OutBounce:
      return out_bounce(t);
    case Ease::InOutBounce:
      return t < 0.5 ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
    // Elastic: period 0.3 of the duration (0.45 for in-out), amplitude 1.
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * 2 * kPiD / 3);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * 2 * kPiD / 3) + 1;
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      const double c = 2 * kPiD / 4.5;
      return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                     : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c)) / 2 + 1;
    }
  }
  // Reached only by a value that is no enumerator; it then moves linearly.
  return t;
}

const char* const kFamilies[] = {"Quad", "Cubic", "Quart", "Quint",  "Sine",
                                 "Expo", "Circ",  "Back",  "Bounce", "Elastic"};

}  // namespace

std::string ease_name(Ease e) {
  switch (e) {
    case Ease::Linear:
      return "linear";
    case Ease::Spring:
      return "spring";
    case Ease::Punch:
      return "punch";
    default:
      break;
  }
  // From InQuad on, the curves come in threes (in, out, in-out) in the order of kFamilies. OutBack
  // is 22 places after InQuad: 22 % 3 = 1 picks "easeOut" and 22 / 3 = 7 picks "Back".
  int i = static_cast<int>(e) - static_cast<int>(Ease::InQuad);
  static const char* const kKinds[] = {"easeIn", "easeOut", "easeInOut"};
  return std::string(kKinds[i % 3]) + kFamilies[i / 3];
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values other than EOF, hence the casts to unsigned char.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Builds a string for each curve it tries, so parse once and keep the Ease. An unknown name leaves
// out untouched.
bool parse_ease(std::string_view name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = static_cast<Ease>(i);
    if (iequals(name, ease_name(e))) {
      out = e;
      return true;
    }
  }
  return false;
}

// A NaN time fails t > 0 and so counts as the start.
float ease_factor(Ease e, float t) {
  // Ends exact, so a finished tween sits exactly on its end value (some closed forms
  // leave a rounding residue there, e.g. Back's 1 - 2.70158 + 1.70158).
  if (!(t > 0)) return 0;
  if (t >= 1) return e == Ease::Punch ? 0.0f : 1.0f;
  double c = t;
  return static_cast<float>(factor(e, c));
}

}  // namespace kx
