/*
 * Steps one state machine per layer over a graph it only reads, and keeps the changing part,
 * parameter values and layer runs, in the component. Queries and setters first go through
 * ensure_bound, which rebuilds that state when the controller pointer has changed, so stored
 * indices match the graph. advance moves each layer's clip times, sends the events crossed through
 * fire_events, then lets try_transitions pick a new state. Messages can run code that rebinds or
 * destroys the animator, so a generation counter tells advance when to stop. The last part
 * registers fields and operations for use by name.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace kx {

namespace {

// More passes of one clip in a single frame than this are not worth firing one by one
// (a clip far shorter than a frame); the rest of the frame's passes are skipped.
constexpr long kMaxPassesPerFrame = 1000;

// Lets the name queries return a reference even when there is no state to name.
const std::string kNoName;

const char* param_type_name(ParamType t) {
  switch (t) {
    case ParamType::Bool:
      return "bool";
    case ParamType::Int:
      return "int";
    case ParamType::Float:
      return "float";
    case ParamType::Trigger:
      return "trigger";
  }
  return "?";
}

}  // namespace

// ---- binding ---------------------------------------------------------------------------

void Animator::ensure_bound() const {
  // Compares pointers only: assigning the same graph again resets nothing, which is what rebind is
  // for.
  if (controller != bound_) {
    bound_ = controller;
    reset_runtime();
  }
}

// Const because queries reach it through ensure_bound; the state it rebuilds is mutable. It
// empties layers_, so references into that vector must not be kept across anything that can
// rebind.
void Animator::reset_runtime() const {
  ++generation_;
  ++params_version_;
  params_.clear();
  tested_.clear();
  layers_.clear();
  if (!bound_) return;
  // params_ runs parallel to the graph's parameters, one slot each. Triggers start cleared
  // whatever default the graph gives them.
  for (auto& p : bound_->parameters) params_.push_back(p.type == ParamType::Trigger ? 0 : p.default_value);
  // Marks the parameters that some condition reads. write_param ignores changes to the others, so
  // they do not force layers to test their transitions again.
  tested_.assign(params_.size(), 0);
  for (auto& l : bound_->layers)
    for (auto& t : l.transitions)
      for (auto& c : t.conditions) tested_[static_cast<size_t>(c.param)] = 1;
  for (auto& l : bound_->layers) {
    LayerRun lr;
    lr.current = {l.default_state, 0};
    lr.weight = l.weight;
    // Indices are stored in graph order, because the first transition that fires wins.
    for (size_t i = 0; i < l.transitions.size(); ++i)
      if (l.transitions[i].has_exit_time) lr.timed.push_back(static_cast<int>(i));
    layers_.push_back(lr);
  }
}

void Animator::rebind() {
  bound_ = controller;
  reset_runtime();
}

void Animator::on_create() {
  ensure_bound();
  if (auto* s = system<AnimatorSystem>()) s->add(this);
}

void Animator::on_destroy() {
  // Makes still_running fail for a fire_events call that is in progress when one of its own
  // messages destroys this component.
  ++generation_;
}

// ---- parameters ------------------------------------------------------------------------

const AnimatorParameter* Animator::lookup(std::string_view name, ParamType type, const char* what) const {
  // Binding comes first, so the index the callers derive from the result fits the params_ of the
  // current controller.
  ensure_bound();
  if (!bound_) {
    log_warning(std::string("Animator on ") + object().path() + " has no controller; " + what + " \"" +
                std::string(name) + "\" ignored");
    return nullptr;
  }
  int i = bound_->find_parameter(name);
  if (i < 0) {
    log_warning("Animator on " + object().path() + ": graph \"" + bound_->name + "\" has no parameter \"" +
                std::string(name) + "\" (" + what + ")");
    return nullptr;
  }
  const AnimatorParameter& p = bound_->parameters[static_cast<size_t>(i)];
  if (p.type != type) {
    log_warning("Animator on " + object().path() + ": parameter \"" + p.name + "\" is a " +
                param_type_name(p.type) + ", not a " + param_type_name(type) + " (" + what + ")");
    return nullptr;
  }
  return &p;
}

// Turns the pointer from lookup into a slot of params_. It is valid only for an element of
// bound_->parameters, which is what lookup returns when it is not null.
#define KX_PARAM_INDEX(p) static_cast<size_t>(&(p)-bound_->parameters.data())

void Animator::set_trigger(std::string_view name) {
  if (auto* p = lookup(name, ParamType::Trigger, "set_trigger")) write_param(KX_PARAM_INDEX(*p), 1);
}
void Animator::reset_trigger(std::string_view name) {
  if (auto* p = lookup(name, ParamType::Trigger, "reset_trigger")) write_param(KX_PARAM_INDEX(*p), 0);
}
void Animator::set_bool(std::string_view name, bool v) {
  if (auto* p = lookup(name, ParamType::Bool, "set_bool")) write_param(KX_PARAM_INDEX(*p), v ? 1 : 0);
}
bool Animator::get_bool(std::string_view name) const {
  auto* p = lookup(name, ParamType::Bool, "get_bool");
  return p && params_[KX_PARAM_INDEX(*p)] != 0;
}
void Animator::set_integer(std::string_view name, int v) {
  // Slots are doubles, which hold each 32-bit int exactly, so get_integer returns the number that
  // was set.
  if (auto* p = lookup(name, ParamType::Int, "set_integer")) write_param(KX_PARAM_INDEX(*p), v);
}
int Animator::get_integer(std::string_view name) const {
  auto* p = lookup(name, ParamType::Int, "get_integer");
  return p ? static_cast<int>(params_[KX_PARAM_INDEX(*p)]) : 0;
}
void Animator::set_float(std::string_view name, float v) {
  if (auto* p = lookup(name, ParamType::Float, "set_float")) write_param(KX_PARAM_INDEX(*p), v);
}
float Animator::get_float(std::string_view name) const {
  auto* p = lookup(name, ParamType::Float, "get_float");
  return p ? static_cast<float>(params_[KX_PARAM_INDEX(*p)]) : 0.0f;
}

#undef KX_PARAM_INDEX

bool Animator::has_parameter(std::string_view name) const {
  ensure_bound();
  return bound_ && bound_->find_parameter(name) >= 0;
}

Value Animator::param(std::string_view name) const {
  ensure_bound();
  int i = bound_ ? bound_->find_parameter(name) : -1;
  if (i < 0)
    throw ValueError("the animator on " + object().path() + " has no parameter \"" + std::string(name) +
                     "\"" +
                     (bound_ ? " in graph \"" + bound_->name + "\"" : std::string(" (no controller)")));
  // An index of 0 or more also proves that bound_ is not null, since without a graph i is -1.
  double v = params_[static_cast<size_t>(i)];
  switch (bound_->parameters[static_cast<size_t>(i)].type) {
    case ParamType::Bool:
    case ParamType::Trigger:
      return Value::of(v != 0);
    case ParamType::Int:
    case ParamType::Float:
      return Value::of(v);
  }
  return {};
}

void Animator::set_param(std::string_view name, const Value& v) {
  ensure_bound();
  int i = bound_ ? bound_->find_parameter(name) : -1;
  if (i < 0)
    throw ValueError("the animator on " + object().path() + " has no parameter \"" + std::string(name) +
                     "\"");
  const size_t slot = static_cast<size_t>(i);
  switch (bound_->parameters[slot].type) {
    case ParamType::Bool:
    case ParamType::Trigger:
      write_param(slot, v.as_bool() ? 1 : 0);
      break;
    case ParamType::Int:
      write_param(slot, v.as_int());
      break;
    case ParamType::Float:
      // Rounding to float first stores the same number as set_float would, so writing one value by
      // both routes does not count as a change.
      write_param(slot, static_cast<float>(v.as_number()));
      break;
  }
}

// ---- layers, bones, queries ------------------------------------------------------------

void Animator::set_layer_weight(int layer, float weight) {
  ensure_bound();
  // Without a graph layers_ is empty, so this range check also covers the unbound case, here and
  // in the queries below.
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return;
  layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::get_layer_weight(int layer) const {
  ensure_bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  return layers_[static_cast<size_t>(layer)].weight;
}

int Animator::layer_count() const {
  ensure_bound();
  return static_cast<int>(layers_.size());
}

int Animator::layer_index(std::string_view name) const {
  ensure_bound();
  if (!bound_) return -1;
  for (size_t i = 0; i < bound_->layers.size(); ++i)
    if (bound_->layers[i].name == name) return static_cast<int>(i);
  return -1;
}

Transform* Animator::bone(std::string_view humanoid_name) const {
  ensure_bound();
  if (!bound_) return nullptr;
  auto it = bound_->bones.find(humanoid_name);
  if (it == bound_->bones.end()) return nullptr;
  // The graph gives a path, which is looked up from this object on each call; nothing is cached.
  return transform().find(it->second);
}

const std::string& Animator::state_name(int layer) const {
  ensure_bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return kNoName;
  return bound_->layers[static_cast<size_t>(layer)]
      .states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].current.state)]
      .name;
}

float Animator::normalized_time(int layer) const {
  ensure_bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const LayerRun& lr = layers_[static_cast<size_t>(layer)];
  const AnimatorState& st =
      bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(lr.current.state)];
  // The time is not wrapped or clamped: 5 seconds into a looping clip of 2 seconds reads 2.5, so
  // the whole part counts finished passes.
  return static_cast<float>(lr.current.time / st.length);
}

bool Animator::in_transition(int layer) const {
  ensure_bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<size_t>(layer)].previous.state >= 0;
}

const std::string& Animator::previous_state_name(int layer) const {
  // in_transition has already bound the graph and checked the layer index, so the accesses below
  // need no checks of their own.
  if (!in_transition(layer)) return kNoName;
  int s = layers_[static_cast<size_t>(layer)].previous.state;
  return bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name;
}

float Animator::transition_progress(int layer) const {
  if (!in_transition(layer)) return 1;
  const LayerRun& lr = layers_[static_cast<size_t>(layer)];
  // try_transitions starts a cross-fade only for a duration above 0, so fade_length is not zero
  // here. With 0.1 of 0.25 seconds elapsed this gives 0.4.
  return std::clamp(lr.fade_elapsed / lr.fade_length, 0.0f, 1.0f);
}

// ---- running ---------------------------------------------------------------------------

bool Animator::still_running(uint64_t generation) const {
  // The generation catches a rebind to the same graph, which the pointer comparison cannot see;
  // the comparison catches a controller assigned but not yet bound.
  if (generation_ != generation || controller != bound_ || !is_active_and_enabled()) return false;
  // An ancestor being destroyed stops the animator too, so the check walks up to the root.
  for (const Object* o = &object(); o; o = o->parent_object())
    if (o->destroying()) return false;
  return true;
}

bool Animator::condition_holds(const TransitionCondition& c) const {
  double v = params_[static_cast<size_t>(c.param)];
  switch (c.mode) {
    case ConditionMode::True:
    case ConditionMode::Set:
      return v != 0;
    case ConditionMode::False:
      return v == 0;
    case ConditionMode::Greater:
      return v > c.threshold;
    case ConditionMode::Less:
      return v < c.threshold;
    case ConditionMode::Equals:
      return v == c.threshold;
    case ConditionMode::NotEqual:
      return v != c.threshold;
  }
  return false;
}

// Points in time are crossed on the half-open span [before, after): a point at 0 counts
// on entry and a point reached exactly at a frame's end counts in the next frame, so
// every point is crossed exactly once.
bool Animator::exit_time_reached(const AnimatorTransition& t, const AnimatorState& st, double before,
                                 double after) const {
  double nb = before / st.length, na = after / st.length;
  if (st.loop && t.exit_time < 1) {
    // k is the first pass whose exit point is not before nb. With exit time 0.75, a span from 0.8
    // to 1.8 gives k = 1, and 1.75 < 1.8 fires; from 0.8 to 1.2 it does not.
    double k = std::max(0.0, std::ceil(nb - t.exit_time));
    return k + t.exit_time < na;
  }
  // Once passed, this stays true, so a condition met later can still let the transition fire. In
  // the looping case above, the conditions must hold in the very frame that crosses the point.
  return na >= t.exit_time;
}

bool Animator::fire_events(const AnimatorLayer& layer, const Run& run, double before, double after) {
  const AnimatorState& st = layer.states[static_cast<size_t>(run.state)];
  // A clip that stands still or runs backwards crosses no events.
  if (st.events.empty() || after <= before) return true;
  uint64_t gen = generation_;
  bool sent = false;
  // Passes of the clip that the span touches. For a looping clip of length 1 with an event at
  // 0.25, the span 0.9 to 2.3 gives passes 0 to 2: 0.25 is already past, 1.25 and 2.25 fire. A
  // clip that does not loop has pass 0 only.
  long first = st.loop ? static_cast<long>(std::floor(before / st.length)) : 0;
  long last = st.loop ? static_cast<long>(std::floor(after / st.length)) : 0;
  // Drops the earliest passes and keeps the latest: 0 to 5000 becomes 4000 to 5000.
  if (last - first > kMaxPassesPerFrame) first = last - kMaxPassesPerFrame;
  for (long k = first; k <= last; ++k) {
    for (const AnimationEvent& ev : st.events) {
      double at = static_cast<double>(k) * st.length + ev.time;
      if (at < before || at >= after) continue;
      // Each message may have stopped the animator, so the state is checked again before the next
      // one. The first needs no check, and a frame without messages is spared the walk up the
      // parents.
      if (sent && !still_running(gen)) return false;
      sent = true;
      if (ev.arg.is_none())
        object().send_message(ev.op, true);
      else
        object().send_message(ev.op, ev.arg, true);
    }
  }
  // Only the components the messages reached can have stopped the animator.
  return !sent || still_running(gen);
}

void Animator::try_transitions(size_t li, double before, double after) {
  LayerRun& lr = layers_[li];
  if (lr.previous.state >= 0) return;  // a cross-fade is not interrupted
  const AnimatorLayer& layer = bound_->layers[li];
  const AnimatorState& st = layer.states[static_cast<size_t>(lr.current.state)];
  auto fires = [&](const AnimatorTransition& t) {
    // A negative `from` means any state. Without this test such a transition would restart its own
    // target each time its conditions held.
    if (t.from < 0 && t.to == lr.current.state && !t.can_transition_to_self) return false;
    if (t.has_exit_time && !exit_time_reached(t, st, before, after)) return false;
    for (auto& c : t.conditions)
      if (!condition_holds(c)) return false;
    return true;
  };
  // Nothing without an exit time fired last time and nothing it tests has changed since:
  // only the transitions waiting for an exit time can fire now, in the same order.
  const AnimatorTransition* chosen = nullptr;
  // Any-state transitions are tried before the current state's own, on both paths, so they win
  // when both could fire.
  if (lr.quiet_state == lr.current.state && lr.quiet_version == params_version_) {
    for (int i : lr.timed)
      if (const auto& t = layer.transitions[static_cast<size_t>(i)]; t.from < 0 && fires(t)) {
        chosen = &t;
        break;
      }
    if (!chosen)
      for (int i : lr.timed)
        if (const auto& t = layer.transitions[static_cast<size_t>(i)];
            t.from == lr.current.state && fires(t)) {
          chosen = &t;
          break;
        }
  } else {
    for (auto& t : layer.transitions)
      if (t.from < 0 && fires(t)) {
        chosen = &t;
        break;
      }
    if (!chosen)
      for (auto& t : layer.transitions)
        if (t.from == lr.current.state && fires(t)) {
          chosen = &t;
          break;
        }
  }
  if (!chosen) {
    // Remembers the failed test together with the parameter version it was based on; a later
    // change to a tested parameter makes the versions differ.
    lr.quiet_state = lr.current.state;
    lr.quiet_version = params_version_;
    return;
  }
  // The remembered result belonged to the state being left. No state has index -1, so the next
  // test is a full one.
  lr.quiet_state = -1;
  // Triggers are cleared only once a transition is chosen, so a failed test consumes none. Layers
  // run in order, so a trigger used up by layer 0 is already clear when layer 1 tests it in the
  // same frame.
  for (auto& c : chosen->conditions)
    if (c.mode == ConditionMode::Set) write_param(static_cast<size_t>(c.param), 0);
  if (chosen->duration > 0) {
    // The old state keeps its clip time and goes on advancing and firing events while it fades
    // out.
    lr.previous = lr.current;
    lr.fade_length = chosen->duration;
    lr.fade_elapsed = 0;
  } else {
    lr.previous = {};
  }
  // The new state starts at 0, and any time left over in this frame is not carried into it.
  lr.current = {chosen->to, 0};
}

void Animator::advance(float dt) {
  ensure_bound();
  // Past this check, only the messages of events can stop the animator; fire_events looks
  // again after sending them.
  if (!bound_ || dt <= 0 || !still_running(generation_)) return;
  for (size_t li = 0; li < layers_.size(); ++li) {
    const AnimatorLayer& layer = bound_->layers[li];
    if (layers_[li].previous.state >= 0) {
      Run& prev = layers_[li].previous;
      double before = prev.time;
      // With dt 0.02, a state speed of 1.5 and an animator speed of 2, the clip moves by 0.06
      // seconds.
      prev.time += static_cast<double>(dt) * layer.states[static_cast<size_t>(prev.state)].speed * speed;
      // Passes a copy, because a message can rebind the animator and empty layers_, leaving prev
      // dangling.
      Run fading = prev;
      if (!fire_events(layer, fading, before, fading.time)) return;
      // Fetched only after the messages, when fire_events has confirmed that the layers were not
      // rebuilt.
      LayerRun& lr = layers_[li];
      // The fade runs on plain game time; neither speed factor shortens it.
      lr.fade_elapsed += dt;
      // Clearing the finished fade here lets try_transitions start another one in this same frame.
      if (lr.fade_elapsed >= lr.fade_length) lr.previous = {};
    }
    Run& cur = layers_[li].current;
    double before = cur.time;
    cur.time += static_cast<double>(dt) * layer.states[static_cast<size_t>(cur.state)].speed * speed;
    Run running = cur;
    if (!fire_events(layer, running, before, running.time)) return;
    // Runs after the events, so parameters set by their handlers already count in this frame's
    // test.
    try_transitions(li, before, running.time);
  }
}

// ---- registration ----------------------------------------------------------------------

namespace {

// Operations whose first argument is a parameter name (std::string_view members cannot be
// registered directly).
template <class F>
void add_named_op(TypeBuilder<Animator>& t, std::string name, int args, F f) {
  OpInfo o;
  o.name = std::move(name);
  // The handlers below index their arguments without checking, and rely on the exact count
  // declared here.
  o.min_args = o.max_args = args;
  o.call = [f](Component* c, std::span<const Value> a) -> Value { return f(*static_cast<Animator*>(c), a); };
  t.info().ops.push_back(std::move(o));
}

}  // namespace

KX_COMPONENT(Animator) {
  t.field("controller", &Animator::controller);
  t.field("speed", &Animator::speed);
  t.property("state", [](const Animator& a) { return a.state_name(0); });
  t.op("rebind", &Animator::rebind);
  add_named_op(t, "set_trigger", 1, [](Animator& a, std::span<const Value> v) {
    a.set_trigger(v[0].as_string());
    return Value{};
  });
  add_named_op(t, "reset_trigger", 1, [](Animator& a, std::span<const Value> v) {
    a.reset_trigger(v[0].as_string());
    return Value{};
  });
  add_named_op(t, "set_bool", 2, [](Animator& a, std::span<const Value> v) {
    a.set_bool(v[0].as_string(), v[1].as_bool());
    return Value{};
  });
  add_named_op(t, "set_integer", 2, [](Animator& a, std::span<const Value> v) {
    a.set_integer(v[0].as_string(), v[1].as_int());
    return Value{};
  });
  add_named_op(t, "set_float", 2, [](Animator& a, std::span<const Value> v) {
    a.set_float(v[0].as_string(), static_cast<float>(v[1].as_number()));
    return Value{};
  });
  // The first argument here is a layer index, not a name; the helper itself does not care.
  add_named_op(t, "set_layer_weight", 2, [](Animator& a, std::span<const Value> v) {
    a.set_layer_weight(v[0].as_int(), static_cast<float>(v[1].as_number()));
    return Value{};
  });
  add_named_op(t, "param", 1,
               [](Animator& a, std::span<const Value> v) { return a.param(v[0].as_string()); });
  add_named_op(t, "set_param", 2, [](Animator& a, std::span<const Value> v) {
    a.set_param(v[0].as_string(), v[1]);
    return Value{};
  });
}

}  // namespace kx
