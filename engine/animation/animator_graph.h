// Animator graphs: the state machines that animators run, one per file in
// content/animators/<name>.json, found by name (the file name without ".json").
//
//   {"parameters": [{"name": "IsSniper", "type": "bool", "default": false},
//                   {"name": "AnimCount", "type": "int", "default": 0},
//                   {"name": "Speed", "type": "float"},
//                   {"name": "Run", "type": "trigger"}],
//    "layers": [{"name": "Base", "weight": 1, "default": "Idle",
//                "states": [{"name": "Idle", "length": 1.0, "loop": true, "speed": 1},
//                           {"name": "Reload", "length": 2.0,
//                            "events": [{"time": 1.9, "call": "Attackstatenow"},
//                                       {"time": 0.5, "call": "Playsoundnow", "arg": 1}]}],
//                "transitions": [
//                  {"from": "Idle", "to": "Reload",
//                   "conditions": [{"param": "Run", "mode": "set"}]},
//                  {"from": "Reload", "to": "Idle", "hasExitTime": true, "exitTime": 1.0,
//                   "duration": 0.1},
//                  {"from": "Any State", "to": "Idle", "canTransitionToSelf": false,
//                   "conditions": [{"param": "AnimCount", "mode": "equals", "value": 0}]}]}],
//    "bones": {"Chest": "Body/Hips/Spine/Chest", "Head": "Body/Hips/Spine/Chest/Neck/Head"}}
//
// Parameters: "bool" (default false), "int" (0), "float" (0) and "trigger" (no default; a
// trigger stays set until a transition that tests it fires, and that transition clears it).
// Condition modes: bool "true" / "false"; int and float "greater", "less", "equals",
// "notequal" against "value"; trigger "set".
//
// States: "length" is the clip's length in seconds (> 0); "loop" (false) repeats the clip;
// "speed" (1, >= 0) scales how fast the state's time runs. A state's normalised time is
// its elapsed clip time over its length: 0 on entry, 1 after one pass, 2.5 in the middle of
// the third pass (it keeps growing when the clip does not loop).
//
// Transitions from "Any State" are tried first, then those from the current state, each
// in file order; the first whose conditions all hold fires, at most one per layer and
// frame. With "hasExitTime" the transition also waits for the exit time, in normalised
// time: a looping state with an exit time below 1 may leave at that point of any pass (it
// must be crossed during a frame), otherwise the state may leave once its normalised time
// has reached the exit time. A transition needs a condition or an exit time. "duration"
// (seconds, 0) is the cross-fade: the state being left keeps running and firing its
// events during it, and no other transition of that layer starts until it is over.
// "canTransitionToSelf" (false) lets an any-state transition re-enter the current state.
//
// Events call an operation by name, as a message to every component of the animator's
// object, when the state's clip time crosses "time" (seconds, 0 to length), once per pass.
//
// "bones" maps humanoid bone names to paths of transforms below the animator's object.
//
// Loading is strict: an unknown key, a value of the wrong kind, a duplicate name or a name
// that refers to nothing throws LoadError naming the file and the JSON pointer.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/core/value.h"

namespace kx {

enum class ParamType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
  std::string name;
  ParamType type = ParamType::Bool;
  // The default: bool and trigger as 0/1, int and float as their number.
  double default_value = 0;
};

enum class ConditionMode { True, False, Greater, Less, Equals, NotEqual, Set };

struct TransitionCondition {
  int param = -1;  // index into AnimatorGraph::parameters
  ConditionMode mode = ConditionMode::True;
  double threshold = 0;
};

struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string op;
  Value arg;  // none: the operation is called without an argument
};

struct AnimatorState {
  std::string name;
  float length = 1;
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;
};

struct AnimatorTransition {
  int from = -1;  // state index within the layer; -1 for "Any State"
  int to = -1;
  std::vector<TransitionCondition> conditions;
  bool has_exit_time = false;
  float exit_time = 1;
  float duration = 0;
  bool can_transition_to_self = false;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  int default_state = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int find_state(std::string_view name) const;
};

struct AnimatorGraph : Asset {
  static constexpr const char* kKind = "animator graph";
  // The name written in "from" for transitions that leave any state.
  static constexpr const char* kAnyState = "Any State";

  std::string file;  // where it was loaded from
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  std::map<std::string, std::string, std::less<>> bones;  // humanoid bone -> transform path

  int find_parameter(std::string_view name) const;

  // The graph content/animators/<name>.json, loaded on first use; null when there is no
  // such file. Throws LoadError when the file is malformed.
  static const AnimatorGraph* find(std::string_view name);
  // Loads and checks a graph file; the graph takes the file's base name. Throws LoadError.
  static std::unique_ptr<AnimatorGraph> load_file(const std::string& path);
  // Checks a parsed document; `file` names it in errors. Throws LoadError.
  static std::unique_ptr<AnimatorGraph> parse(const nlohmann::json& doc, std::string name,
                                              const std::string& file);
  // Loads every graph in content/animators (a content check); throws on the first bad one.
  static void load_all();
};

// The humanoid bone names a graph's "bones" may map: "Hips", "Spine", "Chest",
// "UpperChest", "Neck", "Head", "LeftEye", "Jaw", "LeftShoulder", "LeftUpperArm",
// "LeftLowerArm", "LeftHand", the matching "Right..." bones, "LeftUpperLeg",
// "LeftLowerLeg", "LeftFoot", "LeftToes", the matching "Right..." bones.
bool is_humanoid_bone(std::string_view name);

}  // namespace kx
