// Delayed calls and routines of components, on game time. Internal to the engine;
// components reach it through Component::invoke, start_routine and friends.
#pragma once
#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace kx {

class Component;
struct OpInfo;

class Scheduler {
 public:
  // rate < 0: once; rate >= 0: repeating every `rate` seconds (0: every frame). A call made
  // while delayed calls run (from inside one) runs in the next frame at the soonest.
  void invoke(Component& c, std::string_view op, float delay, float rate);
  void cancel(Component& c, std::string_view op);
  void cancel_all(Component& c);
  bool pending(const Component& c, std::string_view op) const;
  size_t pending_calls() const { return calls_.size(); }

  RoutineHandle start(Component& c, Routine r, std::string name);
  void stop(Component& c, uint64_t id);
  void stop(Component& c, std::string_view name);
  void stop_all(Component& c);
  size_t running_routines() const { return routines_.size(); }

  // Frame slot 4: due delayed calls, then routines waiting for seconds or a frame.
  void run_due(double now, uint64_t frame);
  // Frame slot 1: routines waiting for a physics step.
  void run_physics_waiters(uint64_t frame);
  // A destroyed component: drop everything it had pending.
  void forget(Component& c);

 private:
  struct Call {
    Handle<Component> target;
    const OpInfo* op = nullptr;
    std::string name;
    float rate = -1;
    double due = 0;
  };
  struct Due {
    double due;
    uint64_t seq;
    uint64_t id;
    bool operator>(const Due& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  struct Running {
    Handle<Component> owner;
    std::string name;
    Routine::handle_type h;
  };
  void push_due(uint64_t id, double due);
  void resume(uint64_t id);
  void kill(uint64_t id);
  void drop_id(std::vector<uint64_t>& v, uint64_t id);

  std::unordered_map<uint64_t, Call> calls_;
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> heap_;
  std::unordered_map<uint64_t, Running> routines_;
  std::vector<uint64_t> order_;     // routine ids in start order
  std::vector<uint64_t> pass_ids_;  // run_due's copy of order_, kept to save allocations
  uint64_t next_id_ = 1, seq_ = 0;
  uint64_t running_ = 0;       // the routine being resumed
  bool kill_running_ = false;  // it asked to be stopped while running
};

}  // namespace kx
