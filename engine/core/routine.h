// Routines: C++20 coroutines that run on game time.
//
//   kx::Routine Blink() {
//     for (;;) { light->set_enabled(!light->enabled()); co_await kx::wait_seconds(0.5f); }
//   }
//   start_routine(Blink(), "Blink");
//
// A routine waits for a number of seconds, the next frame or the next physics step.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>

namespace kx {

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Seconds, Frame, PhysicsStep };
    Wait wait = Wait::None;
    double until = 0;          // game time, for Seconds
    uint64_t since_frame = 0;  // a wait never ends in the frame it began
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle_type h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  handle_type release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  handle_type h_;
};

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
double game_time_now();
uint64_t frame_now();
struct WaitAwaiter {
  Routine::promise_type::Wait kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const noexcept {
    h.promise().wait = kind;
    h.promise().until = game_time_now() + seconds;
    h.promise().since_frame = frame_now();
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once `seconds` of game time have passed (a frame at least).
inline detail::WaitAwaiter wait_seconds(double seconds) {
  return {Routine::promise_type::Wait::Seconds, seconds};
}
// Resumes in the next frame.
inline detail::WaitAwaiter next_frame() {
  return {Routine::promise_type::Wait::Frame, 0};
}
// Resumes after the next physics step.
inline detail::WaitAwaiter next_physics_step() {
  return {Routine::promise_type::Wait::PhysicsStep, 0};
}

}  // namespace kx
