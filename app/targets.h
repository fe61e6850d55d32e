// Targets: what scenario lines read, write and call in the running game.
//
//   Type.Member          a static field of Type, else that member of the first active component
//                        of Type in the loaded scenes (the first inactive one when none is active)
//   Type#N.Member        the N-th active component of Type, from 0 in scene order
//   @PATH:Type.Member    the component of Type on the object at PATH (@"A/B C":Type for blanks)
//   @PATH.member         a member of the object at PATH itself (@Canvas/Hud.active); in an
//                        unquoted PATH only a dot before an object member (active, name, ...)
//                        ends it, so names with dots work; @"A/B C".name for blanks
//
// and then, segment by segment: `.field` through records and references, `[i]` into arrays
// and lists, `.length` of lists and strings, `:Type` from an object (or a component's object)
// to its component, `.x .y .z .w .r .g .b .a` of vectors and colours, and for animators
// `params.NAME`.
//
// Every object, and every component through its object, offers the members registered in
// engine/core/object_members.h: active, activeSelf, name, tag, layer, position,
// localPosition, eulerAngles, localScale and parent. Here "position" is the world position
// and "localPosition" the local one (a scene file's "position" is the local one). Every
// component offers enabled. Registered fields and properties come first, so a component's own field
// of one of those names wins.
//
// "Active" components are enabled components on objects active in the hierarchy.
//
// Faults of the line (an unknown type, field or operation, indexing what is no list, a
// value that does not fit) throw ScriptError at once. Something that is merely not there
// now (no object at the path, no such component yet, a reference that is none, an index
// past the end) reads as not found, so `until` can wait for it; writes and calls through
// it throw ScriptError.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario_script.h"
#include "app/scenario_values.h"
#include "engine/core/reflection.h"

namespace kx {
class Object;
class Component;
}  // namespace kx

namespace kx::scenario {

struct Reading {
  bool found = true;
  Value value;
  const TypeDesc* type = nullptr;  // the reflected type of the value, when it has one
  std::string absent;              // why it is not found
  const std::vector<std::string>* enum_names() const { return type ? type->enum_names() : nullptr; }
};

// The object at PATH: a path from the root of a loaded scene, or else the name of a
// registered component type, meaning the object of the first active component of that type.
Object* find_object(std::string_view path);

// The active components of a type (enabled, on objects active in the hierarchy), in scene order.
std::vector<Component*> active_components(const ComponentType& type);

Reading read_target(const Target& t, const Variables& vars);
void write_target(const Target& t, const Value& v, const Variables& vars);
// Calls operation `op` of what `owner` names: a static operation of a bare Type, else the
// operation of the component (or the first component of the object that has it).
// Returns what the operation returned.
Value call_target(const Target& owner, const std::string& op, std::span<const Value> args,
                  const Variables& vars);

}  // namespace kx::scenario
