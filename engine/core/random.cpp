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

int Random::range(int lo, int hi_inclusive) {
  if (hi_inclusive < lo) std::swap(lo, hi_inclusive);
  if (!queued_.empty()) {
    double v = queued_.front();
    queued_.pop_front();
    long long n = std::llround(v);
    if (n < lo || n > hi_inclusive) {
      // Callers index arrays with what they draw: a value outside the range they asked
      // for is a mistake of the one who queued it, never a value to hand out.
      int kept = n < lo ? lo : hi_inclusive;
      log_error("random: the queued draw " + show(v) + " is outside this draw's range " + std::to_string(lo) +
                " to " + std::to_string(hi_inclusive) + "; it draws " + std::to_string(kept));
      return kept;
    }
    return static_cast<int>(n);
  }
  std::uniform_int_distribution<int> d(lo, hi_inclusive);
  return d(gen_);
}

float Random::range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  if (!queued_.empty()) {
    double v = queued_.front();
    queued_.pop_front();
    if (v < lo || v > hi) {
      float kept = v < lo ? lo : hi;
      log_error("random: the queued draw " + show(v) + " is outside this draw's range " + show(lo) + " to " +
                show(hi) + "; it draws " + show(kept));
      return kept;
    }
    return static_cast<float>(v);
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
