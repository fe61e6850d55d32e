// Objects: a name, a tag, a layer, an active flag, one transform and an ordered list of
// components. An object is active in the hierarchy when it and every ancestor are active.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace kx {

class Component;
struct ComponentType;
class Scene;

class Object {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Creates an active root object in the active scene.
  static Object* create(std::string name = "Object", Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t);
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int l);
  // The path from its root: "Canvas/Hud/Timer".
  std::string path() const;

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent_object() const;

  // Components. Adding one during play creates and enables it at once when the object is
  // active; it starts before its first frame.
  template <class T>
  T* add_component();
  Component* add_component(const ComponentType& type);
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;
  Component* get_component(const ComponentType& type) const;
  Component* get_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the named operation on every component that has it; with `require_receiver`
  // a message nobody takes is logged as an error.
  void send_message(std::string_view op, bool require_receiver = false);
  void send_message(std::string_view op, const struct Value& arg, bool require_receiver = false);
  // The same on this object and then every ancestor.
  void send_message_upwards(std::string_view op, bool require_receiver = false);
  void send_message_upwards(std::string_view op, const struct Value& arg, bool require_receiver = false);
  void broadcast_message(std::string_view op);

  // Destroyed at the end of the frame, or after `delay` seconds of game time.
  void destroy(float delay = 0);
  bool destroying() const { return destroy_pending_; }
  // Kept across scene loads (roots only).
  void keep_across_loads();
  bool kept_across_loads() const { return persistent_; }
  Scene* scene() const { return scene_; }

  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

  // Grows whenever the shape of the world changes: an object made, destroyed or moved to
  // another parent, a component added or removed, the roots changed. Switching objects
  // and components on and off leaves it alone. Systems that keep lists of components
  // look again only when it moved.
  static uint64_t structure_epoch() { return structure_epoch_; }
  static void structure_changed() { ++structure_epoch_; }
  // The same for the hierarchy this object is in (its root and everything below): a number
  // that changes whenever an object is made in it, destroyed, moved into or out of it, a
  // component of one of its objects is added or removed, or one of its tags changes; no two
  // hierarchies ever have the same one, now or later. What is worked out from a hierarchy's
  // objects, components and tags may be kept while this stays the same, however the rest
  // of the world changes. Switches and poses leave it alone, as above.
  uint64_t hierarchy_epoch() const;

 private:
  static inline uint64_t structure_epoch_ = 0;
  static inline uint64_t last_hierarchy_stamp_ = 0;
  // On the root: the hierarchy's number (hierarchy_epoch); a new one on every change.
  uint64_t hierarchy_stamp_ = ++last_hierarchy_stamp_;
  void hierarchy_changed();
  friend class Component;
  friend class Engine;
  friend class SceneLoader;
  friend class Transform;
  template <class T>
  void append_components(std::vector<T*>& out) const;
  template <class T>
  void append_components_in_children(std::vector<T*>& out, bool include_inactive) const;
  void attach_component(std::unique_ptr<Component> c);
  void refresh_active(bool parent_active);
  void collect_components(std::type_index t, std::vector<Component*>& out, bool children,
                          bool include_inactive, bool first_only) const;
  Component* find_component(std::type_index t) const;
  void send(std::string_view op, const struct Value* arg, bool require, bool upwards);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // becomes true when it enters a live scene
  bool live_ = false;                 // in a loaded scene and past construction
  bool destroy_pending_ = false;
  bool persistent_ = false;
  bool in_roots_ = false;  // listed among the engine's roots
  Scene* scene_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<Anchor> anchor_;
};

}  // namespace kx

#include "engine/core/component.h"

namespace kx {

// Switches on or off the object a handle names; a handle to nothing is left alone.
inline void set_active(const Handle<Object>& o, bool on) {
  if (o) o->set_active(on);
}

template <class T>
Handle<T>::Handle(T* target) {
  if (!target) return;
  if constexpr (std::is_same_v<T, Object>)
    anchor_ = target->anchor();
  else
    anchor_ = static_cast<const Component*>(target)->anchor();
}

// ---- object templates that need Component -----------------------------------------------

template <class T>
T* Object::add_component() {
  static_assert(std::is_base_of_v<Component, T>);
  if (const ComponentType* t = Registry::get().component(typeid(T))) {
    return static_cast<T*>(add_component(*t));
  }
  auto c = std::make_unique<T>();
  c->hooks_ = detail::hook_flags<T>();
  T* raw = c.get();
  attach_component(std::move(c));
  return raw;
}

namespace detail {

// dynamic_cast<T*> of a component, with the answer remembered per dynamic type: a cast
// walks the class tree, and searches by type run over every component of a scene many
// times a frame. For a type that is a T the distance from the C to the T inside it is
// remembered too (it is the same for every object of one dynamic type), so a cast that
// succeeds costs no more than one that fails. The table is direct-mapped (a clash only
// costs a real cast) and per thread.
template <class T, class C>
T* component_cast(C* c) {
  struct Entry {
    const std::type_info* type = nullptr;
    bool is = false;
    std::ptrdiff_t offset = 0;
  };
  using Byte = std::conditional_t<std::is_const_v<C>, const char, char>;
  static constexpr size_t kSlots = 128;
  thread_local Entry seen[kSlots];
  const std::type_info* type = &typeid(*c);
  Entry& e = seen[(reinterpret_cast<uintptr_t>(type) >> 3) % kSlots];
  if (e.type != type) {
    T* t = dynamic_cast<T*>(c);
    e.type = type;
    e.is = t != nullptr;
    e.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
    return t;
  }
  return e.is ? reinterpret_cast<T*>(reinterpret_cast<Byte*>(c) + e.offset) : nullptr;
}

}  // namespace detail

template <class T>
T* Object::get_component() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = detail::component_cast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::get_components() const {
  std::vector<T*> out;
  append_components(out);
  return out;
}

template <class T>
void Object::append_components(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = detail::component_cast<T>(c.get())) out.push_back(t);
}

template <class T>
T* Object::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_ && live_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (Transform* ch : transform_.children()) {
    Object& o = ch->object();
    if (!include_inactive && !o.active_self_) continue;
    if (T* t = o.get_component_in_children<T>(include_inactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  if (!include_inactive && !active_in_hierarchy_ && live_) return out;
  append_components_in_children(out, include_inactive);
  return out;
}

template <class T>
void Object::append_components_in_children(std::vector<T*>& out, bool include_inactive) const {
  append_components(out);
  for (Transform* ch : transform_.children()) {
    Object& o = ch->object();
    if (!include_inactive && !o.active_self_) continue;
    if (!include_inactive && !o.active_in_hierarchy_ && o.live_) continue;
    o.append_components_in_children(out, include_inactive);
  }
}

template <class T>
T* Object::get_component_in_parent() const {
  for (const Object* o = this; o; o = o->parent_object())
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace kx
