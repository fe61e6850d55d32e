/*
 * Reads a binding's optional argument from scene JSON and turns lists of bindings into operation
 * calls on scene objects. When an event runs a list, each binding is checked against the component
 * registry, its component is looked up on the target, the argument is settled and the operation is
 * called. The check can also be used alone, as it calls nothing. A binding that is refused or
 * throws a standard exception is logged, and the list goes on with the next one.
 */
#include "engine/ui/binding.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace kx {

namespace {

using json = nlohmann::json;

class BindingArgumentDesc : public TypeDesc {
  std::string name() const override { return "argument"; }
  Value read(const void* p) const override { return static_cast<const BindingArgument*>(p)->value; }
  void write(void* p, const Value& v) const override { static_cast<BindingArgument*>(p)->value = v; }
  // The JSON type alone picks the kind of value. Numbers are read as double, whole ones included,
  // and an array becomes a Vec2, Vec3 or Vec4 by its length: [1, 2, 3] gives Vec3{1, 2, 3}. An
  // object or a one-element array matches no branch and is reported through c.fail.
  void load(void* p, const json& j, LoadContext& c) const override {
    Value& v = static_cast<BindingArgument*>(p)->value;
    if (j.is_null()) {
      v = Value::none();
    } else if (j.is_boolean()) {
      v = Value::of(j.get<bool>());
    } else if (j.is_number()) {
      v = Value::of(j.get<double>());
    } else if (j.is_string()) {
      v = Value::of(j.get<std::string>());
    } else if (j.is_array() && j.size() >= 2 && j.size() <= 4) {
      float f[4] = {0, 0, 0, 0};
      for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) c.fail("a vector of 2 to 4 numbers");
        f[i] = j[i].get<float>();
      }
      if (j.size() == 2)
        v = Value::of(Vec2{f[0], f[1]});
      else if (j.size() == 3)
        v = Value::of(Vec3{f[0], f[1], f[2]});
      else
        v = Value::of(Vec4{f[0], f[1], f[2], f[3]});
    } else {
      c.fail("an argument: a number, true/false, a string, a vector of 2 to 4 numbers or null");
    }
  }
  void copy(void* d, const void* s) const override {
    *static_cast<BindingArgument*>(d) = *static_cast<const BindingArgument*>(s);
  }
};

constexpr const char* kObjectItself = "GameObject";

}  // namespace

template <>
const TypeDesc* type_desc<BindingArgument>() {
  // Built on the first call and kept until the program ends, so the returned pointer can be held.
  static BindingArgumentDesc d;
  return &d;
}

// Only the first problem found is returned, and an empty string means none. The object itself is
// handled ahead of the registry lookup, because SetActive is not found through a component type.
std::string binding_problem(const UiBinding& b) {
  if (b.op.empty()) return "names no operation";
  if (b.component == kObjectItself) {
    if (b.op != "SetActive") return "names \"" + b.op + "\", but GameObject offers only SetActive";
    return b.target ? "" : "has no target object";
  }
  const ComponentType* t = Registry::get().component(b.component);
  if (!t) return "names component type \"" + b.component + "\", which does not exist";
  if (!t->find_op(b.op)) return "names operation \"" + b.op + "\", which " + b.component + " does not have";
  if (!b.target) return "has no target object";
  return "";
}

void invoke_bindings(const std::vector<UiBinding>& bindings, const std::string& who,
                     const std::optional<Value>& event_value) {
  // A binding may destroy or rebuild the list it came from: run a copy.
  std::vector<UiBinding> run = bindings;
  for (size_t i = 0; i < run.size(); ++i) {
    const UiBinding& b = run[i];
    std::string where = who + "[" + std::to_string(i) + "]";
    // Checked just before each call, not once for the whole list, since an earlier binding may
    // have destroyed this one's target.
    if (std::string p = binding_problem(b); !p.empty()) {
      log_error(where + " " + p);
      continue;
    }
    Object* target = b.target.get();
    std::vector<Value> args;
    // A none value counts as no argument, so a binding written with null is also offered the
    // event's value.
    if (!b.arg.value.is_none()) args.push_back(b.arg.value);
    try {
      if (b.component == kObjectItself) {
        if (args.empty() && event_value) args.push_back(*event_value);
        // Reached with an empty list when neither the binding nor the event gives a value; the
        // catch below logs it.
        if (args.size() != 1) throw ValueError("SetActive takes one argument, given none");
        target->set_active(args[0].as_bool());
        continue;
      }
      Component* comp = target->get_component(b.component);
      if (!comp) {
        log_error(where + " finds no " + b.component + " on " + target->path());
        continue;
      }
      const OpInfo* op = comp->type()->find_op(b.op);
      if (!op) {
        log_error(where + " finds no operation " + b.op + " on " + target->path() + ":" + b.component);
        continue;
      }
      // The binding's own argument wins: with 3 in the binding and 0.5 from the event, 3 is
      // passed.
      if (args.empty() && event_value && op->max_args >= 1) args.push_back(*event_value);
      // An argument written for an operation that takes none is not the author's intent
      // to fail the press; it is dropped.
      if (static_cast<int>(args.size()) > op->max_args) args.resize(static_cast<size_t>(op->max_args));
      call_op(*comp, *op, args);
    } catch (const std::exception& e) {
      log_error(where + " calling " + target->path() + ":" + b.component + "." + b.op +
                " failed: " + e.what());
    }
  }
}

KX_RECORD(UiBinding) {
  t.field("target", &UiBinding::target);
  t.field("component", &UiBinding::component);
  t.field("op", &UiBinding::op);
  t.field("arg", &UiBinding::arg);
}

}  // namespace kx
