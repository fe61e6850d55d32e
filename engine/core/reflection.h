// Reflection: one registration per component type, record type and enumeration. It
// serves scene loading, copies, delayed calls and messages by name, user-interface
// bindings, tween callbacks, scenarios and the reset of static fields.
//
//   KX_COMPONENT(Spinner) {
//     t.field("speed", &Spinner::speed);                 // a scene value or working state
//     t.static_field("count", &Spinner::count);          // class default = value at start-up
//     t.op("Spin", &Spinner::Spin);                      // callable by name, 0..n arguments
//     t.static_op("Reset", &Spinner::Reset);
//     t.property("size", &Spinner::size, &Spinner::set_size);  // accessors instead of a field
//   }
//   KX_RECORD(Wave) { t.field("count", &Wave::count); }  // a nested record type
//   KX_ENUM(Mode, "Idle", "Run");                       // names of values 0, 1, ...
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/math/curve.h"

namespace kx {

class Object;
class Component;
class LoadContext;
struct RecordInfo;
struct ComponentType;

// The value a scene gives an int field: a whole number within 32 bits, written with or
// without a point (2 or 2.0); nothing for anything else, which the field refuses.
std::optional<int> whole_number(const nlohmann::json& j);

// Object -> copy and component -> copy, for remapping references inside a copied hierarchy.
struct RefMap {
  std::unordered_map<const Object*, Object*> objects;
  std::unordered_map<const Component*, Component*> components;
};

// Describes one C++ type that fields may have.
class TypeDesc {
 public:
  virtual ~TypeDesc() = default;
  virtual std::string name() const = 0;
  virtual Value read(const void* p) const = 0;
  // Throws ValueError when the value does not fit.
  virtual void write(void* p, const Value& v) const = 0;
  // Strict load from a scene description; throws LoadError naming `ctx`'s file and pointer.
  virtual void load(void* p, const nlohmann::json& j, LoadContext& ctx) const = 0;
  virtual void copy(void* dst, const void* src) const = 0;
  virtual void remap(void* p, const RefMap& m) const {}
  // Lists.
  virtual const TypeDesc* element() const { return nullptr; }
  virtual size_t size(const void* p) const { return 0; }
  virtual void* at(void* p, size_t i) const { return nullptr; }
  // Records.
  virtual const RecordInfo* record() const { return nullptr; }
  // References.
  virtual Object* ref_object(const void* p) const { return nullptr; }
  virtual Component* ref_component(const void* p) const { return nullptr; }
  // Enumerations: the member names by value, else null.
  virtual const std::vector<std::string>* enum_names() const { return nullptr; }
};

struct FieldInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  // Plain fields: the address of the field inside its owner (a Component* for components,
  // the record itself for records).
  std::function<void*(void*)> address;
  // Properties: accessors through values; `set` may be empty for read-only properties.
  std::function<Value(void*)> get;
  std::function<void(void*, const Value&)> set;
  // Properties with a setter: loads a scene value through the setter.
  std::function<void(void*, const nlohmann::json&, LoadContext&)> load_property;
  bool is_property() const { return !address; }
  Value read(void* owner) const { return address ? type->read(address(owner)) : get(owner); }
  void write(void* owner, const Value& v) const;
};

struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  const FieldInfo* find_field(std::string_view n) const;
};

using OpFn = std::function<Value(Component*, std::span<const Value>)>;
using StaticOpFn = std::function<Value(std::span<const Value>)>;

struct OpInfo {
  std::string name;
  int min_args = 0, max_args = 0;
  OpFn call;
};

struct StaticFieldInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  void* address = nullptr;
  std::function<void()> reset;  // back to the class default
};

struct StaticOpInfo {
  std::string name;
  int min_args = 0, max_args = 0;
  StaticOpFn call;
};

// Which lifecycle hooks a component type overrides, so the frame visits only those.
enum HookFlags : unsigned {
  kHookUpdate = 1,
  kHookLateUpdate = 2,
  kHookFixedUpdate = 4,
  kHookContacts = 8,  // any of the collision or trigger hooks
};

struct ComponentType : RecordInfo {
  std::type_index cpp_type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  unsigned hooks = 0;
  std::type_index base_cpp = typeid(void);  // a registered base class, if any
  std::vector<OpInfo> ops;
  std::vector<StaticFieldInfo> static_fields;
  std::vector<StaticOpInfo> static_ops;

