/*
 * Converts typed memory to and from Value and JSON, and keeps the registry of component, record
 * and enumeration types that makes this possible by name. Each TypeDesc works on an untyped
 * pointer that must point at exactly the type it describes; lists and records hand their parts on
 * to the descriptions of their elements and fields. Loading JSON is strict and reports failures
 * through the LoadContext, while writing a Value throws ValueError. References cannot be resolved
 * while a scene is still being read, so their load checks the form at once and defers the lookup.
 * After a copy, remap points references at the copied targets.
 */
#include "engine/core/reflection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace kx {

using nlohmann::json;

// ---- fields and registry -----------------------------------------------------------------

void FieldInfo::write(void* owner, const Value& v) const {
  // A field with an address is written in place through its type; otherwise its setter does the
  // work, and a field with neither can only be read.
  if (address) {
    type->write(address(owner), v);
  } else if (set) {
    set(owner, v);
  } else {
    throw ValueError("\"" + name + "\" is read-only");
  }
}

const FieldInfo* RecordInfo::find_field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// The base is looked up by its C++ type at each call, so it may be registered after the derived
// type. typeid(void) marks a type without a base. An unregistered base ends the chain, and nothing
// above it is found.
static const ComponentType* base_of(const ComponentType& t) {
  return t.base_cpp == typeid(void) ? nullptr : Registry::get().component(t.base_cpp);
}

