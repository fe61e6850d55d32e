// Bindings: what a button press, a slider change or a pointer event calls.
//
// A binding names a target object, a component type on it, an operation of that type
// and, optionally, the argument to pass. In a scene file:
//   "onClick": [{"target": {"ref": "Canvas"}, "component": "UIcontrol", "op": "Pausegame", "arg": 3}]
// "arg" may be a number, true/false, a string, a vector [x, y(, z(, w))] or null (none).
// The component "GameObject" stands for the object itself, with the operation
// "SetActive" (one true/false argument).
//
// A binding without an argument whose operation takes one receives the event's own value
// (a slider's new value); with neither, the call is an error. An argument given to an
// operation that takes none is left out of the call. Errors (target gone, no
// such component or operation, a failing operation) are logged and never stop the frame.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/value.h"

namespace kx {

class Object;

// The optional argument of a binding: any scene value, none when not given.
struct BindingArgument {
  Value value;
};
template <>
const TypeDesc* type_desc<BindingArgument>();

struct UiBinding {
  Handle<Object> target;
  std::string component;
  std::string op;
  BindingArgument arg;
};

// Runs each binding in order. `event_value` is what the event offers to bindings without
// an argument of their own. `who` names the caller for log lines ("Canvas/Pause:Button.onClick").
void invoke_bindings(const std::vector<UiBinding>& bindings, const std::string& who,
                     const std::optional<Value>& event_value = std::nullopt);

// What is wrong with a binding before it runs, or empty: a missing target, an unknown
// component type or an operation that type lacks.
std::string binding_problem(const UiBinding& b);

}  // namespace kx
