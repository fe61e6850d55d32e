/*
 * Keeps the state of an object tree: who is active, which components exist, who gets a message,
 * and the stamps by which caches notice a change. A changed tag, an added component or a destroyed
 * child goes up the parent links and renews the stamp on the root. Switching runs the other way,
 * from an object through its components to its children, once the object is live. Hooks and
 * message handlers can call back into the object, so the walks test its state again after such
 * calls.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scheduler.h"

namespace kx {

void Object::set_tag(std::string t) {
  if (t == tag_) return;
  tag_ = std::move(t);
  hierarchy_changed();
}

uint64_t Object::hierarchy_epoch() const {
  const Transform* t = &transform_;
  while (t->parent_) t = t->parent_;
  return t->owner_.hierarchy_stamp_;
}

void Object::hierarchy_changed() {
  Transform* t = &transform_;
  while (t->parent_) t = t->parent_;
  // One counter serves every tree: with the last stamp at 7, a change deep in one tree gives its
  // root 8, and a later change in another tree gives that root 9.
  t->owner_.hierarchy_stamp_ = ++last_hierarchy_stamp_;
}

Object::Object(std::string name) : name_(std::move(name)), transform_(*this) {
  structure_changed();
  anchor_ = std::make_shared<Anchor>();
  anchor_->object = this;
}

Object::~Object() {
  structure_changed();
  // Done while the parent link still stands, since the walk to the root starts at the parent.
  if (transform_.parent_) transform_.parent_->owner_.hierarchy_changed();
  anchor_->object = nullptr;
  for (auto& c : components_) c->anchor_->component = nullptr;
  // Children go first; each is detached so it does not reach back into this one.
  auto kids = transform_.children_;
  transform_.children_.clear();
  for (Transform* t : kids) {
    // Without a parent, the child's destructor skips the stamp and the sibling removal, both of
    // which would reach into this object.
    t->parent_ = nullptr;
    if (t->known_) t->forget_pose();
    delete &t->object();
  }
  if (transform_.parent_) {
    transform_.parent_->add_watches(-transform_.watched_below_);
    auto& sib = transform_.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &transform_), sib.end());
    transform_.parent_ = nullptr;
    if (transform_.known_) transform_.forget_pose();
  }
  // Cleared here while anchor_ still exists; implicit destruction would take anchor_ first, as it
  // is declared after components_.
  components_.clear();
}

Object* Object::create(std::string name, Transform* parent) {
  return Engine::get().create_object(std::move(name), parent);
}

void Object::set_layer(int l) {
  // Clamped without a message: 40 becomes 31 and -1 becomes 0.
  layer_ = std::clamp(l, 0, 31);
}

std::string Object::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->object().name_ + "/" + p;
  return p;
}

Object* Object::parent_object() const {
  return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

void Object::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  if (!live_) return;
  Object* p = parent_object();
  refresh_active(p ? p->active_in_hierarchy_ : true);
}

void Object::refresh_active(bool parent_active) {
  bool now = parent_active && active_self_;
  // An unchanged result ends the walk for the whole subtree: switching on a child of an inactive
  // parent gives false again and runs no hook.
  if (now == active_in_hierarchy_) {
    return;
  }
  // Stored before the hooks run, so a hook that calls set_active compares with the new state and
  // its nested refresh does the work.
  active_in_hierarchy_ = now;
  Engine& eng = Engine::get();
  // Index loops: hooks may add components or children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (now)
      eng.activate_component(c);
    else
      eng.deactivate_component(c, true);
    if (active_in_hierarchy_ != now) return;  // a hook switched us back
  }
  for (size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->object().refresh_active(active_in_hierarchy_);
}

Component* Object::add_component(const ComponentType& type) {
  auto c = type.create();
  // Type and hooks must be in place before attach_component, which may activate the component at
  // once.
  c->type_ = &type;
  c->hooks_ = type.hooks;
  Component* raw = c.get();
  attach_component(std::move(c));
  return raw;
}

void Object::attach_component(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  structure_changed();
  hierarchy_changed();
  if (live_ && active_in_hierarchy_) Engine::get().activate_component(raw);
}

Component* Object::get_component(const ComponentType& type) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->type_ && c->type_->is_a(type)) return c.get();
  return nullptr;
}

Component* Object::get_component(std::string_view type_name) const {
  const ComponentType* t = Registry::get().component(type_name);
  return t ? get_component(*t) : nullptr;
}

void Object::send(std::string_view op, const Value* arg, bool require, bool upwards) {
  bool received = false;
  Handle<Object> self(this);
  for (Object* o = this; o; o = upwards ? o->parent_object() : nullptr) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_ || !c->type_) continue;
      const OpInfo* info = c->type_->find_op(op);
      if (!info) continue;
      // Set before the call, so a handler that fails still counts as a receiver.
      received = true;
      std::span<const Value> args;
      // An operation with max_args 0 is still called, just without the argument.
      if (arg && info->max_args >= 1) args = std::span<const Value>(arg, 1);
      Engine::get().guarded(c, op, [&] { call_op(*c, *info, args); });
      // The handler may have deleted this object, and then its members, path() included, can no
      // longer be used.
      if (!self) return;
    }
  }
  if (require && !received) log_error("message " + std::string(op) + " has no receiver on " + path());
}

void Object::send_message(std::string_view op, bool require) {
  send(op, nullptr, require, false);
}
void Object::send_message(std::string_view op, const Value& arg, bool require) {
  send(op, &arg, require, false);
}
void Object::send_message_upwards(std::string_view op, bool require) {
  send(op, nullptr, require, true);
}
void Object::send_message_upwards(std::string_view op, const Value& arg, bool require) {
  send(op, &arg, require, true);
}

void Object::broadcast_message(std::string_view op) {
  Handle<Object> self(this);
  send(op, nullptr, false, false);
  if (!self) return;
  auto kids = transform_.children_;
  for (Transform* t : kids) t->object().broadcast_message(op);
}

void Object::destroy(float delay) {
  Engine::get().destroy(this, delay);
}

void Object::keep_across_loads() {
  if (transform_.parent()) {
    log_warning("keep_across_loads works on root objects only: " + path());
    return;
  }
  persistent_ = true;
}

}  // namespace kx