// Searches from the derived type upwards, so an operation of a derived type hides one of the same
// name in its base.
const OpInfo* ComponentType::find_op(std::string_view n) const {
  for (const ComponentType* t = this; t; t = base_of(*t))
    for (auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

const FieldInfo* ComponentType::find_any_field(std::string_view n) const {
  for (const ComponentType* t = this; t; t = base_of(*t))
    if (auto* f = t->find_field(n)) return f;
  return nullptr;
}

// Looks at this type alone; unlike find_any_field it does not go on to the bases.
const StaticFieldInfo* ComponentType::find_static_field(std::string_view n) const {
  for (auto& f : static_fields)
    if (f.name == n) return &f;
  return nullptr;
}

const StaticOpInfo* ComponentType::find_static_op(std::string_view n) const {
  for (auto& f : static_ops)
    if (f.name == n) return &f;
  return nullptr;
}

// Compares descriptions by address, which works because the registry holds each one in a single
// place. A type counts as being itself.
bool ComponentType::is_a(const ComponentType& other) const {
  for (const ComponentType* t = this; t; t = base_of(*t))
    if (t == &other) return true;
  return false;
}

// Recurses before visiting its own fields, so for C derived from B derived from A the order is A,
// B, C. A name declared at two levels is visited twice, while find_any_field returns only the most
// derived one.
void for_each_field(const ComponentType& t, const std::function<void(const FieldInfo&)>& fn) {
  if (const ComponentType* b = base_of(t)) for_each_field(*b, fn);
  for (auto& f : t.fields) fn(f);
}

// Built on the first call, so code that registers types during static initialisation finds it
// ready whatever the order.
Registry& Registry::get() {
  static Registry r;
  return r;
}

// The map owns each description through a unique_ptr, so the returned pointer stays valid when
// more types are added. Components keep such pointers as their type_.
const ComponentType* Registry::component(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const ComponentType* Registry::component(std::type_index t) const {
  auto it = by_type_.find(t);
  return it == by_type_.end() ? nullptr : it->second;
}

const RecordInfo* Registry::record(std::type_index t) const {
  auto it = records_.find(t);
  return it == records_.end() ? nullptr : it->second.get();
}

const std::vector<std::string>* Registry::enum_names(std::type_index t) const {
  auto it = enums_.find(t);
  return it == enums_.end() ? nullptr : &it->second;
}

void Registry::reset_statics() const {
  for (auto* t : ordered_)
    for (auto& s : t->static_fields) s.reset();
}

ComponentType& Registry::add_component(std::string name, std::type_index t) {
  // A second type under the same name would replace the description that by_type_, ordered_ and
  // existing components point to, so the program stops instead.
  if (by_name_.count(name)) {
    std::fprintf(stderr, "component type \"%s\" is registered twice\n", name.c_str());
    std::abort();
  }
  auto info = std::make_unique<ComponentType>();
  info->name = name;
  info->cpp_type = t;
  // Taken before `info` is moved into the map; the move hands over ownership and leaves the
  // description where it is.
  ComponentType& ref = *info;
  by_type_[t] = &ref;
  ordered_.push_back(&ref);
  by_name_[std::move(name)] = std::move(info);
  return ref;
}

// Registering a record type again replaces its description. RecordDesc keeps the type index and
// looks the record up at each use, so it finds the new one.
RecordInfo& Registry::add_record(std::string name, std::type_index t) {
  auto& slot = records_[t];
  slot = std::make_unique<RecordInfo>();
  slot->name = std::move(name);
  return *slot;
}

void Registry::add_enum(std::type_index t, std::vector<std::string> names) {
  enums_[t] = std::move(names);
}

// Takes whole numbers written either way: 3 and 3.0 both give 3, while 2.5 and the integer
// 2147483648 give nothing. The bound on floats is tested before the cast, because converting a
// double that does not fit an int is undefined.
std::optional<int> whole_number(const json& j) {
  if (j.is_number_integer()) {
    const auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (std::floor(d) == d && std::fabs(d) < 2147483647.0) return static_cast<int>(d);
  }
  return std::nullopt;
}

namespace detail {

void register_component(std::string name, std::type_index t,
                        std::function<std::unique_ptr<Component>()> create, unsigned hooks,
                        std::function<void(ComponentType&)> fill) {
  ComponentType& info = Registry::get().add_component(std::move(name), t);
  // Creator and hooks are set before `fill` runs, so `fill` receives a description that is
  // complete but for its members.
  info.create = std::move(create);
  info.hooks = hooks;
  fill(info);
}

void register_record(std::string name, std::type_index t, std::function<void(RecordInfo&)> fill) {
  fill(Registry::get().add_record(std::move(name), t));
}

// ---- scalar descriptions -----------------------------------------------------------------

namespace {

// Base for types whose copy is a plain assignment. The casts are unchecked, so both pointers must
// point at a T.
template <class T>
class ScalarDesc : public TypeDesc {
 public:
  void copy(void* d, const void* s) const override { *static_cast<T*>(d) = *static_cast<const T*>(s); }
};

class BoolDesc : public ScalarDesc<bool> {
  std::string name() const override { return "bool"; }
  Value read(const void* p) const override { return Value::of(*static_cast<const bool*>(p)); }
  void write(void* p, const Value& v) const override { *static_cast<bool*>(p) = v.as_bool(); }
  void load(void* p, const json& j, LoadContext& c) const override {
    // Here and in the other load methods, the code after fail() relies on it not returning.
    if (!j.is_boolean()) c.fail("true or false");
    *static_cast<bool*>(p) = j.get<bool>();
  }
};

class IntDesc : public ScalarDesc<int> {
  std::string name() const override { return "int"; }
  Value read(const void* p) const override { return Value::of(*static_cast<const int*>(p)); }
  void write(void* p, const Value& v) const override { *static_cast<int*>(p) = v.as_int(); }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (std::optional<int> v = whole_number(j)) {
      *static_cast<int*>(p) = *v;
      return;
    }
    // whole_number does not say why it refused, so the kind of the number picks the message:
    // 3000000000 is a whole number outside 32 bits, while 2.5 is not whole.
    c.fail(j.is_number_integer() ? "a whole number within 32 bits" : "a whole number");
  }
};

// Value carries numbers as double, so a float is widened when read and rounded to the nearest
// float when written: 0.1 written to a float reads back as about 0.1000000015.
template <class F>
class FloatDesc : public ScalarDesc<F> {
  std::string name() const override { return sizeof(F) == 4 ? "float" : "double"; }
  Value read(const void* p) const override {
    return Value::of(static_cast<double>(*static_cast<const F*>(p)));
  }
  void write(void* p, const Value& v) const override { *static_cast<F*>(p) = static_cast<F>(v.as_number()); }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (!j.is_number()) c.fail("a number");
    *static_cast<F*>(p) = j.get<F>();
  }
};

class StringDesc : public ScalarDesc<std::string> {
  std::string name() const override { return "string"; }
  Value read(const void* p) const override { return Value::of(*static_cast<const std::string*>(p)); }
  void write(void* p, const Value& v) const override { *static_cast<std::string*>(p) = v.as_string(); }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (!j.is_string()) c.fail("a string");
    *static_cast<std::string*>(p) = j.get<std::string>();
  }
};

// Reads [n0, n1, ...] of exactly `n` numbers (or between lo and hi numbers).
std::vector<float> numbers(const json& j, LoadContext& c, size_t lo, size_t hi, const char* what) {
  if (!j.is_array() || j.size() < lo || j.size() > hi) c.fail(what);
  std::vector<float> out;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      // Pushed only on the way to the failure, so that the error points at the element and not at
      // the whole array.
      c.push(i);
      c.fail("a number");
    }
    out.push_back(j[i].get<float>());
  }
  return out;
}

