/*
 * Turns animator graph JSON into AnimatorGraph objects and serves them by name from a catalogue.
 * Parsing runs top down from AnimatorGraph::parse: parameters first, then layers with their states
 * and transitions, then bones, with one ContentReader passed through to check values and raise
 * errors. Names are resolved to indices on the way, so a condition holds a position in the
 * parameter list and a transition holds positions in its layer's state list. That makes the order
 * of steps matter: a list has to be complete before anything that refers to it is read. Graphs
 * come in from disk either singly, on a find that misses the catalogue, or all together through
 * load_all.
 */
#include "engine/animation/animator_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"

namespace kx {

using json = nlohmann::json;

namespace {

// The names is_humanoid_bone accepts, finger joints included, matched exactly and with case. The
// size has to equal the number of names: too many will not compile, while too few leaves empty
// views at the end, and an empty name would then pass as a bone.
constexpr std::array<std::string_view, 55> kHumanoidBones = {"Hips",
                                                             "LeftUpperLeg",
                                                             "RightUpperLeg",
                                                             "LeftLowerLeg",
                                                             "RightLowerLeg",
                                                             "LeftFoot",
                                                             "RightFoot",
                                                             "Spine",
                                                             "Chest",
                                                             "UpperChest",
                                                             "Neck",
                                                             "Head",
                                                             "LeftShoulder",
                                                             "RightShoulder",
                                                             "LeftUpperArm",
                                                             "RightUpperArm",
                                                             "LeftLowerArm",
                                                             "RightLowerArm",
                                                             "LeftHand",
                                                             "RightHand",
                                                             "LeftToes",
                                                             "RightToes",
                                                             "LeftEye",
                                                             "RightEye",
                                                             "Jaw",
                                                             "LeftThumbProximal",
                                                             "LeftThumbIntermediate",
                                                             "LeftThumbDistal",
                                                             "LeftIndexProximal",
                                                             "LeftIndexIntermediate",
                                                             "LeftIndexDistal",
                                                             "LeftMiddleProximal",
                                                             "LeftMiddleIntermediate",
                                                             "LeftMiddleDistal",
                                                             "LeftRingProximal",
                                                             "LeftRingIntermediate",
                                                             "LeftRingDistal",
                                                             "LeftLittleProximal",
                                                             "LeftLittleIntermediate",
                                                             "LeftLittleDistal",
                                                             "RightThumbProximal",
                                                             "RightThumbIntermediate",
                                                             "RightThumbDistal",
                                                             "RightIndexProximal",
                                                             "RightIndexIntermediate",
                                                             "RightIndexDistal",
                                                             "RightMiddleProximal",
                                                             "RightMiddleIntermediate",
                                                             "RightMiddleDistal",
                                                             "RightRingProximal",
                                                             "RightRingIntermediate",
                                                             "RightRingDistal",
                                                             "RightLittleProximal",
                                                             "RightLittleIntermediate",
                                                             "RightLittleDistal"};

// A value that is not a string falls through to the same failure as an unknown word. No return
// follows r.fail, so this relies on fail throwing; the other parsers here lean on that too.
ParamType parse_type(ContentReader& r, const json& j) {
  if (j.is_string()) {
    auto s = j.get<std::string>();
    if (s == "bool") return ParamType::Bool;
    if (s == "int") return ParamType::Int;
    if (s == "float") return ParamType::Float;
    if (s == "trigger") return ParamType::Trigger;
  }
  r.fail("a parameter type: \"bool\", \"int\", \"float\" or \"trigger\"");
}

// Appends to g.parameters in file order, and that position is the index conditions store later.
// Each entry is pushed only once it is fully checked, so the duplicate test compares it with
// earlier entries and never with itself.
void parse_parameters(ContentReader& r, const json& arr, AnimatorGraph& g) {
  r.array(arr, "a list of parameters");
  for (size_t i = 0; i < arr.size(); ++i) {
    r.at(i, [&] {
      const json& p = arr[i];
      r.object(p, "a parameter");
      r.only_keys(p, {"name", "type", "default"});
      AnimatorParameter out;
      out.name = r.member(p, "name", "the parameter's name", [&](const json& v) { return r.name(v); });
      if (g.find_parameter(out.name) >= 0)
        r.fail_at("name", "a parameter name not used before, found a second \"" + out.name + "\"");
      // The type has to be known before "default" is read, because it decides which kind of value
      // is accepted. Without a default, default_value keeps the 0 it is initialised with.
      out.type =
          r.member(p, "type", "bool, int, float or trigger", [&](const json& v) { return parse_type(r, v); });
      if (const json* d = r.opt(p, "default")) {
        r.at("default", [&] {
          switch (out.type) {
            case ParamType::Bool:
              out.default_value = r.boolean(*d) ? 1 : 0;
              break;
            case ParamType::Int:
              // The test looks at how the number is written: 3 is accepted, while 3.0 is a
              // floating-point number to the JSON library and fails, as does 2.5.
              if (!d->is_number_integer()) r.fail("a whole number (the parameter is an int)");
              out.default_value = static_cast<double>(d->get<int>());
              break;
            case ParamType::Float:
              out.default_value = r.number(*d, "a number (the parameter is a float)");
              break;
            // The key's presence alone is refused, so even "default": false fails on a trigger.
            case ParamType::Trigger:
              r.fail("no default: a trigger always starts clear");
          }
        });
      }
      g.parameters.push_back(std::move(out));
    });
  }
}

// The allowed words depend on the parameter's type, so "true" suits a bool but fails on an int.
// Each failure lists only the modes that fit that type.
ConditionMode parse_condition_mode(ContentReader& r, const json& j, ParamType type) {
  // A value that is not a string becomes an empty one, which matches no mode and so ends in the
  // failure message for the type.
  std::string s = j.is_string() ? j.get<std::string>() : std::string();
  // The cases have no break because each ends in r.fail, which does not come back. The call after
  // the switch is reached only if type holds none of the four enumerators.
  switch (type) {
    case ParamType::Bool:
      if (s == "true") return ConditionMode::True;
      if (s == "false") return ConditionMode::False;
      r.fail("\"true\" or \"false\" (the parameter is a bool)");
    case ParamType::Trigger:
      if (s == "set") return ConditionMode::Set;
      r.fail("\"set\" (the parameter is a trigger)");
    case ParamType::Int:
    case ParamType::Float:
      if (s == "greater") return ConditionMode::Greater;
      if (s == "less") return ConditionMode::Less;
      if (s == "equals") return ConditionMode::Equals;
      if (s == "notequal") return ConditionMode::NotEqual;
      r.fail(std::string("\"greater\", \"less\", \"equals\" or \"notequal\" (the parameter is ") +
             (type == ParamType::Int ? "an int)" : "a float)"));
  }
  r.fail("a condition mode");
}

// Fills t.conditions, resolving each parameter name against g. The graph's parameters have to be
// complete by now; parse sees to that by reading them before the layers. The stored indices stay
// right because nothing is inserted or reordered afterwards.
void parse_conditions(ContentReader& r, const json& arr, const AnimatorGraph& g, AnimatorTransition& t) {
  r.array(arr, "a list of conditions");
  for (size_t i = 0; i < arr.size(); ++i) {
    r.at(i, [&] {
      const json& c = arr[i];
      r.object(c, "a condition");
      r.only_keys(c, {"param", "mode", "value"});
      TransitionCondition out;
      std::string pname =
          r.member(c, "param", "the parameter it tests", [&](const json& v) { return r.name(v); });
      out.param = g.find_parameter(pname);
      if (out.param < 0) r.fail_at("param", "the name of a parameter of this graph, found \"" + pname + "\"");
      // The cast to an unsigned index relies on the check above having thrown for -1. The type
      // found here then governs both the permitted modes and whether "value" must be present.
      ParamType type = g.parameters[static_cast<size_t>(out.param)].type;
      out.mode = r.member(c, "mode", "how it tests",
                          [&](const json& v) { return parse_condition_mode(r, v, type); });
      bool compares = type == ParamType::Int || type == ParamType::Float;
      const json* v = r.opt(c, "value");
      // A number is required for int and float and refused for bool and trigger. With the
      // parameters IsSniper (bool) and AnimCount (int) in that order, {"param": "AnimCount",
      // "mode": "equals", "value": 0} becomes param 1, Equals, threshold 0; the same "value" on
      // IsSniper fails.
      if (compares) {
        if (!v) r.fail("a \"value\" member: the number the parameter is compared with");
        out.threshold = r.at("value", [&] { return r.number(*v, "a number"); });
      } else if (v) {
        r.fail_at("value", std::string("no value: a ") + (type == ParamType::Bool ? "bool" : "trigger") +
                               " condition is given by its mode alone");
      }
      t.conditions.push_back(out);
    });
  }
}

// Resolves a state name to its index in the layer, so the layer's states must already be parsed.
// With allow_any, "Any State" gives -1, the value AnimatorTransition::from uses for it.
int state_index(ContentReader& r, const AnimatorLayer& layer, const json& j, bool allow_any) {
  std::string s = r.name(j);
  // Tested before the lookup because find_state also answers -1 for an unknown name. Past this
  // point -1 can only mean that the name was not found.
  if (allow_any && s == AnimatorGraph::kAnyState) return -1;
  int i = layer.find_state(s);
  if (i < 0)
    r.fail("the name of a state of layer \"" + layer.name + "\"" +
           (allow_any ? std::string(" or \"") + AnimatorGraph::kAnyState + "\"" : std::string()) +
           ", found \"" + s + "\"");
  return i;
}

// Needs the layer's states for "from" and "to" and the graph's parameters for the conditions.
// Transitions are appended in file order, which must be kept because it sets which one is tried
// first.
void parse_transitions(ContentReader& r, const json& arr, const AnimatorGraph& g, AnimatorLayer& layer) {
  r.array(arr, "a list of transitions");
  for (size_t i = 0; i < arr.size(); ++i) {
    r.at(i, [&] {
      const json& tj = arr[i];
      r.object(tj, "a transition");
      r.only_keys(tj,
                  {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
      AnimatorTransition t;
      t.from =
          r.member(tj, "from", "a state name", [&](const json& v) { return state_index(r, layer, v, true); });
      // "Any State" is a source only: with allow_any false it is looked up like other names, and
      // no state can bear it, so it fails as a target.
      t.to =
          r.member(tj, "to", "a state name", [&](const json& v) { return state_index(r, layer, v, false); });
      if (const json* c = r.opt(tj, "conditions")) r.at("conditions", [&] { parse_conditions(r, *c, g, t); });
      if (const json* h = r.opt(tj, "hasExitTime"))
        t.has_exit_time = r.at("hasExitTime", [&] { return r.boolean(*h); });
      // There is no upper limit, since normalised time goes on past 1: an exit time of 2.5 lies
      // halfway through the third pass. The value is stored whether or not hasExitTime is set.
      if (const json* e = r.opt(tj, "exitTime")) {
        t.exit_time = r.at("exitTime", [&] {
          double v = r.number(*e, "a normalised time of 0 or more");
          if (v < 0) r.fail("a normalised time of 0 or more");
          return static_cast<float>(v);
        });
      }
      if (const json* d = r.opt(tj, "duration")) {
        t.duration = r.at("duration", [&] {
          double v = r.number(*d, "a duration of 0 seconds or more");
          if (v < 0) r.fail("a duration of 0 seconds or more");
          return static_cast<float>(v);
        });
      }
      if (const json* s = r.opt(tj, "canTransitionToSelf")) {
        t.can_transition_to_self = r.at("canTransitionToSelf", [&] { return r.boolean(*s); });
        // Needs "from" to be resolved already. The key itself is refused on a transition from a
        // named state, so writing false there fails just as true does.
        if (t.from >= 0)
          r.fail_at("canTransitionToSelf", "no such key: only transitions from \"Any State\" have it");
      }
      // Without either, the transition would fire in every frame.
      if (t.conditions.empty() && !t.has_exit_time) r.fail("at least one condition or \"hasExitTime\": true");
      layer.transitions.push_back(std::move(t));
    });
  }
}

// Reads a state's events and leaves them in time order. st.length must be set before the call,
// because event times are checked against it.
void parse_events(ContentReader& r, const json& arr, AnimatorState& st) {
  r.array(arr, "a list of animation events");
  for (size_t i = 0; i < arr.size(); ++i) {
    r.at(i, [&] {
      const json& e = arr[i];
      r.object(e, "an animation event");
      r.only_keys(e, {"time", "call", "arg"});
      AnimationEvent ev;
      ev.time = r.member(e, "time", "seconds into the clip", [&](const json& j) {
        double v = r.number(j, "seconds into the clip");
        // Both ends are allowed. For a clip of length 2, the times 0, 1.9 and 2 pass and 2.1
        // fails.
        if (v < 0 || v > st.length)
          r.fail("a time within the clip, 0 to " + std::to_string(st.length) + " seconds");
        return static_cast<float>(v);
      });
      ev.op = r.member(e, "call", "the operation it calls", [&](const json& v) { return r.name(v); });
      if (const json* a = r.opt(e, "arg")) {
        r.at("arg", [&] {
          // Numbers are all read as double, so an arg written as 1 is stored as 1.0. Lists and
          // objects fail. When the key is absent, ev.arg keeps its default, which means a call
          // without an argument.
          if (a->is_boolean())
            ev.arg = Value::of(a->get<bool>());
          else if (a->is_number())
            ev.arg = Value::of(a->get<double>());
          else if (a->is_string())
            ev.arg = Value::of(a->get<std::string>());
          else
            r.fail("a number, a string or true/false");
        });
      }
      st.events.push_back(std::move(ev));
    });
  }
  // The file may list events in any order: times 1.9 and 0.5 end up as 0.5, 1.9. The sort is
  // stable so that events sharing a time keep their file order, which std::sort would not promise.
  std::stable_sort(st.events.begin(), st.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// Fills layer.states in file order. The list may not be empty, since the layer's required
// "default" has to name one of these states.
void parse_states(ContentReader& r, const json& arr, AnimatorLayer& layer) {
  r.array(arr, "a list of states");
  if (arr.empty()) r.fail("at least one state");
  for (size_t i = 0; i < arr.size(); ++i) {
    r.at(i, [&] {
      const json& s = arr[i];
      r.object(s, "a state");
      r.only_keys(s, {"name", "length", "loop", "speed", "events"});
      AnimatorState st;
      st.name = r.member(s, "name", "the state's name", [&](const json& v) { return r.name(v); });
      // The name is reserved: in a transition's "from", state_index takes it as the wildcard
      // before looking at the states, so a state called this could never be named there.
      if (st.name == AnimatorGraph::kAnyState)
        r.fail_at("name", std::string("a state name other than \"") + AnimatorGraph::kAnyState + "\"");
      if (layer.find_state(st.name) >= 0)
        r.fail_at("name", "a state name not used before in the layer, found a second \"" + st.name + "\"");
      st.length = r.member(s, "length", "the clip's length in seconds", [&](const json& j) {
        double v = r.number(j, "a length in seconds above 0");
        // Zero is refused as well as negatives, because normalised time is elapsed time divided by
        // this length.
        if (v <= 0) r.fail("a length in seconds above 0");
        return static_cast<float>(v);
      });
      if (const json* l = r.opt(s, "loop")) st.loop = r.at("loop", [&] { return r.boolean(*l); });
      if (const json* sp = r.opt(s, "speed")) {
        st.speed = r.at("speed", [&] {
          double v = r.number(*sp, "a speed of 0 or more");
          // Zero is allowed and makes the state's time stand still; negative speeds, which would
          // run it backwards, are not.
          if (v < 0) r.fail("a speed of 0 or more");
          return static_cast<float>(v);
        });
      }
      // Comes after "length" whatever the order of keys in the file, since parse_events checks
      // times against st.length.
      if (const json* ev = r.opt(s, "events")) r.at("events", [&] { parse_events(r, *ev, st); });
      layer.states.push_back(std::move(st));
    });
  }
}

// Builds each layer in a local and moves it into g.layers once it has parsed in full. The name
// check therefore sees only earlier layers. Moving the layer leaves its state indices valid, as
// they are positions and not pointers.
void parse_layers(ContentReader& r, const json& arr, AnimatorGraph& g) {
  r.array(arr, "a list of layers");
  if (arr.empty()) r.fail("at least one layer");
  for (size_t i = 0; i < arr.size(); ++i) {
    r.at(i, [&] {
      const json& lj = arr[i];
      r.object(lj, "a layer");
      r.only_keys(lj, {"name", "weight", "default", "states", "transitions"});
      AnimatorLayer layer;
      layer.name = r.member(lj, "name", "the layer's name", [&](const json& v) { return r.name(v); });
      for (auto& other : g.layers)
        if (other.name == layer.name)
          r.fail_at("name", "a layer name not used before, found a second \"" + layer.name + "\"");
      if (const json* w = r.opt(lj, "weight")) {
        layer.weight = r.at("weight", [&] {
          double v = r.number(*w, "a weight from 0 to 1");
          // Both 0 and 1 are accepted; without the key the weight stays at 1.
          if (v < 0 || v > 1) r.fail("a weight from 0 to 1");
          return static_cast<float>(v);
        });
      }
      // States come first because "default" and the transitions are resolved against them. Reading
      // either earlier would search an empty list and reject good names.
      r.member(lj, "states", "the layer's states", [&](const json& v) { parse_states(r, v, layer); });
      // The state the layer starts in, which need not be the first one listed: with states Idle
      // and Reload, "default": "Reload" stores 1. "Any State" is not accepted here.
      layer.default_state = r.member(lj, "default", "the name of its first state",
                                     [&](const json& v) { return state_index(r, layer, v, false); });
      if (const json* t = r.opt(lj, "transitions"))
        r.at("transitions", [&] { parse_transitions(r, *t, g, layer); });
      g.layers.push_back(std::move(layer));
    });
  }
}

// Keys must be names from kHumanoidBones and values are stored as written. Whether a path leads to
// a real transform is not checked here, as the graph is not tied to an object.
void parse_bones(ContentReader& r, const json& j, AnimatorGraph& g) {
  r.object(j, "bone names mapped to transform paths");
  for (auto it = j.begin(); it != j.end(); ++it) {
    r.at(it.key(), [&] {
      if (!is_humanoid_bone(it.key()))
        r.fail(
            "a humanoid bone name (\"Hips\", \"Spine\", \"Chest\", \"Head\", \"RightHand\", ...), found \"" +
            it.key() + "\"");
      g.bones[it.key()] = r.name(it.value());
    });
  }
}

}  // namespace

// A linear search by exact name, returning -1 when nothing matches. Parsing also uses it on the
// half-filled list to spot duplicates, which keeps names unique within a layer.
int AnimatorLayer::find_state(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Works as find_state does, over the whole graph's parameters. Callers must test for -1 before
// using the result as an index.
int AnimatorGraph::find_parameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

bool is_humanoid_bone(std::string_view name) {
  return std::find(kHumanoidBones.begin(), kHumanoidBones.end(), name) != kHumanoidBones.end();
}

// Returns a complete graph or throws. The unique_ptr owns the graph while it is being built, so an
// error at any depth frees the partial result.
std::unique_ptr<AnimatorGraph> AnimatorGraph::parse(const json& doc, std::string name,
                                                    const std::string& file) {
  LoadContext ctx(file);
  ContentReader r(ctx);
  auto g = std::make_unique<AnimatorGraph>();
  g->name = std::move(name);
  g->file = file;
  r.object(doc, "an animator graph");
  r.only_keys(doc, {"parameters", "layers", "bones"});
  // Has to stay ahead of the layers, whose conditions look parameters up by name. A graph without
  // parameters can still have transitions, but only ones driven by exit time.
  if (const json* p = r.opt(doc, "parameters")) r.at("parameters", [&] { parse_parameters(r, *p, *g); });
  r.member(doc, "layers", "the graph's layers", [&](const json& v) { parse_layers(r, v, *g); });
  if (const json* b = r.opt(doc, "bones")) r.at("bones", [&] { parse_bones(r, *b, *g); });
  return g;
}

std::unique_ptr<AnimatorGraph> AnimatorGraph::load_file(const std::string& path) {
  json doc = read_json_file(path);
  // stem drops only the last extension, so "animators/Guard.json" is named "Guard" and
  // "Guard.v2.json" is named "Guard.v2".
  return parse(doc, std::filesystem::path(path).stem().string(), path);
}

namespace {
// Graph names come from scene files; only plain names map to files, so a name can never
// reach outside the animators folder.
bool plain_name(std::string_view n) {
  // Both slash kinds are refused on every platform. An embedded NUL is refused because system
  // calls take the path as a C string and would stop there, opening a different file from the one
  // named.
  if (n.empty() || n == "." || n == "..") return false;
  return n.find_first_of("/\\") == std::string_view::npos && n.find('\0') == std::string_view::npos;
}
}  // namespace

// Looks in the catalogue first and touches the disk only on a miss. A name with no file gives null
// and nothing is remembered, so asking again checks the disk again. A malformed file throws
// instead of giving null.
const AnimatorGraph* AnimatorGraph::find(std::string_view name) {
  auto& cat = Catalogue<AnimatorGraph>::get();
  if (const AnimatorGraph* g = cat.find(name)) return g;
  if (!plain_name(name)) return nullptr;
  std::string path = content_dir() + "/animators/" + std::string(name) + ".json";
  std::error_code ec;
  // The error_code overload reports trouble through its result, so a path that cannot be examined
  // counts as no file and does not throw.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  return &cat.add(load_file(path));
}

// A missing animators folder counts as nothing to load. Only .json files directly in the folder
// are taken; subfolders are not searched.
void AnimatorGraph::load_all() {
  std::error_code ec;
  std::filesystem::path dir = content_dir() + "/animators";
  if (!std::filesystem::is_directory(dir, ec)) return;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no specified order. Sorting fixes the load order, so with several bad
  // files the same one is reported on each run.
  std::sort(files.begin(), files.end());
  for (auto& f : files) Catalogue<AnimatorGraph>::get().add(load_file(f.string()));
}

}  // namespace kx
