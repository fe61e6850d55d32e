/*
 * Builds one table of accessors for an object's own properties and looks entries up by scene key
 * or access name. Most entries come from a template that pairs a getter and a setter with a type
 * description, which converts to and from Value and JSON; the layer then replaces two of its
 * accessors, and the parent is written by hand. Table order matters, because loading and copying
 * apply the members one after another.
 */
#include "engine/core/object_members.h"

#include <nlohmann/json.hpp>

#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"

namespace kx {

namespace {

// A layer: an index 0..31, or the name of a layer of the project.
int layer_of(const Value& v) {
  // A negative index for a name means no such layer and gets its own message; numbers go on to the
  // range test.
  int i = v.kind == Value::Kind::String ? layer_index(v.text) : v.as_int();
  if (v.kind == Value::Kind::String && i < 0) throw ValueError("no layer named \"" + v.text + "\"");
  if (i < 0 || i > 31) throw ValueError("a layer is 0 to 31, not " + std::to_string(i));
  return i;
}

int layer_of(const nlohmann::json& j, LoadContext& ctx) {
  int i = -1;
  // The range is tested on the wide value before narrowing: 4294967299 cut to 32 bits would pass
  // as layer 3. A value that is neither a whole number nor a string leaves i at -1 and fails
  // below.
  if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() < 32)
    i = j.get<int>();
  else if (j.is_string())
    i = layer_index(j.get<std::string>());
  if (i < 0) ctx.fail("a layer index 0..31 or the name of a layer in content/project.json");
  return i;
}

// A member of value type V read by `get` and written by `set` (null: read-only). Values
// pass through the type's description, scene values through its strict load.
template <class V, class Get, class Set>
ObjectMember member(std::string name, std::string scene_key, std::string access_name, bool copied, Get get,
                    Set set) {
  const TypeDesc* type = type_desc<V>();
  ObjectMember m;
  m.name = std::move(name);
  m.scene_key = std::move(scene_key);
  m.access_name = std::move(access_name);
  m.type = type;
  m.get = [get, type](const Object& o) {
    V v = get(o);
    return type->read(&v);
  };
  if constexpr (!std::is_same_v<Set, std::nullptr_t>) {
    m.set = [set, type](Object& o, const Value& value) {
      V v{};
      // A value that does not fit throws here, before the setter runs, so the object keeps what it
      // had.
      type->write(&v, value);
      set(o, v);
    };
    if (!m.scene_key.empty())
      m.load = [set, type](Object& o, const nlohmann::json& j, LoadContext& ctx) {
        // The value is loaded into a local, so V must be a type whose load stores its result
        // before returning. The reference descriptions store theirs later, through the pointer
        // they were given, and cannot be used here.
        V v{};
        type->load(&v, j, ctx);
        set(o, v);
      };
    // Copies V directly rather than through Value, so a rotation stays a quaternion and is not
    // turned into Euler angles and back.
    if (copied) m.copy = [get, set](Object& to, const Object& from) { set(to, get(from)); };
  }
  return m;
}

// The parent by name: the object a value names (none for a root), never the object itself
// or one below it.
ObjectMember parent_member() {
  ObjectMember m;
  m.name = "parent";
  m.access_name = "parent";
  m.type = detail::object_ref_desc();
  m.get = [](const Object& o) { return Value::of(o.parent_object()); };
  m.set = [](Object& o, const Value& v) {
    Object* p = nullptr;
    if (v.kind == Value::Kind::Object || v.kind == Value::Kind::Component)
      p = v.object;
    else if (!v.is_none())
      throw ValueError(std::string("expected an object or none, got ") + v.kind_name());
    Transform& t = o.transform();
    // A cycle of parents would leave walks to the root, such as Object::path and hierarchy_epoch,
    // without an end.
    if (p && (&p->transform() == &t || p->transform().is_child_of(t)))
      throw ValueError("an object cannot be put under itself or its own children");
    t.set_parent(p ? &p->transform() : nullptr);
  };
  return m;
}

std::vector<ObjectMember> make_members() {
  using S = std::string;
  std::vector<ObjectMember> m;
  m.push_back(member<S>(
      "name", "name", "name", true, [](const Object& o) { return o.name(); },
      [](Object& o, const S& v) { o.set_name(v); }));
  m.push_back(member<S>(
      "tag", "tag", "tag", true, [](const Object& o) { return o.tag(); },
      [](Object& o, const S& v) { o.set_tag(v); }));
  ObjectMember& layer = m.emplace_back(member<int>(
      "layer", "layer", "layer", true, [](const Object& o) { return o.layer(); },
      [](Object& o, int v) { o.set_layer(v); }));
  // Replaces the plain int accessors, which would let set_layer clamp a wrong number silently and
  // would take no layer names. This must come before the next push_back, which may move the
  // vector's elements and leave `layer` dangling.
  layer.set = [](Object& o, const Value& v) { o.set_layer(layer_of(v)); };
  layer.load = [](Object& o, const nlohmann::json& j, LoadContext& ctx) { o.set_layer(layer_of(j, ctx)); };
  m.push_back(member<bool>(
      "active_self", "active", "activeSelf", true, [](const Object& o) { return o.active_self(); },
      [](Object& o, bool v) { o.set_active(v); }));
  // Not copied, because it follows from the ancestors as well. After writing true it still reads
  // false while a parent is inactive.
  m.push_back(member<bool>(
      "active_in_hierarchy", "", "active", false, [](const Object& o) { return o.active_in_hierarchy(); },
      [](Object& o, bool v) { o.set_active(v); }));
  m.push_back(member<Vec3>(
      "local_position", "position", "localPosition", true,
      [](const Object& o) { return o.transform().local_position(); },
      [](Object& o, Vec3 v) { o.transform().set_local_position(v); }));
  m.push_back(member<Quat>(
      "local_rotation", "rotation", "", true, [](const Object& o) { return o.transform().local_rotation(); },
      [](Object& o, Quat v) { o.transform().set_local_rotation(v); }));
  m.push_back(member<Vec3>(
      "local_scale", "scale", "localScale", true, [](const Object& o) { return o.transform().local_scale(); },
      [](Object& o, Vec3 v) { o.transform().set_local_scale(v); }));
  m.push_back(member<Vec3>(
      "world_position", "", "position", false, [](const Object& o) { return o.transform().position(); },
      [](Object& o, Vec3 v) { o.transform().set_position(v); }));
  m.push_back(member<Vec3>(
      "world_euler_angles", "", "eulerAngles", false,
      [](const Object& o) { return o.transform().euler_angles(); },
      [](Object& o, Vec3 v) { o.transform().set_euler_angles(v); }));
  m.push_back(parent_member());
  return m;
}

}  // namespace

// Built on the first call and not changed afterwards, so the pointers the two lookups return stay
// valid.
const std::vector<ObjectMember>& object_members() {
  static const std::vector<ObjectMember> members = make_members();
  return members;
}

const ObjectMember* object_member_by_scene_key(std::string_view key) {
  // Members without a scene key are passed over, so an empty key finds nothing instead of the
  // first of them.
  for (const ObjectMember& m : object_members())
    if (!m.scene_key.empty() && m.scene_key == key) return &m;
  return nullptr;
}

const ObjectMember* object_member_by_access_name(std::string_view name) {
  for (const ObjectMember& m : object_members())
    if (!m.access_name.empty() && m.access_name == name) return &m;
  return nullptr;
}

void copy_object_members(Object& to, const Object& from) {
  for (const ObjectMember& m : object_members())
    if (m.copy) m.copy(to, from);
}

}  // namespace kx