template <class V, int N>
class VecDesc : public ScalarDesc<V> {
  std::string name() const override { return "vector" + std::to_string(N); }
  Value read(const void* p) const override { return Value::of(*static_cast<const V*>(p)); }
  void write(void* p, const Value& v) const override {
    // The branch must be chosen at compile time: the three results have different types, and only
    // the one for N can be assigned to V.
    if constexpr (N == 2)
      *static_cast<V*>(p) = v.as_vec2();
    else if constexpr (N == 3)
      *static_cast<V*>(p) = v.as_vec3();
    else
      *static_cast<V*>(p) = v.as_vec4();
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    static const std::string what = "an array of " + std::to_string(N) + " numbers";
    // All the numbers are checked before the first is stored, so an array that is refused leaves
    // the vector as it was.
    auto n = numbers(j, c, N, N, what.c_str());
    V& v = *static_cast<V*>(p);
    for (int i = 0; i < N; ++i) v[i] = n[static_cast<size_t>(i)];
  }
};

class QuatDesc : public ScalarDesc<Quat> {
  std::string name() const override { return "rotation"; }
  // Rotations read as three Euler angles, so a value that is read and written back takes the Euler
  // branch of write, not the quaternion one.
  Value read(const void* p) const override { return Value::of(static_cast<const Quat*>(p)->euler_angles()); }
  void write(void* p, const Value& v) const override {
    // Four numbers are a quaternion and are normalised, so (0, 0, 0, 2) is stored as (0, 0, 0, 1).
    // Any other value must convert to three Euler angles.
    if (v.kind == Value::Kind::Vector && v.dims == 4)
      *static_cast<Quat*>(p) = Quat{v.vec.x, v.vec.y, v.vec.z, v.vec.w}.normalized();
    else
      *static_cast<Quat*>(p) = Quat::euler(v.as_vec3());
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    auto n = numbers(j, c, 3, 4, "Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    *static_cast<Quat*>(p) =
        n.size() == 3 ? Quat::euler(n[0], n[1], n[2]) : Quat{n[0], n[1], n[2], n[3]}.normalized();
  }
};

class ColorDesc : public ScalarDesc<Color> {
  std::string name() const override { return "colour"; }
  Value read(const void* p) const override { return Value::of(*static_cast<const Color*>(p)); }
  void write(void* p, const Value& v) const override { *static_cast<Color*>(p) = v.as_color(); }
  void load(void* p, const json& j, LoadContext& c) const override {
    Color& out = *static_cast<Color*>(p);
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      // The digits are checked first because std::stoi is more lenient: it skips leading spaces,
      // accepts a sign and stops quietly at the first character that is no digit.
      if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
          s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        c.fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
      auto byte = [&](size_t i) {
        return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
      };
      // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because the string
      // has only 7 characters. With 9, the last two digits are the alpha.
      out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
      return;
    }
    auto n = numbers(j, c, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    // Numbers in an array are stored as they are, neither divided by 255 nor clamped, so they are
    // on the 0 to 1 scale that the string form produces.
    out = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
  }
};

class CurveDesc : public ScalarDesc<AnimationCurve> {
  std::string name() const override { return "curve"; }
  // Each key becomes one four-part vector (time, value, in tangent, out tangent), the form that
  // write takes apart again.
  Value read(const void* p) const override {
    std::vector<Value> keys;
    for (auto& k : static_cast<const AnimationCurve*>(p)->keys())
      keys.push_back(Value::of(Vec4{k.time, k.value, k.in_tangent, k.out_tangent}));
    return Value::of(std::move(keys));
  }
  void write(void* p, const Value& v) const override {
    if (v.kind != Value::Kind::List) throw ValueError("expected a list of keys (time, value, in, out)");
    // Keys are gathered in a local list and assigned at the end, so a key that does not convert
    // leaves the old curve in place.
    std::vector<Keyframe> keys;
    for (auto& k : v.list) {
      Vec4 q = k.as_vec4();
      keys.push_back({q.x, q.y, q.z, q.w});
    }
    *static_cast<AnimationCurve*>(p) = AnimationCurve(std::move(keys));
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (!j.is_array()) c.fail("an array of keys [time, value, inTangent, outTangent]");
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < j.size(); ++i) {
      // Pushed before the key is read, so a bad number inside it is reported with both indices,
      // such as 1 and then 2 for the third number of the second key.
      c.push(i);
      auto n = numbers(j[i], c, 2, 4, "a key [time, value] or [time, value, inTangent, outTangent]");
      // Missing tangents are 0: [0, 1] becomes (0, 1, 0, 0), and [0, 1, 2] has an in tangent of 2
      // and an out tangent of 0.
      keys.push_back({n[0], n[1], n.size() > 2 ? n[2] : 0, n.size() > 3 ? n[3] : 0});
      c.pop();
    }
    *static_cast<AnimationCurve*>(p) = AnimationCurve(std::move(keys));
  }
};