  const OpInfo* find_op(std::string_view n) const;  // searches base types too
  const FieldInfo* find_any_field(std::string_view n) const;
  const StaticFieldInfo* find_static_field(std::string_view n) const;
  const StaticOpInfo* find_static_op(std::string_view n) const;
  bool is_a(const ComponentType& other) const;
};

class Registry {
 public:
  static Registry& get();
  const ComponentType* component(std::string_view name) const;
  const ComponentType* component(std::type_index t) const;
  const RecordInfo* record(std::type_index t) const;
  const std::vector<std::string>* enum_names(std::type_index t) const;
  const std::vector<const ComponentType*>& components() const { return ordered_; }
  // Every static field of every type back to its class default.
  void reset_statics() const;

  ComponentType& add_component(std::string name, std::type_index t);
  RecordInfo& add_record(std::string name, std::type_index t);
  void add_enum(std::type_index t, std::vector<std::string> names);

 private:
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> by_name_;
  std::unordered_map<std::type_index, ComponentType*> by_type_;
  std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
  std::unordered_map<std::type_index, std::vector<std::string>> enums_;
  std::vector<const ComponentType*> ordered_;
};

// ---- type descriptions for field types -------------------------------------------------

struct Asset;
template <class T>
const TypeDesc* type_desc();

namespace detail {

template <class T>
struct is_handle : std::false_type {};
template <class T>
struct is_handle<Handle<T>> : std::true_type {
  using target = T;
};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {
  using element = T;
};

const TypeDesc* bool_desc();
const TypeDesc* int_desc();
const TypeDesc* float_desc();
const TypeDesc* double_desc();
const TypeDesc* string_desc();
const TypeDesc* vec2_desc();
const TypeDesc* vec3_desc();
const TypeDesc* vec4_desc();
const TypeDesc* quat_desc();
const TypeDesc* color_desc();
const TypeDesc* curve_desc();
const TypeDesc* object_ref_desc();
const TypeDesc* component_ref_desc(std::type_index target);
const TypeDesc* enum_desc(std::type_index t, std::string name, int size);
const TypeDesc* record_desc(std::type_index t, std::function<void*()> make,
                            std::function<void(void*)> destroy,
                            std::function<void(void*, const void*)> assign);
const TypeDesc* asset_desc(std::type_index t, std::string kind, std::function<Asset*(std::string_view)> find);
const TypeDesc* list_desc(const TypeDesc* element, std::function<size_t(const void*)> size,
                          std::function<void*(void*, size_t)> at, std::function<void(void*, size_t)> resize,
                          std::function<void(void*, const void*)> assign);

}  // namespace detail

template <class T>
const TypeDesc* type_desc() {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool>)
    return bool_desc();
  else if constexpr (std::is_same_v<T, int>)
    return int_desc();
  else if constexpr (std::is_same_v<T, float>)
    return float_desc();
  else if constexpr (std::is_same_v<T, double>)
    return double_desc();
  else if constexpr (std::is_same_v<T, std::string>)
    return string_desc();
  else if constexpr (std::is_same_v<T, Vec2>)
    return vec2_desc();
  else if constexpr (std::is_same_v<T, Vec3>)
    return vec3_desc();
  else if constexpr (std::is_same_v<T, Vec4>)
    return vec4_desc();
  else if constexpr (std::is_same_v<T, Quat>)
    return quat_desc();
  else if constexpr (std::is_same_v<T, Color>)
    return color_desc();
  else if constexpr (std::is_same_v<T, AnimationCurve>)
    return curve_desc();
  else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) == sizeof(int), "enumerations in fields are int-sized");
    static const TypeDesc* d = enum_desc(typeid(T), typeid(T).name(), sizeof(T));
    return d;
  } else if constexpr (is_handle<T>::value) {
    using Target = typename is_handle<T>::target;
    if constexpr (std::is_same_v<Target, Object>)
      return object_ref_desc();
    else {
      static const TypeDesc* d = component_ref_desc(typeid(Target));
      return d;
    }
  } else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<Asset, std::remove_const_t<std::remove_pointer_t<T>>>) {
    using A = std::remove_const_t<std::remove_pointer_t<T>>;
    static const TypeDesc* d = asset_desc(
        typeid(A), A::kKind, [](std::string_view n) -> Asset* { return const_cast<A*>(A::find(n)); });
    return d;
  } else if constexpr (is_vector<T>::value) {
    using E = typename is_vector<T>::element;
    static const TypeDesc* d = list_desc(
        type_desc<E>(), [](const void* p) { return static_cast<const T*>(p)->size(); },
        [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; },
        [](void* p, size_t n) { static_cast<T*>(p)->resize(n); },
        [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); });
    return d;
  } else {
    static_assert(std::is_class_v<T>, "unsupported field type");
    static const TypeDesc* d = record_desc(
        typeid(T), [] { return static_cast<void*>(new T()); }, [](void* p) { delete static_cast<T*>(p); },
        [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); });
    return d;
  }
}

