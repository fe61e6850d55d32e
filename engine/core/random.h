// The one seedable random source of the game. Tests and scenarios seed it, and can queue
// the values the next draws return.
#pragma once
#include <cstdint>
#include <deque>
#include <random>

namespace kx {

class Random {
 public:
  void seed(uint64_t s);
  // A whole number in [lo, hi], both inclusive.
  int range(int lo, int hi_inclusive);
  // A float in [lo, hi].
  float range(float lo, float hi);
  // A float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  // The next draws return these values, in order, converted to the kind each draw asks.
  // A queued value outside the range a draw asks for is logged as an error and that draw
  // returns the nearest end of its range instead.
  void queue(double v) { queued_.push_back(v); }
  void clear_queue() { queued_.clear(); }
  size_t queued() const { return queued_.size(); }

 private:
  std::mt19937_64 gen_{1};
  std::deque<double> queued_;
};

Random& random();

}  // namespace kx