// ---- references ----------------------------------------------------------------------------

// Reads {"ref": "..."} or null; returns false for null.
bool ref_text(const json& j, LoadContext& c, std::string& out) {
  if (j.is_null()) return false;
  // The size test refuses extra keys beside "ref". contains() must come before j["ref"], since
  // reading a missing key of a const json object is undefined.
  if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string())
    c.fail("a reference {\"ref\": \"<id or path>\"} or null");
  out = j["ref"].get<std::string>();
  return true;
}

class ObjectRefDesc : public TypeDesc {
  using H = Handle<Object>;
  std::string name() const override { return "object reference"; }
  Value read(const void* p) const override { return Value::of(static_cast<const H*>(p)->get()); }
  void write(void* p, const Value& v) const override {
    // A component is accepted as well and stands for the object it is on.
    if (v.is_none())
      *static_cast<H*>(p) = nullptr;
    else if (v.kind == Value::Kind::Object || v.kind == Value::Kind::Component)
      *static_cast<H*>(p) = v.object;
    else
      throw ValueError(std::string("expected an object, got ") + v.kind_name());
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    std::string ref;
    if (!ref_text(j, c, ref)) {
      *static_cast<H*>(p) = nullptr;
      return;
    }
    // Copied now, because the context will have moved on to other places by the time the deferred
    // step may have to report an error.
    std::string file = c.file(), ptr = c.pointer();
    // The reference may name an object that comes later in the scene, so it is resolved
    // afterwards. The step keeps `p` and the context by address: the field must not move, and the
    // context must still exist, until it has run.
    c.defer([p, ref, file, ptr, &c] {
      Object* o = c.resolve(ref);
      if (!o)
        throw LoadError(file, ptr, "a reference to an existing object, found nothing at \"" + ref + "\"");
      *static_cast<H*>(p) = o;
    });
  }
  void copy(void* d, const void* s) const override { *static_cast<H*>(d) = *static_cast<const H*>(s); }
  void remap(void* p, const RefMap& m) const override {
    H& h = *static_cast<H*>(p);
    // A reference to an object that is not in the map keeps its target, so a copy still points at
    // the same outside objects as its original.
    if (auto it = m.objects.find(h.get()); it != m.objects.end()) h = it->second;
  }
  Object* ref_object(const void* p) const override { return static_cast<const H*>(p)->get(); }
};

class ComponentRefDesc : public TypeDesc {
  using H = Handle<Component>;