// ---- calling with values ---------------------------------------------------------------

namespace detail {

template <class T>
T from_value(const Value& v);
template <class T>
Value to_value(const T& v);

template <class... Args, size_t... I, class F>
Value apply_values(F&& f, std::span<const Value> args, std::index_sequence<I...>) {
  using R = decltype(f(from_value<std::decay_t<Args>>(args[I])...));
  if constexpr (std::is_void_v<R>) {
    f(from_value<std::decay_t<Args>>(args[I])...);
    return {};
  } else {
    return to_value(f(from_value<std::decay_t<Args>>(args[I])...));
  }
}

template <class T>
T from_value(const Value& v) {
  if constexpr (std::is_same_v<T, Value>)
    return v;
  else {
    T out{};
    type_desc<T>()->write(&out, v);
    return out;
  }
}
template <class T>
Value to_value(const T& v) {
  if constexpr (std::is_same_v<T, Value>)
    return v;
  else
    return type_desc<T>()->read(&v);
}

template <class C, class T>
void* member_address(void* owner, T C::*mp);

}  // namespace detail

template <class T>
class TypeBuilder;

// Builder for records and components; `Owner` is how the field's owner is passed around.
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordInfo& info) : info_(info) {}
  template <class C, class F>
  RecordBuilder& field(std::string name, F C::*mp) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = type_desc<F>();
    f.address = [mp](void* owner) -> void* { return &(static_cast<T*>(owner)->*mp); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

 protected:
  RecordInfo& info_;
};

