/*
 * Reads, writes and calls whatever a parsed target names in the running game. The target's head
 * gives a starting Place, and resolve then walks the remaining segments through step, each one
 * turning the current Place into the next. The read, write and call entry points act on the final
 * Place straight away, because a Place holds borrowed pointers to live objects and is not meant to
 * outlast the call. A Place of kind Nothing passes through the walk with its reason: a read
 * reports that reason as not found, while a write or call throws it.
 */
#include "app/targets.h"

#include <functional>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/object_members.h"
#include "engine/store/store.h"

namespace kx::scenario {

namespace {

using K = Value::Kind;

// Where a target points while its segments are followed.
struct Place {
  // Params is a halfway state: the target has named an animator's `params` but not yet a
  // parameter, so it can be neither read nor written until one more segment follows.
  enum class Kind { Nothing, Object, Component, Slot, Params };
  Kind kind = Kind::Nothing;
  Object* object = nullptr;
  Component* component = nullptr;
  // Slot: a value with storage (`address` of `type`) or reached through accessors.
  const TypeDesc* type = nullptr;
  // When this is set, reads and writes go through `type` and ignore the accessors; when it is
  // null, `get` must be filled in.
  void* address = nullptr;
  std::function<Value()> get;
  std::function<void(const Value&)> set;  // empty: read-only
  std::string absent;                     // Nothing: why
  // The builder functions below leave this empty. resolve fills it in after each step, so an error
  // can quote the part of the target followed so far.
  std::string where;                      // the target text up to here
};

Place nothing(std::string why) {
  Place p;
  p.kind = Place::Kind::Nothing;
  p.absent = std::move(why);
  return p;
}

Place at_object(Object* o) {
  Place p;
  p.kind = Place::Kind::Object;
  p.object = o;
  return p;
}

// Sets the object as well as the component, so that a following `:Type` or object member works the
// same from either kind of Place.
Place at_component(Component* c) {
  Place p;
  p.kind = Place::Kind::Component;
  p.component = c;
  p.object = &c->object();
  return p;
}

Place slot(const TypeDesc* type, void* address) {
  Place p;
  p.kind = Place::Kind::Slot;
  p.type = type;
  p.address = address;
  return p;
}

// With no `set` the slot is read-only. With no `type`, written values are passed on without
// conversion, and follow_reference has to inspect the value itself to see whether it refers to
// something.
Place computed(std::function<Value()> get, std::function<void(const Value&)> set = {},
               const TypeDesc* type = nullptr) {
  Place p;
  p.kind = Place::Kind::Slot;
  p.type = type;
  p.get = std::move(get);
  p.set = std::move(set);
  return p;
}

// Values reject bad conversions with ValueError, which knows nothing of the target; it is turned
// into a ScriptError that begins with the target text.
Value read_place(const Place& p) {
  try {
    switch (p.kind) {
      case Place::Kind::Object:
        return Value::of(p.object);
      case Place::Kind::Component:
        return Value::of(p.component);
      case Place::Kind::Slot:
        return p.address ? p.type->read(p.address) : p.get();
      case Place::Kind::Params:
        throw ScriptError("params needs a parameter name: params.NAME");
      case Place::Kind::Nothing:
        return {};
    }
  } catch (const ValueError& e) {
    throw ScriptError(p.where + ": " + e.what());
  }
  return {};
}

// Recognised by the type's name: its last nine characters must be "reference". Types with an
// element type are ruled out first, so a list of references is handled as a list and its items one
// by one.
bool is_reference(const TypeDesc* t) {
  if (!t || t->element()) return false;
  std::string n = t->name();
  return n.size() >= 9 && n.compare(n.size() - 9, 9, "reference") == 0;
}

// Written values take the forms the scenario notation has: a reference from the path of
// the object it should point at.
Value coerce(const TypeDesc* type, const Value& v) {
  if (!type) return v;
  if (v.kind == K::String && is_reference(type)) {
    // The text goes through find_object, so a component type name works here as well as a scene
    // path. A miss is an error rather than a none reference.
    Object* o = find_object(v.text);
    if (!o) throw ScriptError("no object at \"" + v.text + "\" to refer to");
    return Value::of(o);
  }
  // Converts item by item, so a list of paths can fill a list of references; the recursion also
  // covers lists inside lists. The work is done on a copy, leaving the caller's value for the
  // error message.
  if (v.kind == K::List && type->element()) {
    Value out = v;
    for (auto& item : out.list) item = coerce(type->element(), item);
    return out;
  }
  return v;
}

// The switch turns away all kinds but Slot, each with its own message, before anything is
// converted or changed.
void write_place(const Place& p, const Value& v) {
  switch (p.kind) {
    case Place::Kind::Nothing:
      throw ScriptError(p.where + " names nothing now: " + p.absent);
    case Place::Kind::Object:
    case Place::Kind::Component:
      throw ScriptError(p.where + " is an object or component, not a field to set");
    case Place::Kind::Params:
      throw ScriptError("params needs a parameter name: params.NAME");
    case Place::Kind::Slot:
      break;
  }
  try {
    Value value = coerce(p.type, v);
    if (p.address)
      p.type->write(p.address, value);
    else if (p.set)
      p.set(value);
    else
      throw ScriptError(p.where + " is read-only");
  } catch (const ValueError& e) {
    throw ScriptError("cannot set " + p.where + " to " + show(v) + ": " + e.what());
  }
}

// An object's own members, as registered for access by name (object_members.h):
// "position" here is the world position, "localPosition" the local one.
Place object_member(Object* o, const std::string& n) {
  // An unknown name gives Nothing with an empty reason. Callers must turn that into their own
  // error, since an empty reason would tell a reader nothing.
  const ObjectMember* m = object_member_by_access_name(n);
  if (!m) return nothing("");
  std::function<void(const Value&)> set;
  // `set` stays empty for a member without a setter, which is what makes write_place report it as
  // read-only.
  if (m->set) set = [m, o](const Value& v) { m->set(*o, v); };
  return computed([m, o] { return m->get(*o); }, set, m->type);
}

bool is_animator(const Component* c) {
  const ComponentType* a = Registry::get().component(typeid(Animator));
  return a && c->type() && c->type()->is_a(*a);
}

// The same test on a type alone, for checking a target before a component has been found.
bool type_is_animator(const ComponentType& t) {
  const ComponentType* a = Registry::get().component(typeid(Animator));
  return a && t.is_a(*a);
}

// Whether a component of this type has a readable member of that name.
bool type_has_member(const ComponentType& t, const std::string& n) {
  // Must accept the same names as the Component case in step. It lets resolve reject a misspelt
  // member even while no such component is loaded; otherwise an `until` on it would keep waiting
  // for something that can never appear.
  return t.find_any_field(n) || n == "enabled" || object_member_by_access_name(n) ||
         (n == "params" && type_is_animator(t));
}

// Never returns. An operation's name gets a hint to use call, since reading one as a field is an
// easy slip.
[[noreturn]] void no_member(const ComponentType& t, const std::string& n) {
  if (t.find_op(n)) throw ScriptError(t.name + "." + n + " is an operation: use call");
  throw ScriptError(t.name + " has no field \"" + n + "\"");
}

// Matches derived types too and takes the first in component order. Components whose object is
// being destroyed count as gone.
Component* component_on(Object* o, const ComponentType& t) {
  for (auto& c : o->components())
    if (c->type() && c->type()->is_a(t) && !c->object().destroying()) return c.get();
  return nullptr;
}

const ComponentType& type_named(const std::string& n) {
  const ComponentType* t = Registry::get().component(n);
  if (!t) throw ScriptError("no component type named \"" + n + "\"");
  return *t;
}

// Two sets of four names in the same order, so the position modulo 4 is the component: "b" is at 6
// and 6 % 4 = 2, the same as "z".
const char kVectorNames[] = "xyzwrgba";

int vector_component(const std::string& n) {
  if (n.size() != 1) return -1;
  for (int i = 0; i < 8; ++i)
    if (n[0] == kVectorNames[i]) return i % 4;
  return -1;
}

// A slot holding a reference goes on at the object or component it refers to.
Place follow_reference(const Place& p) {
  if (p.kind != Place::Kind::Slot) return p;
  // A slot with a known type that is no reference is returned without being read. An untyped one
  // has to be read, because only its value can show whether it holds an object or component.
  bool maybe_ref = is_reference(p.type) || !p.type;
  if (!maybe_ref) return p;
  Value v = read_place(p);
  Place out = p;
  if (v.kind == K::Component)
    out = at_component(v.component);
  else if (v.kind == K::Object)
    out = at_object(v.object);
  else if (v.is_none() && is_reference(p.type))
    out = nothing(p.where + " is none");
  else
    return p;
  // Keeps the text of the slot that held the reference, so later messages name what the scenario
  // line wrote and not the object it led to.
  out.where = p.where;
  return out;
}

Place step(const Place& from, const Segment& s, const Variables& vars) {
  // Once something is absent, later segments are not looked at, so the first reason survives and
  // their index expressions are not evaluated.
  if (from.kind == Place::Kind::Nothing) return from;
  Place p = follow_reference(from);
  if (p.kind == Place::Kind::Nothing) return p;
  std::string where = from.where;

  if (s.kind == Segment::Kind::Component) {
    const ComponentType& t = type_named(s.name);
    if (p.kind != Place::Kind::Object && p.kind != Place::Kind::Component)
      throw ScriptError(where + " is not an object, so it has no :" + s.name);
    Component* c = component_on(p.object, t);
    if (!c) return nothing(p.object->path() + " has no " + s.name);
    return at_component(c);
  }

  if (s.kind == Segment::Kind::Index) {
    if (p.kind != Place::Kind::Slot) throw ScriptError(where + " is not a list");
    long long i = whole_number(evaluate(s.index, vars), "an index");
    // A stored list yields the element's own address, so `list[0]` can be written and followed
    // further in place.
    if (p.address && p.type->element()) {
      size_t n = p.type->size(p.address);
      // A negative index is treated like one beyond the end: with length 3, both [3] and [-1] are
      // not found, and [2] is the last element.
      if (i < 0 || static_cast<size_t>(i) >= n)
        return nothing("index " + std::to_string(i) + " is past the end of " + where + " (length " +
                       std::to_string(n) + ")");
      return slot(p.type->element(), p.type->at(p.address, static_cast<size_t>(i)));
    }
    Value v = read_place(p);
    if (v.kind != K::List) throw ScriptError(where + " is not a list but " + show(v));
    if (i < 0 || static_cast<size_t>(i) >= v.list.size())
      return nothing("index " + std::to_string(i) + " is past the end of " + where + " (length " +
                     std::to_string(v.list.size()) + ")");
    Value item = v.list[static_cast<size_t>(i)];
    // The list came from a getter, so the item is a copy with no storage behind it. The lambda
    // must hold it by value, and the slot is read-only because writing to the copy would not reach
    // the game.
    return computed([item] { return item; }, {}, p.type ? p.type->element() : nullptr);
  }

  const std::string& n = s.name;
  switch (p.kind) {
    case Place::Kind::Object: {
      Place m = object_member(p.object, n);
      if (m.kind == Place::Kind::Nothing)
        throw ScriptError("objects have no member \"" + n +
                          "\" (a component's members are reached with :Type)");
      return m;
    }
    case Place::Kind::Component: {
      Component* c = p.component;
      const ComponentType& t = *c->type();
      // Tested before the registered fields, so on an animator `params` always means the
      // parameters.
      if (n == "params" && is_animator(c)) {
        Place q = p;
        q.kind = Place::Kind::Params;
        return q;
      }
      if (const FieldInfo* f = t.find_any_field(n)) {
        void* owner = static_cast<void*>(c);
        // A plain field has an address, which keeps nested records and elements writable. A
        // property has none and must go through its accessors, so that its getter and setter run.
        if (!f->is_property()) return slot(f->type, f->address(owner));
        std::function<void(const Value&)> set;
        if (f->set) set = [f, owner](const Value& v) { f->write(owner, v); };
        return computed([f, owner] { return f->read(owner); }, set, f->type);
      }
      if (n == "enabled")
        return computed([c] { return Value::of(c->enabled()); },
                        [c](const Value& v) { c->set_enabled(v.as_bool()); });
      Place m = object_member(p.object, n);
      if (m.kind != Place::Kind::Nothing) return m;
      // This throws, so control does not run on into the next case.
      no_member(t, n);
    }
    case Place::Kind::Params: {
      auto* a = static_cast<Animator*>(p.component);
      // The cast relies on Params places being made only after is_animator has passed. Checking
      // the name here makes an unknown parameter an error at once and not a value to wait for.
      if (!a->has_parameter(n))
        throw ScriptError(p.object->path() + ":Animator has no parameter \"" + n + "\"");
      return computed([a, n] { return a->param(n); }, [a, n](const Value& v) { a->set_param(n, v); });
    }
    case Place::Kind::Slot: {
      if (const RecordInfo* r = p.type ? p.type->record() : nullptr) {
        const FieldInfo* f = r->find_field(n);
        if (!f) throw ScriptError(where + " (" + r->name + ") has no field \"" + n + "\"");
        // Stored record: the field is addressed inside the record itself, so writing it changes
        // the record in place.
        if (p.address) return slot(f->type, f->address(p.address));
        // A record without storage reads as a list of its field values in declaration order, so
        // the field's position in `fields` is its index in that list: the third field is list[2].
        // The result is a read-only copy, and none if the list is too short.
        size_t idx = static_cast<size_t>(f - r->fields.data());
        Value v = read_place(p);
        Value item = v.kind == K::List && idx < v.list.size() ? v.list[idx] : Value{};
        return computed([item] { return item; }, {}, f->type);
      }
      // Comes after the record case, so a record's own field called `length` is reached first. The
      // size is taken now and is read-only.
      if (n == "length") {
        Value v = read_place(p);
        if (v.kind == K::List)
          return computed([n = v.list.size()] { return Value::of(static_cast<double>(n)); });
        if (v.kind == K::String)
          return computed([n = v.text.size()] { return Value::of(static_cast<double>(n)); });
        throw ScriptError(where + " has no length: it is " + show(v));
      }
      int i = vector_component(n);
      if (i >= 0) {
        Value v = read_place(p);
        if (v.kind != K::Vector) throw ScriptError(where + " is not a vector or colour but " + show(v));
        // The index counts from 0, so `.z` (2) on a value with 2 components fails here, while `.y`
        // (1) passes.
        if (i >= v.dims)
          throw ScriptError(where + " has " + std::to_string(v.dims) + " components, no ." + n);
        Place parent = p;
        std::function<void(const Value&)> set;
        // One component is written by reading the whole vector, replacing that entry and writing
        // the whole back, which also works for properties that only take complete vectors. Setting
        // `.y` to 5 on (1, 2, 3) writes (1, 5, 3). If the parent is read-only, `set` stays empty
        // and so is the component.
        if (parent.address || parent.set)
          set = [parent, i](const Value& c) {
            Value whole = read_place(parent);
            whole.vec[i] = static_cast<float>(c.as_number());
            write_place(parent, whole);
          };
        return computed([parent, i] { return Value::of(static_cast<double>(read_place(parent).vec[i])); },
                        set);
      }
      throw ScriptError(where + " has no member \"" + n + "\" (it is " + show(read_place(p)) + ")");
    }
    case Place::Kind::Nothing:
      break;
  }
  return p;
}

// The first active component of a type, else the first inactive one.
Component* first_component(const ComponentType& t) {
  // Asks for inactive components too, so one list serves both passes: active ones are preferred,
  // and those on objects being destroyed are skipped in both.
  auto all = engine().find_components(t, true);
  for (Component* c : all)
    if (c->is_active_and_enabled() && !c->object().destroying()) return c;
  for (Component* c : all)
    if (!c->object().destroying()) return c;
  return nullptr;
}

Place resolve(const Target& t, const Variables& vars) {
  // How many leading segments the head has already used up. It becomes 1 only when a static field
  // took the first one; the walk below starts from there.
  size_t next = 0;
  Place p;
  switch (t.head) {
    case Target::Head::Type: {
      const ComponentType& type = type_named(t.type);
      if (!t.segments.empty() && t.segments[0].kind == Segment::Kind::Member) {
        const std::string& m = t.segments[0].name;
        // Static fields need no component, so they are tried before any is looked for and can be
        // read with no scene loaded.
        if (const StaticFieldInfo* sf = type.find_static_field(m)) {
          p = slot(sf->type, sf->address);
          next = 1;
          break;
        }
        if (type.find_static_op(m)) throw ScriptError(t.type + "." + m + " is an operation: use call");
        // The name is checked against the type before the component lookup, so a wrong member is
        // an error whether or not a component exists yet.
        if (!type_has_member(type, m)) no_member(type, m);
      }
      Component* c = first_component(type);
      p = c ? at_component(c) : nothing("no " + t.type + " in the loaded scenes");
      break;
    }
    case Target::Head::TypeIndex: {
      const ComponentType& type = type_named(t.type);
      if (!t.segments.empty() && t.segments[0].kind == Segment::Kind::Member &&
          !type_has_member(type, t.segments[0].name))
        no_member(type, t.segments[0].name);
      auto active = active_components(type);
      if (static_cast<size_t>(t.index) < active.size())
        p = at_component(active[static_cast<size_t>(t.index)]);
      else
        p = nothing("there are " + std::to_string(active.size()) + " active " + t.type + " components, no #" +
                    std::to_string(t.index));
      break;
    }
    case Target::Head::Path: {
      Object* o = find_object(t.path);
      p = o ? at_object(o) : nothing("no object at \"" + t.path + "\"");
      break;
    }
  }
  // Builds the text of each prefix for messages: "@Canvas:Text", "@Canvas:Text.color", ...
  std::string where = t.head == Target::Head::Path        ? "@" + t.path
                      : t.head == Target::Head::TypeIndex ? t.type + "#" + std::to_string(t.index)
                                                          : t.type;
  for (size_t i = 0; i < next; ++i) where += "." + t.segments[i].name;
  p.where = where;
  for (size_t i = next; i < t.segments.size(); ++i) {
    const Segment& s = t.segments[i];
    where += s.kind == Segment::Kind::Member      ? "." + s.name
             : s.kind == Segment::Kind::Component ? ":" + s.name
                                                  : "[" + s.index.text + "]";
    // `p.where` still holds the text before this segment while step runs, so a failure on `.color`
    // in "@Canvas:Text.color" says what "@Canvas:Text" lacks. The longer text is stored only
    // afterwards.
    p = step(p, s, vars);
    p.where = where;
  }
  return p;
}

// Returns null when nothing is found, so each caller has to test the result.
Object* require_object(const std::string& path) {
  return find_object(path);
}

}  // namespace

Object* find_object(std::string_view path) {
  // The engine is asked for only once it is known to exist, so a lookup made before that finds
  // nothing.
  if (!Engine::exists() || path.empty()) return nullptr;
  // A scene path wins over a component type of the same name. The type name is only the fallback,
  // and it considers active components alone.
  if (Object* o = engine().find_path(path)) return o;
  if (const ComponentType* t = Registry::get().component(path)) {
    auto active = active_components(*t);
    if (!active.empty()) return &active.front()->object();
  }
  return nullptr;
}

std::vector<Component*> active_components(const ComponentType& type) {
  std::vector<Component*> out;
  for (Component* c : engine().find_components(type, false))
    if (c->is_active_and_enabled() && !c->object().destroying()) out.push_back(c);
  return out;
}

Reading read_target(const Target& t, const Variables& vars) {
  Reading r;
  // Marks the shared result as not found and returns it, so a case can leave in one statement.
  auto absent = [&](std::string why) {
    r.found = false;
    r.absent = std::move(why);
    return r;
  };
  auto object = [&](const std::string& path) { return require_object(path); };
  switch (t.form) {
    case Target::Form::Member: {
      Place p = resolve(t, vars);
      if (p.kind == Place::Kind::Nothing) return absent(p.absent);
      r.value = read_place(p);
      // The type goes along with the value so that enum names can be looked up. Only slots have
      // one, and it may still be null there, as for animator parameters.
      r.type = p.kind == Place::Kind::Slot ? p.type : nullptr;
      return r;
    }
    case Target::Form::PrefsInt:
      r.value = Value::of(prefs().get_int(t.key));
      return r;
    case Target::Form::PrefsString:
      r.value = Value::of(prefs().get_string(t.key));
      return r;
    case Target::Form::PrefsHas:
      r.value = Value::of(prefs().has(t.key));
      return r;
    case Target::Form::Exists:
      // A missing object is the answer false here, not an absent reading as in the cases below.
      r.value = Value::of(object(t.path) != nullptr);
      return r;
    case Target::Form::Active:
    case Target::Form::Tag:
    case Target::Form::Position: {
      Object* o = object(t.path);
      if (!o) return absent("no object at \"" + t.path + "\"");
      if (t.form == Target::Form::Active)
        r.value = Value::of(o->active_in_hierarchy());
      else if (t.form == Target::Form::Tag)
        r.value = Value::of(o->tag());
      else
        r.value = Value::of(o->transform().position());
      return r;
    }
    case Target::Form::Distance: {
      Object* a = object(t.path);
      Object* b = object(t.path2);
      if (!a) return absent("no object at \"" + t.path + "\"");
      if (!b) return absent("no object at \"" + t.path2 + "\"");
      // The length of the difference of the two positions: (0, 0, 0) and (3, 4, 0) give 5.
      r.value = Value::of((a->transform().position() - b->transform().position()).length());
      return r;
    }
    case Target::Form::Count:
      // An unknown type throws, while a known type with no active component counts as 0.
      r.value = Value::of(static_cast<double>(active_components(type_named(t.type)).size()));
      return r;
    case Target::Form::Scene:
      r.value = Value::of(engine().active_scene_name());
      return r;
    case Target::Form::Time:
      r.value = Value::of(engine().clock().time);
      return r;
    case Target::Form::TimeScale:
      r.value = Value::of(engine().clock().time_scale);
      return r;
    case Target::Form::Volume:
      r.value = Value::of(master_volume());
      return r;
    case Target::Form::Log:
      r.value = Value::of(static_cast<double>(log().count(t.key)));
      return r;
  }
  return r;
}

void write_target(const Target& t, const Value& v, const Variables& vars) {
  try {
    switch (t.form) {
      case Target::Form::Member:
        write_place(resolve(t, vars), v);
        return;
      case Target::Form::TimeScale: {
        double s = v.as_number();
        // Zero is allowed; only values below it are refused, before the clock is touched.
        if (s < 0) throw ScriptError("the time scale cannot be negative");
        engine().clock().time_scale = static_cast<float>(s);
        return;
      }
      case Target::Form::Volume:
        set_master_volume(static_cast<float>(v.as_number()));
        return;
      case Target::Form::PrefsInt:
        prefs().set_int(t.key, v.as_int());
        return;
      case Target::Form::PrefsString:
        prefs().set_string(t.key, v.as_string());
        return;
      // The remaining forms, such as Count, Scene or Distance, are answers worked out from the
      // game's state, with nothing to store a value in.
      default:
        throw ScriptError(t.text + " cannot be set");
    }
  } catch (const ValueError& e) {
    throw ScriptError("cannot set " + t.text + " to " + show(v) + ": " + e.what());
  }
}

Value call_target(const Target& owner, const std::string& op, std::span<const Value> args,
                  const Variables& vars) {
  if (owner.form != Target::Form::Member)
    throw ScriptError("call needs a component or a type, not " + owner.text);
  std::string what = owner.text + "." + op;
  // Static operations are considered only for a bare type name. With an index, a path or further
  // segments, the owner is a particular component or object.
  if (owner.head == Target::Head::Type && owner.segments.empty()) {
    const ComponentType& type = type_named(owner.type);
    if (const StaticOpInfo* s = type.find_static_op(op)) {
      int n = static_cast<int>(args.size());
      // Checked here, before the call, so that a wrong count names the accepted range: "1 to 3"
      // when the limits differ, a single number when they are equal.
      if (n < s->min_args || n > s->max_args)
        throw ScriptError(
            what + " takes " + std::to_string(s->min_args) +
            (s->max_args != s->min_args ? " to " + std::to_string(s->max_args) : std::string()) +
            " arguments, not " + std::to_string(n));
      try {
        return s->call(args);
      } catch (const ValueError& e) {
        throw ScriptError(what + ": " + e.what());
      } catch (const std::exception& e) {
        // A value that does not fit is the line's mistake and was thrown above. An exception from
        // the operation itself is the game's failure: it is logged, the result is none, and the
        // scenario goes on.
        log_error("call " + what + " failed: " + e.what());
        return {};
      }
    }
    // Rejects an unknown operation before a component is looked up, so the message is about the
    // type even when none is loaded. A known one falls through to the first component, which may
    // be inactive.
    if (!type.find_op(op)) throw ScriptError(owner.type + " has no operation \"" + op + "\"");
  }
  // The last segment may itself be a field holding a reference; following it lets the call reach
  // the object or component behind it.
  Place p = follow_reference(resolve(owner, vars));
  if (p.kind == Place::Kind::Nothing) throw ScriptError("call " + what + ": " + p.absent);
  Component* c = nullptr;
  const OpInfo* info = nullptr;
  if (p.kind == Place::Kind::Component) {
    c = p.component;
    info = c->type()->find_op(op);
    if (!info) throw ScriptError(c->type()->name + " has no operation \"" + op + "\"");
  } else if (p.kind == Place::Kind::Object) {
    // Takes the first component, in the object's order, whose type has the operation. `info` is
    // assigned inside the condition and is still null after the loop when none has it.
    for (auto& comp : p.object->components())
      if (comp->type() && (info = comp->type()->find_op(op))) {
        c = comp.get();
        break;
      }
    if (!info) throw ScriptError("no component of " + p.object->path() + " has an operation \"" + op + "\"");
  } else {
    throw ScriptError(owner.text + " is not a component or object to call");
  }
  try {
    return call_op(*c, *info, args);
  } catch (const ValueError& e) {
    throw ScriptError(what + ": " + e.what());
  } catch (const std::exception& e) {
    // As with static calls, the operation's own exceptions do not stop the scenario; here the
    // engine is told which component failed, and the call returns none.
    engine().report_failure(c, "call " + op, e.what());
    return {};
  }
}

}  // namespace kx::scenario
