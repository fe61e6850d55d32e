#include "engine/core/random.h"

#include <cmath>

#include "engine/core/engine.h"

namespace kx {

void Random::seed(uint64_t s) {
  gen_.seed(s);
}

int Random::range(int lo, int hi_inclusive) {
  if (hi_inclusive < lo) std::swap(lo, hi_inclusive);
  if (!queued_.empty()) {
    double v = queued_.front();
    queued_.pop_front();
    return static_cast<int>(std::llround(v));
  }
  std::uniform_int_distribution<int> d(lo, hi_inclusive);
  return d(gen_);
}

float Random::range(float lo, float hi) {
  if (!queued_.empty()) {
    double v = queued_.front();
    queued_.pop_front();
    return static_cast<float>(v);
  }
  if (hi < lo) std::swap(lo, hi);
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