// Builder for component types.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& info) : info_(info) {}

  template <class C, class F>
  TypeBuilder& field(std::string name, F C::*mp) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = type_desc<F>();
    f.address = [mp](void* owner) -> void* {
      return &(static_cast<T*>(static_cast<Component*>(owner))->*mp);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value reached through accessors. `Get` is a const member function returning V;
  // `Set` (optional) a member function taking V.
  template <class G, class S = std::nullptr_t>
  TypeBuilder& property(std::string name, G getter, S setter = nullptr) {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.type = type_desc<V>();
    f.get = [getter](void* owner) {
      return detail::to_value<V>(std::invoke(getter, *static_cast<T*>(static_cast<Component*>(owner))));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.set = [setter](void* owner, const Value& v) {
        std::invoke(setter, *static_cast<T*>(static_cast<Component*>(owner)), detail::from_value<V>(v));
      };
      // Loaded into a temporary, so a property cannot hold references (resolved later).
      f.load_property = [setter](void* owner, const nlohmann::json& j, LoadContext& ctx) {
        V tmp{};
        type_desc<V>()->load(&tmp, j, ctx);
        std::invoke(setter, *static_cast<T*>(static_cast<Component*>(owner)), tmp);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C, class R, class... Args>
  TypeBuilder& op(std::string name, R (C::*fn)(Args...)) {
    OpInfo o;
    o.name = std::move(name);
    o.min_args = o.max_args = sizeof...(Args);
    o.call = [fn](Component* c, std::span<const Value> args) -> Value {
      T* self = static_cast<T*>(c);
      return detail::apply_values<Args...>(
          [&](auto&&... a) -> decltype(auto) { return (self->*fn)(std::forward<decltype(a)>(a)...); }, args,
          std::index_sequence_for<Args...>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  // An operation that returns a routine: calling it by name starts the routine under the
  // operation's name, so it can be stopped by that name.
  template <class C, class... Args>
  TypeBuilder& routine(std::string name, Routine (C::*fn)(Args...)) {
    OpInfo o;
    o.name = name;
    o.min_args = o.max_args = sizeof...(Args);
    o.call = [fn, name](Component* c, std::span<const Value> args) -> Value {
      T* self = static_cast<T*>(c);
      detail::apply_values<Args...>(
          [&](auto&&... a) { self->start_routine((self->*fn)(std::forward<decltype(a)>(a)...), name); }, args,
          std::index_sequence_for<Args...>{});
      return {};
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  template <class F>
  TypeBuilder& static_field(std::string name, F* address) {
    StaticFieldInfo s;
    s.name = std::move(name);
    s.type = type_desc<F>();
    s.address = address;
    auto initial = std::make_shared<F>(*address);
    s.reset = [address, initial] { *address = *initial; };
    info_.static_fields.push_back(std::move(s));
    return *this;
  }
  template <class F, class D>
  TypeBuilder& static_field(std::string name, F* address, D class_default) {
    static_field(std::move(name), address);
    F d = static_cast<F>(class_default);
    info_.static_fields.back().reset = [address, d] { *address = d; };
    return *this;
  }

  template <class R, class... Args>
  TypeBuilder& static_op(std::string name, R (*fn)(Args...)) {
    StaticOpInfo o;
    o.name = std::move(name);
    o.min_args = o.max_args = sizeof...(Args);
    o.call = [fn](std::span<const Value> args) -> Value {
      return detail::apply_values<Args...>(
          [&](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); }, args,
          std::index_sequence_for<Args...>{});
    };
    info_.static_ops.push_back(std::move(o));
    return *this;
  }

  // Declares that T derives from registered component type B (for finding by type).
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base_cpp = typeid(B);
    return *this;
  }

  ComponentType& info() { return info_; }

 private:
  ComponentType& info_;
};

namespace detail {
template <class T>
unsigned hook_flags();
void register_component(std::string name, std::type_index t,
                        std::function<std::unique_ptr<Component>()> create, unsigned hooks,
                        std::function<void(ComponentType&)> fill);
void register_record(std::string name, std::type_index t, std::function<void(RecordInfo&)> fill);
}  // namespace detail

template <class T>
struct ComponentRegistrar {
  ComponentRegistrar(const char* name, void (*fill)(TypeBuilder<T>&)) {
    detail::register_component(
        name, typeid(T), [] { return std::unique_ptr<Component>(new T()); }, detail::hook_flags<T>(),
        [fill](ComponentType& info) {
          TypeBuilder<T> b(info);
          fill(b);
        });
  }
};

template <class T>
struct RecordRegistrar {
  RecordRegistrar(const char* name, void (*fill)(RecordBuilder<T>&)) {
    detail::register_record(name, typeid(T), [fill](RecordInfo& info) {
      RecordBuilder<T> b(info);
      fill(b);
    });
  }
};

struct EnumRegistrar {
  EnumRegistrar(std::type_index t, std::vector<std::string> names) {
    Registry::get().add_enum(t, std::move(names));
  }
};

// Visits the fields of a component type, those of its registered bases first.
void for_each_field(const ComponentType& t, const std::function<void(const FieldInfo&)>& fn);

// Calls an operation found by name with the given arguments; throws ValueError on a wrong
// argument count or kind.
Value call_op(Component& c, const OpInfo& op, std::span<const Value> args);

}  // namespace kx

#define KX_CAT_(a, b) a##b
#define KX_CAT(a, b) KX_CAT_(a, b)

#define KX_COMPONENT(T)                                                                  \
  static void KX_CAT(kx_fill_, T)(::kx::TypeBuilder<T> & t);                             \
  static ::kx::ComponentRegistrar<T> KX_CAT(kx_registrar_, T)(#T, &KX_CAT(kx_fill_, T)); \
  static void KX_CAT(kx_fill_, T)([[maybe_unused]] ::kx::TypeBuilder<T> & t)

#define KX_RECORD(T)                                                                          \
  static void KX_CAT(kx_fill_rec_, T)(::kx::RecordBuilder<T> & t);                            \
  static ::kx::RecordRegistrar<T> KX_CAT(kx_rec_registrar_, T)(#T, &KX_CAT(kx_fill_rec_, T)); \
  static void KX_CAT(kx_fill_rec_, T)([[maybe_unused]] ::kx::RecordBuilder<T> & t)

#define KX_ENUM(T, ...) \
  static ::kx::EnumRegistrar KX_CAT(kx_enum_registrar_, __LINE__)(typeid(T), {__VA_ARGS__})
