#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"

namespace kx {

void Scheduler::drop_id(std::vector<uint64_t>& v, uint64_t id) {
  auto it = std::find(v.begin(), v.end(), id);
  if (it != v.end()) v.erase(it);
}

void Scheduler::push_due(uint64_t id, double due) {
  heap_.push({due, seq_++, id});
}

void Scheduler::invoke(Component& c, std::string_view op, float delay, float rate) {
  const OpInfo* info = c.type() ? c.type()->find_op(op) : nullptr;
  if (!info) {
    log_error("invoke: " + c.type_name() + " on " + c.object().path() + " has no operation " +
              std::string(op));
    return;
  }
  if (info->min_args > 0) {
    log_error("invoke: " + std::string(op) + " needs arguments and cannot be called later");
    return;
  }
  uint64_t id = next_id_++;
  Call call{Handle<Component>(&c), info, std::string(op), rate, game_time() + std::max(0.0f, delay)};
  push_due(id, call.due);
  calls_.emplace(id, std::move(call));
  c.invokes_.push_back(id);
}

void Scheduler::cancel(Component& c, std::string_view op) {
  for (size_t i = 0; i < c.invokes_.size();) {
    auto it = calls_.find(c.invokes_[i]);
    if (it != calls_.end() && it->second.name == op) {
      calls_.erase(it);
      c.invokes_.erase(c.invokes_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

void Scheduler::cancel_all(Component& c) {
  for (uint64_t id : c.invokes_) calls_.erase(id);
  c.invokes_.clear();
}

bool Scheduler::pending(const Component& c, std::string_view op) const {
  for (uint64_t id : c.invokes_) {
    auto it = calls_.find(id);
    if (it != calls_.end() && it->second.name == op) return true;
  }
  return false;
}

void Scheduler::run_due(double now, uint64_t frame) {
  // Delayed calls, earliest first; a call scheduled for the same moment runs in order. A
  // call made during this pass waits for the next frame however soon it is due, as routines
  // started during it do: an operation that calls itself again with no delay (a shooting
  // interval of 0) runs once per frame instead of for ever inside this one.
  const uint64_t first_new = next_id_;
  std::vector<Due> later;
  while (!heap_.empty() && heap_.top().due <= now + 1e-9) {
    Due d = heap_.top();
    heap_.pop();
    if (d.id >= first_new) {
      later.push_back(d);
      continue;
    }
    auto it = calls_.find(d.id);
    if (it == calls_.end() || it->second.due != d.due) continue;  // cancelled
    Component* c = it->second.target.get();
    if (!c || c->destroyed_) {
      calls_.erase(it);
      continue;
    }
    const OpInfo* op = it->second.op;
    // The operation's own name: the call may be cancelled while it runs, its record with it.
    std::string_view name = op->name;
    float rate = it->second.rate;
    if (rate < 0) {
      calls_.erase(it);
      drop_id(c->invokes_, d.id);
    } else {
      // Repeats catch up one step at a time; a rate of 0 means once per frame.
      double next = rate > 0 ? d.due + rate : now + 1e-6;
      it->second.due = next;
      push_due(d.id, next);
    }
    Engine::get().guarded(c, name, [&] { call_op(*c, *op, {}); });
  }
  for (const Due& d : later) heap_.push(d);
  // Routines, in start order; ones started during this pass wait for their next frame.
  if (order_.empty()) return;
  // The copy lives in a kept buffer, borrowed for the pass (a nested pass makes its own).
  std::vector<uint64_t> ids;
  ids.swap(pass_ids_);
  ids.assign(order_.begin(), order_.end());
  for (uint64_t id : ids) {
    auto it = routines_.find(id);
    if (it == routines_.end()) continue;
    auto& p = it->second.h.promise();
    if (p.since_frame >= frame) continue;
    bool ready = p.wait == Routine::promise_type::Wait::Frame ||
                 (p.wait == Routine::promise_type::Wait::Seconds && p.until <= now + 1e-9);
    if (ready) resume(id);
  }
  ids.swap(pass_ids_);
}

void Scheduler::run_physics_waiters(uint64_t frame) {
  std::vector<uint64_t> ids = order_;
  for (uint64_t id : ids) {
    auto it = routines_.find(id);
    if (it == routines_.end()) continue;
    if (it->second.h.promise().wait == Routine::promise_type::Wait::PhysicsStep) resume(id);
  }
}

RoutineHandle Scheduler::start(Component& c, Routine r, std::string name) {
  auto h = r.release();
  if (!h) return {};
  if (!c.object().active_in_hierarchy() || c.destroyed_) {
    log_warning("start_routine: " + c.object().path() + " is inactive; routine " + name + " not started");
    h.destroy();
    return {};
  }
  uint64_t id = next_id_++;
  routines_.emplace(id, Running{Handle<Component>(&c), std::move(name), h});
  order_.push_back(id);
  c.routines_.push_back(id);
  resume(id);  // runs up to its first wait at once
  return routines_.count(id) ? RoutineHandle{id} : RoutineHandle{};
}

void Scheduler::resume(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  auto h = it->second.h;
  uint64_t outer = running_;
  bool outer_kill = kill_running_;
  running_ = id;
  kill_running_ = false;
  h.promise().wait = Routine::promise_type::Wait::None;
  h.resume();
  bool stop = kill_running_ || h.done();
  running_ = outer;
  kill_running_ = outer_kill;
  if (auto err = h.promise().error) {
    h.promise().error = nullptr;
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      log_error("routine " + routines_.at(id).name + " failed: " + e.what());
    }
    stop = true;
  }
  if (stop) kill(id);
}

void Scheduler::kill(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  if (id == running_) {
    kill_running_ = true;
    return;
  }
  auto h = it->second.h;
  if (Component* c = it->second.owner.get()) drop_id(c->routines_, id);
  routines_.erase(it);
  drop_id(order_, id);
  h.destroy();
}

void Scheduler::stop(Component& c, uint64_t id) {
  if (std::find(c.routines_.begin(), c.routines_.end(), id) != c.routines_.end()) kill(id);
}

void Scheduler::stop(Component& c, std::string_view name) {
  auto ids = c.routines_;
  for (uint64_t id : ids) {
    auto it = routines_.find(id);
    if (it != routines_.end() && it->second.name == name) kill(id);
  }
}

void Scheduler::stop_all(Component& c) {
  auto ids = c.routines_;
  for (uint64_t id : ids) kill(id);
}

void Scheduler::forget(Component& c) {
  cancel_all(c);
  stop_all(c);
}

}  // namespace kx