 public:
  explicit ComponentRefDesc(std::type_index t) : target_(t) {}
  std::string name() const override {
    auto* t = type();
    return (t ? t->name : std::string("component")) + " reference";
  }
  // Looked up at each use rather than stored, so the description can be made before its target
  // type is registered. Until then this is null.
  const ComponentType* type() const { return Registry::get().component(target_); }
  Component* find_on(Object* o) const {
    const ComponentType* t = type();
    if (!o || !t) return nullptr;
    // Takes the first match in component order; a component of a derived type matches too.
    for (auto& c : o->components())
      if (c->type() && c->type()->is_a(*t)) return c.get();
    return nullptr;
  }
  Value read(const void* p) const override { return Value::of(static_cast<const H*>(p)->get()); }
  void write(void* p, const Value& v) const override {
    H& h = *static_cast<H*>(p);
    if (v.is_none()) {
      h = nullptr;
      return;
    }
    Component* c = nullptr;
    // A component of the right type is taken itself, which matters when its object has several.
    // One of another type only leads to its object, which is then searched like an object given
    // directly.
    if (v.kind == Value::Kind::Component && v.component->type() && type() &&
        v.component->type()->is_a(*type()))
      c = v.component;
    else if (v.kind == Value::Kind::Object || v.kind == Value::Kind::Component)
      c = find_on(v.object);
    // Also reached when the target type is not registered, since find_on then finds nothing. The
    // handle has not been changed yet.
    if (!c) throw ValueError("expected an object with a " + name());
    h = H(c);
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    std::string ref;
    H& h = *static_cast<H*>(p);
    if (!ref_text(j, c, ref)) {
      h = nullptr;
      return;
    }
    // Checked before deferring, because the deferred step uses type()->name in its message and
    // would have no type to ask.
    if (!type()) c.fail("a registered component type for this reference");
    std::string file = c.file(), ptr = c.pointer();
    c.defer([this, p, ref, file, ptr, &c] {
      Object* o = c.resolve(ref);
      if (!o)
        throw LoadError(file, ptr, "a reference to an existing object, found nothing at \"" + ref + "\"");
      Component* comp = find_on(o);
      if (!comp)
        throw LoadError(file, ptr, "an object with a " + type()->name + " component at \"" + ref + "\"");
      *static_cast<H*>(p) = H(comp);
    });
  }
  void copy(void* d, const void* s) const override { *static_cast<H*>(d) = *static_cast<const H*>(s); }
  void remap(void* p, const RefMap& m) const override {
    H& h = *static_cast<H*>(p);
    if (auto it = m.components.find(h.get()); it != m.components.end()) h = H(it->second);
  }
  Object* ref_object(const void* p) const override {
    Component* c = static_cast<const H*>(p)->get();
    return c ? &c->object() : nullptr;
  }
  Component* ref_component(const void* p) const override { return static_cast<const H*>(p)->get(); }

 private:
  std::type_index target_;
};

// Treats the enumeration as an int in memory, so it must have the size of one. Names are looked up
// in the registry at each use and may be registered later.
class EnumDesc : public TypeDesc {
 public:
  EnumDesc(std::type_index t, std::string n) : t_(t), name_(std::move(n)) {}
  const std::vector<std::string>* enum_names() const override { return Registry::get().enum_names(t_); }
  std::string name() const override { return "enumeration " + name_; }
  Value read(const void* p) const override { return Value::of(*static_cast<const int*>(p)); }
  // The position in the list is the value: with the names A, B and C, "B" gives 1. The names must
  // therefore be registered in value order, from 0 and without gaps. An unknown name, or an
  // enumeration without names, gives -1.
  int from_name(const std::string& s) const {
    if (auto* n = enum_names())
      for (size_t i = 0; i < n->size(); ++i)
        if ((*n)[i] == s) return static_cast<int>(i);
    return -1;
  }
  void write(void* p, const Value& v) const override {
    if (v.kind == Value::Kind::String) {
      int i = from_name(v.text);
      if (i < 0) throw ValueError("no member \"" + v.text + "\" in " + name());
      *static_cast<int*>(p) = i;
    } else {
      *static_cast<int*>(p) = v.as_int();
    }
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (j.is_string()) {
      int i = from_name(j.get<std::string>());
      if (i < 0) c.fail("a member name of " + name());
      *static_cast<int*>(p) = i;
    } else if (j.is_number_integer()) {
      *static_cast<int*>(p) = j.get<int>();
    } else {
      c.fail("a member name or value of " + name());
    }
  }
  void copy(void* d, const void* s) const override { *static_cast<int*>(d) = *static_cast<const int*>(s); }

 private:
  std::type_index t_;
  std::string name_;
};

