/*
 * Implements the parts of Component that need the engine. Enabling and destroying go to the
 * Engine, delayed calls and routines to its Scheduler, and the component itself holds the flags
 * and the ids of what is pending.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scheduler.h"

namespace kx {

Component::Component() {
  anchor_ = std::make_shared<Anchor>();
  anchor_->component = this;
}

// The anchor is shared and can outlive the component. Clearing its pointer lets whoever still
// holds it see that the component is gone.
Component::~Component() {
  anchor_->component = nullptr;
}

Transform& Component::transform() const {
  return object_->transform();
}

const std::string& Component::type_name() const {
  static const std::string unregistered = "(unregistered)";
  return type_ ? type_->name : unregistered;
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // On an object that is not live or not active only the flag changes, and no activation or
  // deactivation is run.
  if (!object_->live_ || !object_->active_in_hierarchy()) return;
  if (on)
    Engine::get().activate_component(this);
  else
    Engine::get().deactivate_component(this, false);
}

void Component::invoke(std::string_view op, float delay) {
  Engine::get().scheduler().invoke(*this, op, delay, -1);
}
void Component::invoke_repeating(std::string_view op, float delay, float rate) {
  // A repeat with a period of 0 or less repeats every frame; the scheduler reads a negative
  // rate as a single call.
  Engine::get().scheduler().invoke(*this, op, delay, rate > 0 ? rate : 0);
}
void Component::cancel_invoke(std::string_view op) {
  Engine::get().scheduler().cancel(*this, op);
}
void Component::cancel_invoke() {
  Engine::get().scheduler().cancel_all(*this);
}
bool Component::is_invoking(std::string_view op) const {
  return Engine::get().scheduler().pending(*this, op);
}
bool Component::is_invoking() const {
  return !invokes_.empty();
}

RoutineHandle Component::start_routine(Routine r, std::string name) {
  return Engine::get().scheduler().start(*this, std::move(r), std::move(name));
}

// The operation is expected to start its routine on this component, which adds an id to routines_.
// If the list has grown after the call, the last id is the new routine; otherwise the handle is
// empty. An unknown name or a ValueError is logged and also gives an empty handle.
RoutineHandle Component::start_routine(std::string_view op) {
  const OpInfo* info = type_ ? type_->find_op(op) : nullptr;
  if (!info) {
    log_error("start_routine: " + type_name() + " has no routine " + std::string(op));
    return {};
  }
  size_t before = routines_.size();
  try {
    call_op(*this, *info, {});
  } catch (const ValueError& e) {
    log_error("start_routine: " + std::string(op) + ": " + e.what());
    return {};
  }
  return routines_.size() > before ? RoutineHandle{routines_.back()} : RoutineHandle{};
}

void Component::stop_routine(RoutineHandle h) {
  Engine::get().scheduler().stop(*this, h.id);
}
void Component::stop_routine(std::string_view name) {
  Engine::get().scheduler().stop(*this, name);
}
void Component::stop_all_routines() {
  Engine::get().scheduler().stop_all(*this);
}

void Component::destroy(float delay) {
  Engine::get().destroy(this, delay);
}

}  // namespace kx
