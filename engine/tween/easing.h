// Easing curves for tweens, chosen by name.
//
// Each curve maps the normalised time t in [0, 1] to a progress factor: 0 at the start,
// 1 at the end (the in-between values may leave [0, 1], e.g. Back and Elastic overshoot).
// A tween places its value at from + (to - from) * factor.
//
// Names (matched without regard to case): "linear", "spring", "punch", and
// "easeIn<X>", "easeOut<X>", "easeInOut<X>" for X in Quad, Cubic, Quart, Quint, Sine,
// Expo, Circ, Back, Bounce, Elastic. The In/Out/InOut curves are Robert Penner's
// closed forms. Two curves are not his:
//   spring  overshoots and settles on the end value:
//           (sin(pi t (0.2 + 2.5 t^3)) (1 - t)^2.2 + t) (1 + 1.2 (1 - t))
//   punch   a kick towards the end value that dies away back to the start:
//           2^(-10 t) sin(2 pi t / 0.3), 0 at both ends.
#pragma once
#include <string>
#include <string_view>

namespace kx {

enum class Ease {
  Linear,
  Spring,
  Punch,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  InElastic,
  OutElastic,
  InOutElastic,
};

// Every curve, in declaration order (for tables and benchmarks).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutElastic) + 1;

// The curve named `name` (case-insensitive); false for an unknown name.
bool parse_ease(std::string_view name, Ease& out);
// Whether two names are equal, ignoring ASCII case (how ease and loop names are matched).
bool iequals(std::string_view a, std::string_view b);
// The canonical name: "linear", "easeOutBack", ...
std::string ease_name(Ease e);

// The progress factor of curve `e` at t; t is clamped to [0, 1].
float ease_factor(Ease e, float t);

// from + (to - from) * ease_factor(e, t).
inline float ease_between(Ease e, float from, float to, float t) {
  return from + (to - from) * ease_factor(e, t);
}

}  // namespace kx