// Describes a plain pointer to an asset, which the field does not own; a copy points at the same
// asset. Values and scenes hold the asset's name, and `find` turns it back into a pointer.
class AssetDesc : public TypeDesc {
 public:
  AssetDesc(std::string kind, std::function<Asset*(std::string_view)> find)
      : kind_(std::move(kind)), find_(std::move(find)) {}
  std::string name() const override { return kind_; }
  Value read(const void* p) const override {
    auto* a = *static_cast<Asset* const*>(p);
    return a ? Value::of(a->name) : Value::none();
  }
  void write(void* p, const Value& v) const override {
    if (v.is_none()) {
      *static_cast<Asset**>(p) = nullptr;
      return;
    }
    Asset* a = find_(v.as_string());
    if (!a) throw ValueError("no " + kind_ + " named \"" + v.text + "\"");
    *static_cast<Asset**>(p) = a;
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (j.is_null()) {
      *static_cast<Asset**>(p) = nullptr;
      return;
    }
    if (!j.is_string()) c.fail("the name of a " + kind_);
    // Looked up at once, not deferred like object references, so the asset must already be
    // findable while the scene is read.
    Asset* a = find_(j.get<std::string>());
    if (!a) c.fail("the name of an existing " + kind_ + ", found no \"" + j.get<std::string>() + "\"");
    *static_cast<Asset**>(p) = a;
  }
  void copy(void* d, const void* s) const override {
    *static_cast<Asset**>(d) = *static_cast<Asset* const*>(s);
  }

 private:
  std::string kind_;
  std::function<Asset*(std::string_view)> find_;
};

// Handles lists of any element type through four functions that know the container, and passes
// each element to the description `e_`, which it does not own and which must outlive it.
class ListDesc : public TypeDesc {
 public:
  ListDesc(const TypeDesc* e, std::function<size_t(const void*)> size, std::function<void*(void*, size_t)> at,
           std::function<void(void*, size_t)> resize, std::function<void(void*, const void*)> assign)
      : e_(e),
        size_(std::move(size)),
        at_(std::move(at)),
        resize_(std::move(resize)),
        assign_(std::move(assign)) {}
  std::string name() const override { return "list of " + e_->name(); }
  Value read(const void* p) const override {
    std::vector<Value> out;
    size_t n = size_(p);
    // `at_` takes a mutable list because write and load use it too; here the element is only read.
    for (size_t i = 0; i < n; ++i) out.push_back(e_->read(at_(const_cast<void*>(p), i)));
    return Value::of(std::move(out));
  }
  void write(void* p, const Value& v) const override {
    if (v.kind != Value::Kind::List) throw ValueError(std::string("expected a list, got ") + v.kind_name());
    // The list takes its new length before the elements are converted, so an element that throws
    // leaves it resized, with the elements before it already written.
    resize_(p, v.list.size());
    for (size_t i = 0; i < v.list.size(); ++i) e_->write(at_(p, i), v.list[i]);
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    if (!j.is_array()) c.fail("an array (" + name() + ")");
    // Sized once, before any element loads. References inside the elements keep the address of
    // their field for the deferred step, and growing the list element by element could move them.
    resize_(p, j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      c.push(i);
      e_->load(at_(p, i), j[i], c);
      c.pop();
    }
  }
  void copy(void* d, const void* s) const override { assign_(d, s); }
  void remap(void* p, const RefMap& m) const override {
    size_t n = size_(p);
    for (size_t i = 0; i < n; ++i) e_->remap(at_(p, i), m);
  }
  const TypeDesc* element() const override { return e_; }
  size_t size(const void* p) const override { return size_(p); }
  void* at(void* p, size_t i) const override { return at_(p, i); }

 private:
  const TypeDesc* e_;
  std::function<size_t(const void*)> size_;
  std::function<void*(void*, size_t)> at_;
  std::function<void(void*, size_t)> resize_;
  std::function<void(void*, const void*)> assign_;
};

