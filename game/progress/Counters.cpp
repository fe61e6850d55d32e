/*
 * Adds in 64 bits and clamps the sum to the 32-bit range, logging only when it had to clamp.
 */
#include "game/progress/Counters.h"

#include <limits>
#include <string>

#include "engine/core/log.h"

namespace Counters {

int32_t add(int32_t value, int64_t change, std::string_view what) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  // Compares the change with the room left, because value + change could itself overflow 64 bits.
  // At 2147483640 the room is 7, so a change of 10 ends at 2147483647.
  const bool beyond = change > 0 ? change > kMax - value : change < kMin - value;
  if (!beyond) return static_cast<int32_t>(value + change);
  const int64_t limit = change > 0 ? kMax : kMin;
  kx::log_warning(std::string(what) + " held at " + std::to_string(limit) + ": " + std::to_string(value) +
                  " changed by " + std::to_string(change) + " is beyond a 32-bit count");
  return static_cast<int32_t>(limit);
}

}  // namespace Counters
