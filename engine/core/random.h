// The one seedable random source of the game. Tests and scenarios seed it, and can queue
// the values the next draws return; a queued value is checked against the range of the draw
// that takes it.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>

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
  // The next draws return these values, in order, converted to the kind each draw asks (a
  // whole-number draw rounds). A queued value outside the range a draw asks for is logged
  // as an error and that draw returns the nearest end of its range instead. `source` marks
  // where the value came from (a scenario's line) and is given back with such a misfit.
  void queue(double v, int source = 0) { queued_.push_back({v, source}); }
  void clear_queue() { queued_.clear(); }
  size_t queued() const { return queued_.size(); }

  // A queued value outside the range of the draw that took it, kept for the one who queued
  // it to report.
  struct Misfit {
    double value;
    double lo, hi;
    int source;
  };
  // The first misfit since the last call, and forgets it.
  std::optional<Misfit> take_misfit();
  // "the queued draw 7 is outside this draw's range 0 to 3"
  static std::string describe(const Misfit& m);

 private:
  struct Queued {
    double value;
    int source;
  };
  Queued pop();
  // Logs and keeps a misfit; returns `kept`, the end of the range the draw returns.
  double misfit(const Queued& q, double lo, double hi, double kept);

  std::mt19937_64 gen_{1};
  std::deque<Queued> queued_;
  std::optional<Misfit> misfit_;
};

Random& random();

}  // namespace kx
