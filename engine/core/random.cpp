#include "engine/core/random.h"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx {

namespace {
std::string show(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void Random::seed(uint64_t s) {
  gen_.seed(s);
}

Random::Queued Random::pop() {
  Queued q = queued_.front();
  queued_.pop_front();
  return q;
}

std::optional<Random::Misfit> Random::take_misfit() {
  std::optional<Misfit> m = misfit_;
  misfit_.reset();
  return m;
}

std::string Random::describe(const Misfit& m) {
  return "the queued draw " + show(m.value) + " is outside this draw's range " + show(m.lo) + " to " +
         show(m.hi);
}

// Callers index arrays with what they draw: a value outside the range they asked for is a
// mistake of the one who queued it, never a value to hand out.
double Random::misfit(const Queued& q, double lo, double hi, double kept) {
  Misfit m{q.value, lo, hi, q.source};
  log_error("random: " + describe(m) + "; it draws " + show(kept));
  if (!misfit_) misfit_ = m;
  return kept;
}

int Random::range(int lo, int hi_inclusive) {
  if (hi_inclusive < lo) std::swap(lo, hi_inclusive);
  if (!queued_.empty()) {
    Queued q = pop();
    // Rounded as the draw returns it; NaN fits nowhere.
    double v = std::round(q.value);
    if (v >= lo && v <= hi_inclusive) return static_cast<int>(v);
    return static_cast<int>(misfit(q, lo, hi_inclusive, v > hi_inclusive ? hi_inclusive : lo));
  }
  std::uniform_int_distribution<int> d(lo, hi_inclusive);
  return d(gen_);
}

float Random::range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  if (!queued_.empty()) {
    Queued q = pop();
    float v = static_cast<float>(q.value);
    if (v >= lo && v <= hi) return v;
    return static_cast<float>(misfit(q, lo, hi, v > hi ? hi : lo));
  }
  // 24 bits of the generator give every float step in [0, 1], both ends included.
  constexpr uint64_t kSteps = (1u << 24);
  float u = static_cast<float>(gen_() % (kSteps + 1)) / static_cast<float>(kSteps);
  return lo + (hi - lo) * u;
}

namespace {
Random fallback_random;
}
Random& random() {
  return Engine::exists() ? Engine::get().random() : fallback_random;
}

}  // namespace kx
