// The members every object has of its own (name, tag, layer, active flags, transform),
// described once. The scene loader reads them from scene descriptions, copies take them
// over from their originals, and access by name (scenario targets) reads and writes them,
// all from this one list.
//
//   name                 scene key   by name          copied
//   name                 "name"      "name"           yes
//   tag                  "tag"       "tag"            yes
//   layer                "layer"     "layer"          yes   (index 0..31 or a layer name)
//   active_self          "active"    "activeSelf"     yes
//   active_in_hierarchy  -           "active"         -     (writing it sets active_self)
//   local_position       "position"  "localPosition"  yes
//   local_rotation       "rotation"  -                yes
//   local_scale          "scale"     "localScale"     yes
//   world_position       -           "position"       -
//   world_euler_angles   -           "eulerAngles"    -
//   parent               -           "parent"         -
//
// Two pairs are easily mixed up, and both meanings are contracts: "position" in a scene
// file is the local position, while by name "position" is the world position and
// "localPosition" the local one; "active" in a scene file is the object's own flag, while
// by name "active" is whether it is active in the hierarchy.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/value.h"

namespace kx {

class Object;
class LoadContext;
class TypeDesc;

struct ObjectMember {
  std::string name;                // the member's own name, as in the table above
  std::string scene_key;           // its key in a scene description; empty when scenes do not hold it
  std::string access_name;         // its name for access by name; empty when it has none
  const TypeDesc* type = nullptr;  // the kind of its value
  std::function<Value(const Object&)> get;
  // Throws ValueError when the value does not fit; empty for a read-only member.
  std::function<void(Object&, const Value&)> set;
  // Reads the member's scene value; throws LoadError. Set when `scene_key` is.
  std::function<void(Object&, const nlohmann::json&, LoadContext&)> load;
  // Takes the member over from an original; empty when copies do not.
  std::function<void(Object&, const Object&)> copy;
};

// Every member, in the order in which a scene description applies them.
const std::vector<ObjectMember>& object_members();
const ObjectMember* object_member_by_scene_key(std::string_view key);
const ObjectMember* object_member_by_access_name(std::string_view name);
// Gives `to` every copied member of `from`.
void copy_object_members(Object& to, const Object& from);

}  // namespace kx
