/*
 * Resolves component types, operations and fields by name at each use and keeps nothing between
 * calls but the installed video function. The usual path is instance() to obtain a component, then
 * call, get or set on it. A null component makes those three return quietly, while a name its type
 * lacks is logged as an error. call and set also turn a thrown std::exception into a log line; get
 * lets one through to its caller.
 */
#include "game/shared/Peers.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace Peers {

namespace {
// Built on first use, so an installer that runs during static initialisation still finds it ready.
RewardVideo& reward_video() {
  static RewardVideo f;
  return f;
}
}  // namespace

kx::Component* instance(std::string_view type, std::string_view field) {
  const kx::ComponentType* t = kx::Registry::get().component(type);
  if (!t) return nullptr;
  const kx::StaticFieldInfo* f = t->find_static_field(field);
  if (!f) return nullptr;
  // A static field of another kind, such as a number, gives null here.
  kx::Value v = f->type->read(f->address);
  return v.kind == kx::Value::Kind::Component ? v.component : nullptr;
}

kx::Value call(kx::Component* c, std::string_view op, std::vector<kx::Value> args) {
  if (!c) return {};
  const kx::OpInfo* info = c->type() ? c->type()->find_op(op) : nullptr;
  // Built before the call, so the handler below needs nothing from c once the operation has run.
  std::string who = c->object().path() + ":" + c->type_name() + "." + std::string(op);
  if (!info) {
    kx::log_error(who + " does not exist");
    return {};
  }
  try {
    return kx::call_op(*c, *info, args);
  } catch (const std::exception& e) {
    kx::log_error(who + " failed: " + e.what());
    return {};
  }
}

kx::Component* find_upwards(kx::Object* o, std::string_view op, int args) {
  // The argument count is part of the match: an operation taking 1 to 2 arguments is passed over
  // for args = 3, and the climb goes on.
  for (; o; o = o->parent_object())
    for (const auto& c : o->components())
      if (const kx::OpInfo* info = c->type() ? c->type()->find_op(op) : nullptr)
        if (info->min_args <= args && args <= info->max_args) return c.get();
  return nullptr;
}

kx::Value get(kx::Component* c, std::string_view field) {
  if (!c || !c->type()) return {};
  const kx::FieldInfo* f = c->type()->find_any_field(field);
  if (!f) {
    kx::log_error(c->object().path() + ":" + c->type_name() + " has no field " + std::string(field));
    return {};
  }
  return f->read(c);
}

void set(kx::Component* c, std::string_view field, const kx::Value& v) {
  if (!c || !c->type()) return;
  const kx::FieldInfo* f = c->type()->find_any_field(field);
  std::string who = c->object().path() + ":" + c->type_name() + "." + std::string(field);
  if (!f) {
    kx::log_error(who + " does not exist");
    return;
  }
  try {
    f->write(c, v);
  } catch (const std::exception& e) {
    kx::log_error(who + " cannot take " + v.to_string() + ": " + e.what());
  }
}

void set_reward_video(RewardVideo show) {
  // Replaces the earlier function; installing an empty one switches videos off again.
  reward_video() = std::move(show);
}

void show_reward_video(std::function<void(bool)> done) {
  kx::Component* ad = instance("AdManager", "instance");
  if (!ad || !reward_video()) return;
  reward_video()(ad, std::move(done));
}

}  // namespace Peers
