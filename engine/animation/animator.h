// The animator: runs an animator graph (animator_graph.h) on its object. It keeps the
// parameter values, the current state of each layer and its time, fires the graph's
// transitions and animation events, and finds the humanoid bones.
//
//   auto* anim = soldier->add_component<kx::Animator>();
//   anim->controller = kx::AnimatorGraph::find("Soldier");
//   anim->set_trigger("Run");
//   anim->set_bool("IsSniper", true);
//   kx::Transform* head = anim->bone("Head");
//
// Animators advance on game time after delayed calls and routines (frame slot 4), by the
// frame's game time times the state's speed times the animator's `speed`; at time scale 0
// nothing moves and no transition or event fires. A disabled animator, one on an inactive
// object and one whose object is being destroyed advance nothing and fire no event; when
// enabled again they go on from where they stopped.
//
// Each frame, per layer in order: the clip times advance, the events crossed fire (as
// messages to the object's components, in clip-time order, on every pass of a looping
// clip), then one transition may fire (see animator_graph.h). A trigger set before the frame
// is consumed by the transition that tests it; one that no transition tests stays set.
// A layer whose transitions found no way out tests again only those with an exit time
// until a parameter that some condition reads changes value or the state changes, so an
// animator left alone costs little; the result is the same as testing them all.
//
// Parameters by name: set_* on an unknown name or a parameter of another type logs a
// warning and changes nothing; get_* of an unknown name logs and reads false / 0.
// Scenarios read `Animator.state` (the state of layer 0) and `Animator.params.<name>`,
// which goes through param() and set_param().
//
// Registered for scenes and calls by name: fields "controller" (a graph by name) and
// "speed"; the read-only property "state"; operations "set_trigger", "reset_trigger",
// "set_bool", "set_integer", "set_float" (name, value), "set_layer_weight" (index, weight),
// "rebind", "param" (name) and "set_param" (name, value).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_graph.h"
#include "engine/core/component.h"
#include "engine/core/value.h"

namespace kx {

class Animator : public Component {
 public:
  // Scene values.
  const AnimatorGraph* controller = nullptr;
  float speed = 1;  // multiplies every state's speed

  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  void set_bool(std::string_view name, bool v);
  bool get_bool(std::string_view name) const;
  void set_integer(std::string_view name, int v);
  int get_integer(std::string_view name) const;
  void set_float(std::string_view name, float v);
  float get_float(std::string_view name) const;
  // True when the graph has a parameter of that name.
  bool has_parameter(std::string_view name) const;

  // A parameter as a value: bool and trigger as true/false, int and float as numbers.
  // Throws ValueError for a name the graph does not have.
  Value param(std::string_view name) const;
  // Writes a parameter from a value (a trigger: true sets it, false clears it). Throws
  // ValueError for an unknown name or a value of the wrong kind.
  void set_param(std::string_view name, const Value& v);

  // Layer weights, by index (0 is the base layer); out of range reads 0 and writes nothing.
  void set_layer_weight(int layer, float weight);
  float get_layer_weight(int layer) const;
  int layer_count() const;
  // The index of the layer of that name, or -1.
  int layer_index(std::string_view name) const;

  // Back to every layer's default state at time 0, every parameter and layer weight at
  // the graph's default, no cross-fade in progress.
  void rebind();

  // The transform that the graph maps to a humanoid bone, or null when the graph maps
  // no such bone or the path leads nowhere below this object.
  Transform* bone(std::string_view humanoid_name) const;

  // Queries of the running state. Out of range or without a graph: "" and 0.
  const std::string& state_name(int layer = 0) const;
  bool is_in_state(std::string_view state, int layer = 0) const { return state_name(layer) == state; }
  // Elapsed clip time of the current state over its length (see animator_graph.h).
  float normalized_time(int layer = 0) const;
  bool in_transition(int layer = 0) const;
  // The state being cross-faded from, or "" when none.
  const std::string& previous_state_name(int layer = 0) const;
  // 0 at the start of the current cross-fade to 1 at its end; 1 when there is none.
  float transition_progress(int layer = 0) const;

  // Advances by `dt` seconds of game time; the animator system calls this every frame.
  void advance(float dt);

  void on_create() override;
  void on_destroy() override;

 private:
  struct Run {
    int state = -1;
    double time = 0;  // seconds of clip time since the state was entered
  };
  struct LayerRun {
    Run current;
    Run previous;  // the state being faded out; state -1 when none
    float fade_length = 0;
    float fade_elapsed = 0;
    float weight = 1;
    std::vector<int> timed;  // the layer's transitions that wait for an exit time, in order
    // Once every transition open to `quiet_state` has been tested and none fired, the
    // result stands until a parameter changes (params_version_) or the state does: only
    // the transitions with an exit time need testing again.
    int quiet_state = -1;
    uint64_t quiet_version = 0;
  };

  // Brings the runtime state in line with `controller` (it may be set through reflection).
  void ensure_bound() const;
  void reset_runtime() const;
  const AnimatorParameter* lookup(std::string_view name, ParamType type, const char* what) const;
  bool condition_holds(const TransitionCondition& c) const;
  bool exit_time_reached(const AnimatorTransition& t, const AnimatorState& st, double before,
                         double after) const;
  // Fires events of `run` between clip times `before` and `after`; false when the
  // animator must stop (object destroyed, animator switched off or rebound).
  bool fire_events(const AnimatorLayer& layer, const Run& run, double before, double after);
  bool still_running(uint64_t generation) const;
  // Stores a parameter value; a value that differs counts as a change for the layers'
  // transition results when some transition tests that parameter.
  void write_param(size_t index, double v) {
    double& slot = params_[index];
    if (slot != v && tested_[index]) ++params_version_;
    slot = v;
  }
  void try_transitions(size_t layer_index, double before, double after);

  mutable const AnimatorGraph* bound_ = nullptr;
  mutable std::vector<double> params_;
  mutable std::vector<char> tested_;  // per parameter: a transition's condition reads it
  mutable std::vector<LayerRun> layers_;
  mutable uint64_t generation_ = 0;      // bumped by every rebind, so events can tell
  mutable uint64_t params_version_ = 0;  // bumped by every change of a parameter value
};

}  // namespace kx