class RecordDesc : public TypeDesc {
 public:
  RecordDesc(std::type_index t, std::function<void(void*, const void*)> assign)
      : t_(t), assign_(std::move(assign)) {}
  const RecordInfo* record() const override { return Registry::get().record(t_); }
  // For callers that cannot go on without the record's fields; record() returns null instead,
  // which name() and load use to deal with an unregistered type themselves.
  const RecordInfo& info() const {
    const RecordInfo* r = record();
    if (!r) throw ValueError(std::string("record type ") + t_.name() + " is not registered");
    return *r;
  }
  std::string name() const override { return record() ? record()->name : "record"; }
  Value read(const void* p) const override {
    // Records read as the list of their field values, in field order.
    std::vector<Value> out;
    for (auto& f : info().fields) out.push_back(f.read(const_cast<void*>(p)));
    return Value::of(std::move(out));
  }
  void write(void* p, const Value& v) const override {
    const RecordInfo& r = info();
    // Fields are matched by position, in the order read produces, so the list must have exactly
    // one value for each field.
    if (v.kind != Value::Kind::List || v.list.size() != r.fields.size())
      throw ValueError("expected a list of the " + std::to_string(r.fields.size()) + " fields of " + r.name);
    for (size_t i = 0; i < v.list.size(); ++i) r.fields[i].write(p, v.list[i]);
  }
  void load(void* p, const json& j, LoadContext& c) const override {
    const RecordInfo* r = record();
    if (!r) c.fail("a registered record type");
    if (!j.is_object()) c.fail("an object (record " + r->name + ")");
    // Walks the keys of the JSON, not the fields: a field the scene leaves out keeps the value it
    // had, and a misspelt key fails instead of being ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
      c.push(it.key());
      const FieldInfo* f = r->find_field(it.key());
      if (!f) c.fail("a field of " + r->name);
      // Loads straight into memory, past any setter, so the fields of a record need an `address`;
      // remap below relies on the same.
      f->type->load(f->address(p), it.value(), c);
      c.pop();
    }
  }
  void copy(void* d, const void* s) const override { assign_(d, s); }
  void remap(void* p, const RefMap& m) const override {
    for (auto& f : info().fields) f.type->remap(f.address(p), m);
  }

 private:
  std::type_index t_;
  std::function<void(void*, const void*)> assign_;
};

}  // namespace

// The descriptions without parameters are single static objects, so their pointers stay the same
// and can be kept for good.
const TypeDesc* bool_desc() {
  static BoolDesc d;
  return &d;
}
const TypeDesc* int_desc() {
  static IntDesc d;
  return &d;
}
const TypeDesc* float_desc() {
  static FloatDesc<float> d;
  return &d;
}
const TypeDesc* double_desc() {
  static FloatDesc<double> d;
  return &d;
}
const TypeDesc* string_desc() {
  static StringDesc d;
  return &d;
}
const TypeDesc* vec2_desc() {
  static VecDesc<Vec2, 2> d;
  return &d;
}
const TypeDesc* vec3_desc() {
  static VecDesc<Vec3, 3> d;
  return &d;
}
const TypeDesc* vec4_desc() {
  static VecDesc<Vec4, 4> d;
  return &d;
}
const TypeDesc* quat_desc() {
  static QuatDesc d;
  return &d;
}
const TypeDesc* color_desc() {
  static ColorDesc d;
  return &d;
}
const TypeDesc* curve_desc() {
  static CurveDesc d;
  return &d;
}
const TypeDesc* object_ref_desc() {
  static ObjectRefDesc d;
  return &d;
}
// Made anew at each call, as it depends on the target type. Deferred loads hold a pointer to it,
// so it must outlive them.
const TypeDesc* component_ref_desc(std::type_index target) {
  return new ComponentRefDesc(target);
}
const TypeDesc* enum_desc(std::type_index t, std::string name, int) {
  return new EnumDesc(t, std::move(name));
}
const TypeDesc* record_desc(std::type_index t, std::function<void*()>, std::function<void(void*)>,
                            std::function<void(void*, const void*)> assign) {
  return new RecordDesc(t, std::move(assign));
}
const TypeDesc* asset_desc(std::type_index, std::string kind, std::function<Asset*(std::string_view)> find) {
  return new AssetDesc(std::move(kind), std::move(find));
}
const TypeDesc* list_desc(const TypeDesc* element, std::function<size_t(const void*)> size,
                          std::function<void*(void*, size_t)> at, std::function<void(void*, size_t)> resize,
                          std::function<void(void*, const void*)> assign) {
  return new ListDesc(element, std::move(size), std::move(at), std::move(resize), std::move(assign));
}

}  // namespace detail

Value call_op(Component& c, const OpInfo& op, std::span<const Value> args) {
  // Checked before the call, so the operation can rely on having between min_args and max_args
  // values. With 0 and 1, both an empty list and a single value pass. Object::send offers at most
  // one argument, so an operation that needs two fails here when it is sent as a message.
  if (static_cast<int>(args.size()) < op.min_args || static_cast<int>(args.size()) > op.max_args)
    throw ValueError(op.name + " takes " + std::to_string(op.max_args) + " argument(s), given " +
                     std::to_string(args.size()));
  return op.call(&c, args);
}

}  // namespace kx
