// The game clock. Game time advances by the frame time times the time scale; at scale 0
// nothing on game time moves. Headless runs use a fixed frame time.
#pragma once
#include <cstdint>

namespace kx {

struct Clock {
  double time = 0;           // game time, seconds
  double unscaled_time = 0;  // frame time summed without the scale
  float delta = 0;           // game time of the current frame
  float unscaled_delta = 0;  // frame time of the current frame
  float time_scale = 1;
  float fixed_delta = 0.02f;  // physics step
  double fixed_accumulator = 0;
  bool in_fixed_step = false;  // true while physics-step hooks run: delta reads fixed_delta
  uint64_t frame = 0;
};

// Shorthands on the running engine's clock.
double game_time();
float delta_time();
float unscaled_delta_time();
double unscaled_time();
float time_scale();
void set_time_scale(float s);
float fixed_delta_time();
uint64_t frame_count();

// Countdowns that must end on time keep the game time at which they end and ask whether
// the clock has reached it, instead of summing frame times into a float (which rounds, and
// ends a frame late). Frame times are floats added to the clock, so a deadline n frames
// away can fall short of the summed clock by rounding alone; kTimeSlack (seconds, far
// below any frame) absorbs that.
constexpr double kTimeSlack = 1e-6;
// Whether the game clock has reached `at` (game seconds).
bool time_reached(double at);

}  // namespace kx
