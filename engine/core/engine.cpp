/*
 * Runs one game world: a clock, a tree of objects with components, the registered systems and the
 * active scene, advanced together once per frame. Enabled components sit in one list per hook and
 * remember their slot, so leaving a list means nulling an entry, and the holes are closed near the
 * frame's end. destroy and load_scene only queue their work, which is done after the late hooks,
 * when no hook list is being walked. Copies, templates and scenes are built first and then joined
 * to the world by make_live. A static pointer, set by the constructor, gives the free functions
 * their engine.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/object_members.h"
#include "engine/core/scene_loader.h"
#include "engine/core/scheduler.h"

namespace kx {

namespace {
// Set for the whole life of the engine, including the part of its destructor that runs destroy
// hooks, so those hooks can still call Engine::get.
Engine* current = nullptr;

struct SystemEntry {
  std::string name;
  std::function<std::unique_ptr<System>()> make;
};
// The list is a function-local static because registrars may run during static initialisation,
// before a global in this file would be constructed.
std::vector<SystemEntry>& system_entries() {
  static std::vector<SystemEntry> e;
  return e;
}

// At most this many physics steps per frame; beyond it the simulation falls behind
// rather than spiralling (a 1/3 s window frame needs 17 steps of 0.02 s).
constexpr int kMaxStepsPerFrame = 20;
}  // namespace

// The constructor of Engine reads the entries once, so a system registered later is first made by
// the next engine.
SystemRegistrar::SystemRegistrar(std::string name, std::function<std::unique_ptr<System>()> make) {
  system_entries().push_back({std::move(name), std::move(make)});
}

// Marks a whole subtree but calls no activation itself: make_live does that afterwards, once every
// tree is marked. A null scene is valid and is what kept objects get during a scene change.
void Engine::set_live(Object* o, Scene* scene) {
  Object::structure_changed();
  o->live_ = true;
  o->scene_ = scene;
  for (Transform* t : o->transform().children()) set_live(&t->object(), scene);
}

namespace detail {
// Gives 0 without an engine, where game_time would abort.
double game_time_now() {
  return current ? current->clock().time : 0;
}
uint64_t frame_now() {
  return current ? current->clock().frame : 0;
}
}  // namespace detail

double game_time() {
  return Engine::get().clock().time;
}
// Inside a physics step this is the fixed step, so the same movement code works from on_update and
// from on_fixed_update.
float delta_time() {
  auto& c = Engine::get().clock();
  return c.in_fixed_step ? c.fixed_delta : c.delta;
}
float unscaled_delta_time() {
  return Engine::get().clock().unscaled_delta;
}
double unscaled_time() {
  return Engine::get().clock().unscaled_time;
}
float time_scale() {
  return Engine::get().clock().time_scale;
}
// Negative values become 0, which stops scaled time while unscaled time runs on. The current
// frame's delta is already worked out, so a change shows from the next frame.
void set_time_scale(float s) {
  Engine::get().clock().time_scale = std::max(0.0f, s);
}
float fixed_delta_time() {
  return Engine::get().clock().fixed_delta;
}
uint64_t frame_count() {
  return Engine::get().clock().frame;
}
// The slack counts a time as reached when rounding in the summed clock leaves it a hair short.
bool time_reached(double at) {
  return Engine::get().clock().time + kTimeSlack >= at;
}

Engine::Engine() {
  if (current) {
    std::fprintf(stderr, "only one engine may exist at a time\n");
    std::abort();
  }
  // Set before the systems are made, so that their factories can already reach the engine.
  current = this;
  scheduler_ = std::make_unique<Scheduler>();
  for (auto& e : system_entries()) systems_.emplace_back(e.name, e.make());
  for (auto& [n, s] : systems_) systems_ordered_.push_back(s.get());
  // Stable, so systems of equal order keep their order of registration. That order is not fixed
  // between source files, so a system that must run before another needs a lower order().
  std::stable_sort(systems_ordered_.begin(), systems_ordered_.end(),
                   [](System* a, System* b) { return a->order() < b->order(); });
  systems_serial_ = ++last_systems_serial_;
}

Engine::~Engine() {
  // Templates' prototypes hold components that may know of systems.
  SceneLoader::clear_prototypes();
  // Scenes still loading in the background go first, while the systems are still here.
  async_states_.clear();
  // Everything goes, kept objects too, with their destroy hooks.
  auto roots = roots_;
  // destroy_now takes each root out of roots_, hence the walk over a copy. It also calls the
  // scheduler and runs hooks that may use systems, so both must outlive this loop.
  for (Object* r : roots) destroy_now(r);
  roots_.clear();
  Object::structure_changed();
  systems_serial_ = 0;
  systems_ordered_.clear();
  systems_.clear();
  scheduler_.reset();
  // Cleared last: until here, anything torn down above can still find the engine.
  current = nullptr;
}

// Aborts rather than returning null; code that may run without an engine asks exists() first.
Engine& Engine::get() {
  if (!current) {
    std::fprintf(stderr, "no engine is running\n");
    std::abort();
  }
  return *current;
}

bool Engine::exists() {
  return current != nullptr;
}

System* Engine::system_by_name(std::string_view name) const {
  for (auto& [n, s] : systems_)
    if (n == name) return s.get();
  return nullptr;
}

// A null component stands for a failure outside any component and is logged under "engine".
void Engine::report_failure(Component* c, std::string_view what, const char* why) {
  std::string where = c ? c->type_name() + " on " + c->object().path() : std::string("engine");
  log_error(std::string(what) + " failed in " + where + ": " + why);
}

// ---- the frame ---------------------------------------------------------------------------

void Engine::frame(float dt) {
  // dt is unscaled seconds. With dt 0.016 and time_scale 0.5, unscaled_time moves by 0.016 and
  // time by 0.008. At scale 0 the hooks below still run, with a delta of 0.
  Clock& c = clock_;
  ++c.frame;
  c.unscaled_delta = dt;
  c.unscaled_time += dt;
  c.delta = dt * c.time_scale;
  c.time += c.delta;

  // 1. physics steps
  c.fixed_accumulator += c.delta;
  int steps = 0;
  // With a fixed step of 0.02, a frame of 0.05 runs two steps and leaves 0.01; the next frame of
  // 0.05 then has 0.06 and runs three. The 1e-9 keeps a step from slipping to the next frame when
  // rounding leaves the sum just below it.
  while (c.fixed_accumulator + 1e-9 >= c.fixed_delta && steps < kMaxStepsPerFrame) {
    c.fixed_accumulator -= c.fixed_delta;
    ++steps;
    // Switches delta_time to the fixed step for the hooks, systems and waiters of this step, so it
    // must be reset before the per-frame work.
    c.in_fixed_step = true;
    run_list(fixed_list_, kHookFixedUpdate);
    for (System* s : systems_ordered_) s->physics_step(c.fixed_delta);
    scheduler_->run_physics_waiters(c.frame);
    c.in_fixed_step = false;
  }
  // Drops the backlog instead of carrying it over: with steps of 0.02, a frame of 1 s simulates
  // 0.4 s and the other 0.6 s is never made up.
  if (steps == kMaxStepsPerFrame) c.fixed_accumulator = 0;

  // 2. input
  for (System* s : systems_ordered_) s->input();

  // 3. starts, then per-frame hooks
  run_starts();
  // Starts come first, so a component enabled before this frame's starts gets on_start and then
  // on_update in the same frame. Physics steps ran earlier, so its first on_fixed_update waits for
  // a later frame.
  run_list(update_list_, kHookUpdate);

  // 4. delayed calls, routines, then tweens, animators and the like
  scheduler_->run_due(c.time, c.frame);
  for (System* s : systems_ordered_) s->advance(c.delta);

  // 5. after-all-work hooks
  run_list(late_list_, kHookLateUpdate);
  for (System* s : systems_ordered_) s->late(c.delta);

  // 6. destruction and scene changes
  flush_destruction();
  // Compaction moves entries and rewrites slots, so it belongs here, outside any pass and after
  // destruction has made its holes. Holes made by the scene change below stay until the next
  // frame, and run_list skips them.
  compact(update_list_, kHookUpdate);
  compact(late_list_, kHookLateUpdate);
  compact(fixed_list_, kHookFixedUpdate);
  apply_pending_scene();
  advance_async_loads();

  // 7. drawing and audio
  for (System* s : systems_ordered_) s->present();
}

// The size is read again on each turn because on_start may enable components, which appends to the
// list being walked.
void Engine::run_starts() {
  // Components enabled by a start hook start in this same pass.
  for (size_t i = 0; i < to_start_.size(); ++i) {
    Component* comp = to_start_[i];
    if (!comp) continue;
    // Forgotten before the hook runs, so that disabling the component from on_start does not touch
    // this list.
    comp->start_slot_ = -1;
    // A component skipped here keeps started_ false, so enabling it later queues it again.
    if (comp->started_ || comp->destroyed_ || !comp->live_enabled_) continue;
    // Set before the hook: if on_start disables and re-enables its own component,
    // component_enabled sees it as started and does not queue a second start.
    comp->started_ = true;
    guarded(comp, "on_start", [&] { comp->on_start(); });
  }
  // By now each entry is either null or has had its slot reset, so no component holds an index
  // into the emptied list.
  to_start_.clear();
}

// Walks by index because a hook may enable components, and the push may move the list's storage.
// Entries are not removed during a pass, so index n - 1 stays valid.
void Engine::run_list(std::vector<Component*>& list, int which) {
  size_t n = list.size();  // components enabled during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* comp = list[i];
    // Null means disabled since the last compaction, perhaps by an earlier hook of this pass. A
    // component enabled after this frame's starts is listed but not started, and waits.
    if (!comp || !comp->started_) continue;
    switch (which) {
      case kHookUpdate:
        guarded(comp, "on_update", [&] { comp->on_update(); });
        break;
      case kHookLateUpdate:
        guarded(comp, "on_late_update", [&] { comp->on_late_update(); });
        break;
      default:
        guarded(comp, "on_fixed_update", [&] { comp->on_fixed_update(); });
        break;
    }
  }
}

// Returns a reference so that callers can set the slot; -1 means not in the list. Any value other
// than the update and late hooks selects the fixed slot.
int& Engine::slot_of(Component* c, int which) {
  return which == kHookUpdate ? c->update_slot_ : which == kHookLateUpdate ? c->late_slot_ : c->fixed_slot_;
}

// Moves the remaining entries down without changing their order, which is the order hooks run in.
// [A, null, B] becomes [A, B] and B's slot goes from 2 to 1.
void Engine::compact(std::vector<Component*>& list, int which) {
  bool& dirty = which == kHookUpdate ? update_dirty_ : which == kHookLateUpdate ? late_dirty_ : fixed_dirty_;
  if (!dirty) return;
  dirty = false;
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    if (!list[r]) continue;
    slot_of(list[r], which) = static_cast<int>(w);
    list[w++] = list[r];
  }
  list.resize(w);
}

// Adds the component to the lists whose bits are set in hooks_. New entries go to the end, so
// disabling and enabling a component can move it behind others in hook order.
void Engine::component_enabled(Component* c) {
  auto add = [&](std::vector<Component*>& list, int which) {
    // A slot of 0 or more means it is already listed; a second entry would run the hook twice and
    // be missed by component_disabled.
    if (!(c->hooks_ & static_cast<unsigned>(which)) || slot_of(c, which) >= 0) return;
    slot_of(c, which) = static_cast<int>(list.size());
    list.push_back(c);
  };
  add(update_list_, kHookUpdate);
  add(late_list_, kHookLateUpdate);
  add(fixed_list_, kHookFixedUpdate);
  if (!c->started_ && c->start_slot_ < 0) {
    c->start_slot_ = static_cast<int>(to_start_.size());
    to_start_.push_back(c);
  }
}

// Nulls entries instead of erasing them: erasing would shift the others, making their slots wrong
// and upsetting a pass in progress.
void Engine::component_disabled(Component* c) {
  auto drop = [&](std::vector<Component*>& list, int which, bool& dirty) {
    int& s = slot_of(c, which);
    if (s < 0) return;
    list[static_cast<size_t>(s)] = nullptr;
    s = -1;
    dirty = true;
  };
  drop(update_list_, kHookUpdate, update_dirty_);
  drop(late_list_, kHookLateUpdate, late_dirty_);
  drop(fixed_list_, kHookFixedUpdate, fixed_dirty_);
  // The start list needs no dirty flag, since run_starts skips the hole and then empties the list.
  if (c->start_slot_ >= 0) {
    to_start_[static_cast<size_t>(c->start_slot_)] = nullptr;
    c->start_slot_ = -1;
  }
}

void Engine::component_added_live(Component* c) {
  activate_component(c);
}

// Runs on_create once in a component's life, even for a disabled one, and on_enable each time it
// becomes both enabled and active in the hierarchy.
void Engine::activate_component(Component* c) {
  if (c->destroyed_) return;
  // on_create may bring about the component's own destruction; the handle tells whether c can
  // still be touched.
  Handle<Component> h(c);
  if (!c->created_) {
    c->created_ = true;
    guarded(c, "on_create", [&] { c->on_create(); });
    if (!h || c->destroyed_) return;
  }
  // Tested after on_create, since that hook may have disabled the component or switched its object
  // off.
  if (c->enabled_ && !c->live_enabled_ && c->object_->active_in_hierarchy()) {
    // Set, and the lists joined, before on_enable: a nested activation then does nothing, and a
    // hook that disables the component again undoes a complete state.
    c->live_enabled_ = true;
    component_enabled(c);
    guarded(c, "on_enable", [&] { c->on_enable(); });
  }
}

void Engine::deactivate_component(Component* c, bool object_off) {
  // Comes before the early return, so that scheduled work of an already disabled component stops
  // too when its object goes off. Disabling the component alone leaves that work running.
  if (object_off) scheduler_->stop_all(*c);
  if (!c->live_enabled_) return;
  c->live_enabled_ = false;
  component_disabled(c);
  guarded(c, "on_disable", [&] { c->on_disable(); });
}

// ---- objects -----------------------------------------------------------------------------

Object* Engine::create_object(std::string name, Transform* parent) {
  // The caller gets a plain pointer that it must not delete; the object ends through destroy and
  // destroy_now.
  auto* o = new Object(std::move(name));
  o->live_ = true;
  Object::structure_changed();
  if (parent) {
    o->transform_.set_parent(parent, false);
  } else {
    o->scene_ = active_scene_.get();
    add_root(o);
    o->refresh_active(true);
  }
  return o;
}

void Engine::add_root(Object* o) {
  Object::structure_changed();
  // The flag rules out a second entry without searching the list.
  if (o->in_roots_) return;
  o->in_roots_ = true;
  roots_.push_back(o);
}

void Engine::remove_root(Object* o) {
  Object::structure_changed();
  if (!o->in_roots_) return;
  o->in_roots_ = false;
  // Erasing keeps the other roots in order, which find and before_in_scene depend on.
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

// Works in two passes so that activating the first tree already finds the later ones live and
// listed. The tops of the given trees may have a parent; those stay out of roots_ and follow their
// parent's active state.
void Engine::make_live(const std::vector<Object*>& roots, Scene* scene) {
  for (Object* r : roots) {
    set_live(r, scene);
    if (!r->transform().parent()) add_root(r);
  }
  for (Object* r : roots) {
    Object* p = r->parent_object();
    r->refresh_active(p ? p->active_in_hierarchy() : true);
  }
}

// Searches depth first in scene order: children are pushed in reverse so that the first is popped
// first. For roots A (with children B and C) and D, the order is A, B, C, D. An inactive object
// hides its whole subtree.
Object* Engine::find(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) return find_path(name);
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!o->active_in_hierarchy()) continue;
    if (o->name() == name && !o->destroying()) return o;
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->object());
  }
  return nullptr;
}

// "/Level/Door/Knob" splits into head "Level" and rest "Door/Knob". Roots may share a name, so
// each match is tried until one holds the rest. Unlike the search by plain name, this does not
// test whether the object is active.
Object* Engine::find_path(std::string_view path) const {
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Object* r : roots_) {
    if (r->name() != head) continue;
    if (Transform* t = r->transform().find(rest)) return &t->object();
  }
  return nullptr;
}

// Collects all matches to return the first, so it costs a walk over the whole active tree.
Object* Engine::find_with_tag(std::string_view tag) const {
  auto all = find_all_with_tag(tag);
  return all.empty() ? nullptr : all.front();
}

namespace {

// An object's place in scene order: its root's index among the roots, then its index
// among its siblings at each level down.
std::vector<int> scene_place(const Object& o) {
  // Collected from the object upwards, then reversed. The second child of the third root gives [2,
  // 1].
  std::vector<int> place;
  const Transform* t = &o.transform();
  for (; t->parent(); t = t->parent()) place.push_back(t->sibling_index());
  const auto& roots = Engine::get().roots();
  place.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), &t->object()) - roots.begin()));
  std::reverse(place.begin(), place.end());
  return place;
}

}  // namespace

// Compares places number by number, and a shorter place that begins a longer one is less, so a
// parent [2] comes before its child [2, 1].
bool before_in_scene(const Object& a, const Object& b) {
  return &a != &b && scene_place(a) < scene_place(b);
}

std::vector<Object*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!o->active_in_hierarchy()) continue;
    if (o->tag() == tag && !o->destroying()) out.push_back(o);
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->object());
  }
  return out;
}

// include_inactive concerns objects only: a disabled component on an active object is returned
// either way. Results come in the same scene order as in find.
std::vector<Component*> Engine::find_components(const ComponentType& t, bool include_inactive) const {
  std::vector<Component*> out;
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!include_inactive && !o->active_in_hierarchy()) continue;
    for (auto& c : o->components())
      if (!c->destroyed_ && c->type() && c->type()->is_a(t)) out.push_back(c.get());
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->object());
  }
  return out;
}

// ---- copies ------------------------------------------------------------------------------

namespace {

// Creates objects and components only and notes each source with its copy. Fields must wait until
// the map is complete, since a component may refer to an object further down the tree that has no
// copy yet.
Object* clone_tree(const Object& src, Object* parent, RefMap& map,
                   std::vector<std::pair<Component*, const Component*>>& pairs) {
  auto* o = new Object(src.name());
  copy_object_members(*o, src);
  if (parent) o->transform().set_parent(&parent->transform(), false);
  map.objects[&src] = o;
  for (auto& c : src.components()) {
    // Without a type there is nothing to create the copy from; it is logged and the rest of the
    // object is still copied.
    if (c->type() == nullptr) {
      log_error("cannot copy unregistered component on " + src.path());
      continue;
    }
    Component* copy = o->add_component(*c->type());
    copy->set_enabled(c->enabled());
    map.components[c.get()] = copy;
    pairs.emplace_back(copy, c.get());
  }
  for (Transform* t : src.transform().children()) clone_tree(t->object(), o, map, pairs);
  return o;
}

// A copy of `original` that is not live yet: its hierarchy, its components' fields, and
// references inside it pointing at the copies.
Object* build_copy(const Object& original) {
  RefMap map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  Object* root = clone_tree(original, nullptr, map, pairs);
  for (auto& pair : pairs) {
    Component* copy = pair.first;
    const Component* src = pair.second;
    for_each_field(*src->type(), [&](const FieldInfo& f) {
      // A property is copied through its getter and setter, and left out if it has no setter. A
      // plain field is copied in place, then its references are switched by way of the map.
      if (f.is_property()) {
        if (f.set) f.set(copy, f.get(const_cast<Component*>(src)));
      } else {
        f.type->copy(f.address(copy), f.address(const_cast<Component*>(src)));
        f.type->remap(f.address(copy), map);
      }
    });
  }
  return root;
}

}  // namespace

// Parent, position and rotation are set before make_live, so that activation finds the object
// where it belongs. A null position or rotation leaves the one the tree was built with.
Object* Engine::place_and_make_live(Object* root, Transform* parent, const Vec3* position,
                                    const Quat* rotation) {
  if (parent) root->transform().set_parent(parent, false);
  if (position) root->transform().set_position(*position);
  if (rotation) root->transform().set_rotation(*rotation);
  // The parent's scene need not be the active one: under a kept object it can be null.
  root->scene_ = parent ? parent->object().scene() : active_scene_.get();
  make_live({root}, root->scene_);
  return root;
}

Object* Engine::instantiate(const Object& original, Transform* parent) {
  return place_and_make_live(build_copy(original), parent, nullptr, nullptr);
}

Object* Engine::instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent) {
  return place_and_make_live(build_copy(original), parent, &position, &rotation);
}

Object* Engine::instantiate_template(std::string_view name, Transform* parent) {
  return place_and_make_live(SceneLoader::build_template(std::string(name)), parent, nullptr, nullptr);
}

Object* Engine::instantiate_template(std::string_view name, Vec3 position, Quat rotation, Transform* parent) {
  return place_and_make_live(SceneLoader::build_template(std::string(name)), parent, &position, &rotation);
}

// ---- destruction -------------------------------------------------------------------------

void Engine::destroy(Object* o, float delay) {
  if (!o) return;
  // An immediate request marks the object now although it exists until flush_destruction; a
  // delayed one is marked when its time comes.
  if (delay <= 0) o->destroy_pending_ = true;
  // The due time is in scaled time: a delay of 2 asked for at time 10 falls due at 12, and does
  // not come nearer while time_scale is 0. The handle lets a repeated request, or one for an
  // object already gone, pass without effect.
  pending_destroy_.push_back({clock_.time + std::max(0.0f, delay), Handle<Object>(o), {}});
}

void Engine::destroy(Component* c, float delay) {
  if (!c) return;
  pending_destroy_.push_back({clock_.time + std::max(0.0f, delay), {}, Handle<Component>(c)});
}

void Engine::flush_destruction() {
  // Hooks run by destruction may ask for more; those go in the same pass.
  for (size_t i = 0; i < pending_destroy_.size();) {
    // Entries are not sorted by time, so one not yet due is stepped over rather than ending the
    // loop.
    if (pending_destroy_[i].at > clock_.time + 1e-9) {
      ++i;
      continue;
    }
    // Taken out by value before anything is destroyed, because hooks may push new requests and
    // move the vector's storage. After the erase, i already points at the next entry.
    PendingDestroy p = pending_destroy_[i];
    pending_destroy_.erase(pending_destroy_.begin() + static_cast<long>(i));
    if (Object* o = p.object.get())
      destroy_now(o);
    else if (Component* c = p.component.get())
      destroy_component_now(c);
  }
}

// Runs on_disable, then on_destroy, and on_destroy only if on_create has run. Erasing the entry
// comes last, and c must not be used after it.
void Engine::destroy_component_now(Component* c) {
  if (c->destroyed_) return;
  deactivate_component(c, false);
  // Set before on_destroy, so that a nested call for the same component returns at the top.
  c->destroyed_ = true;
  Object::structure_changed();
  c->object().hierarchy_changed();
  scheduler_->forget(*c);
  if (c->created_) guarded(c, "on_destroy", [&] { c->on_destroy(); });
  Object& o = c->object();
  auto& list = o.components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      list.erase(it);
      break;
    }
}

// Lists parents before their children; destroy_now runs its hooks in this order.
static void collect_tree(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (Transform* t : o->transform().children()) collect_tree(&t->object(), out);
}

// Disables the whole tree before the first on_destroy, so each destroy hook finds the tree's other
// components switched off but still allocated. The component loops use indices and read the size
// again because hooks may change the list.
void Engine::destroy_now(Object* o) {
  std::vector<Object*> tree;
  collect_tree(o, tree);
  for (Object* x : tree) {
    x->destroy_pending_ = true;
    for (size_t i = 0; i < x->components_.size(); ++i) deactivate_component(x->components_[i].get(), true);
  }
  for (Object* x : tree) {
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      Object::structure_changed();
      x->hierarchy_changed();
      scheduler_->forget(*c);
      if (c->created_) guarded(c, "on_destroy", [&] { c->on_destroy(); });
    }
  }
  // Must come before the delete, or roots_ would keep a dangling pointer.
  if (!o->transform().parent()) remove_root(o);
  delete o;
}

// ---- scenes ------------------------------------------------------------------------------

const std::vector<std::string>& Engine::build_list() {
  if (build_list_loaded_) return build_list_;
  // Set before reading, so a faulty file throws LoadError on the first call only; later calls
  // return the list unfilled.
  build_list_loaded_ = true;
  std::string path = content_dir() + "/build.json";
  nlohmann::json doc = read_json_file(path);
  LoadContext ctx(path);
  ContentReader r(ctx);
  r.object(doc, "a build list {\"scenes\": [...]}");
  r.only_keys(doc, {"scenes"});
  const nlohmann::json& scenes = r.need(doc, "scenes", "the scene names in build-index order");
  // Filled apart and moved over once every name has passed, so a fault halfway leaves no partial
  // list.
  std::vector<std::string> list;
  r.at("scenes", [&] {
    r.each(scenes, "a list of scene names", [&](const nlohmann::json& s) {
      std::string name = r.name(s, "a scene name");
      // Names must be unique because build_index_of returns the first match. A repeat in third
      // place is reported at /scenes/2.
      if (std::find(list.begin(), list.end(), name) != list.end())
        r.fail("a scene name not listed before, found a second \"" + name + "\"");
      list.push_back(std::move(name));
    });
  });
  build_list_ = std::move(list);
  return build_list_;
}

// Looks up the part before the slash, so "level/night" has the index of "level". Returns -1 for an
// unknown name, and passes on the LoadError of a faulty build list.
int Engine::build_index_of(std::string_view name) {
  auto& l = build_list();
  const std::string scene = Scene::split_name(name).first;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == scene) return static_cast<int>(i);
  return -1;
}

static bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

void Engine::load_scene(std::string_view name_or_index) {
  // A text of digits alone is taken as a build index, so a scene named "3" cannot be asked for by
  // name here.
  if (all_digits(name_or_index)) {
    load_scene(std::atoi(std::string(name_or_index).c_str()));
    return;
  }
  if (build_index_of(name_or_index) < 0) {
    log_error("load_scene: no scene named \"" + std::string(name_or_index) + "\" in the build list");
    return;
  }
  // Only remembered until the end of the frame; of several requests in one frame the last wins.
  pending_scene_ = std::string(name_or_index);
}

void Engine::load_scene(int build_index) {
  auto& l = build_list();
  if (build_index < 0 || build_index >= static_cast<int>(l.size())) {
    log_error("load_scene: no scene at build index " + std::to_string(build_index));
    return;
  }
  pending_scene_ = l[static_cast<size_t>(build_index)];
}

// Walks a copy because destroy_now changes roots_. The persistent flag is read on roots alone: a
// child goes or stays with its root.
void Engine::unload_current_scene() {
  auto roots = roots_;
  for (Object* r : roots) {
    if (!r->persistent_)
      destroy_now(r);
    else
      set_live(r, nullptr);  // kept objects belong to no scene
  }
}

// Unloading must precede make_live, since it destroys every root that is not kept. The old Scene
// object lasts until those destroy hooks have run. Systems hear of the new scene before the
// callbacks do.
void Engine::finish_scene_load(std::vector<Object*> roots, std::string name, int index) {
  unload_current_scene();
  active_scene_ = std::make_unique<Scene>();
  std::tie(active_scene_->name, active_scene_->variant) = Scene::split_name(name);
  active_scene_->build_index = index;
  make_live(roots, active_scene_.get());
  log_info("scene loaded: " + active_scene_->load_name());
  for (System* s : systems_ordered_) s->scene_loaded(*active_scene_);
  // Copied so that a callback may add or remove callbacks while the loop runs.
  auto callbacks = scene_loaded_;
  for (auto& f : callbacks) f(*active_scene_);
}

// The variant is not part of the path: "level/night" reads scenes/level.json, and "night" is
// handed to SceneBuild instead.
static std::string scene_path(const std::string& name) {
  return content_dir() + "/scenes/" + Scene::split_name(name).first + ".json";
}

void Engine::load_scene_file(const std::string& path, std::string name) {
  auto doc = std::make_shared<nlohmann::json>(read_json_file(path));
  LoadContext ctx(path);
  SceneBuild build(*doc, ctx, Scene::split_name(name).second);
  // The largest limit builds everything in one call. A fault here throws before finish_scene_load,
  // so the current scene stays as it was.
  build.step(std::numeric_limits<size_t>::max());
  // Worked out beforehand because the call below moves name away.
  int index = build_index_of_nothrow(name);
  // The previous scene's description goes now, this one's with the next load.
  last_scene_document_.reset();
  finish_scene_load(build.take(), std::move(name), index);
  last_scene_document_ = std::move(doc);
}

// A scene loaded by its path may be missing from the build list, or the list may be unreadable;
// neither stops the load, and the index is then -1.
int Engine::build_index_of_nothrow(const std::string& name) {
  try {
    return build_index_of(name);
  } catch (const LoadError&) {
    return -1;
  }
}

void Engine::load_scene_now(std::string_view name) {
  std::string n(name);
  load_scene_file(scene_path(n), n);
}

void Engine::apply_pending_scene() {
  if (pending_scene_.empty()) return;
  std::string name = std::move(pending_scene_);
  // Emptied before loading, so that a load_scene from the new scene's hooks is kept for the next
  // frame and a failed load is not tried again. The move alone does not promise an empty string.
  pending_scene_.clear();
  try {
    load_scene_now(name);
  } catch (const LoadError& e) {
    log_error(std::string("scene \"") + name + "\" failed to load: " + e.what());
  }
}

// A background load runs the same stages as load_scene_file, spread over frames: the
// file is read in one frame, then a few objects are built per frame.
struct Engine::AsyncLoad {
  std::shared_ptr<SceneLoadOperation> op;
  std::string path;
  std::shared_ptr<nlohmann::json> doc;
  std::unique_ptr<LoadContext> ctx;
  // Declared after doc and ctx, which it is constructed from; members are destroyed in reverse
  // order, so the build goes first.
  std::unique_ptr<SceneBuild> build;
  bool built = false;
};

std::shared_ptr<SceneLoadOperation> Engine::load_scene_async(std::string_view name) {
  std::string n(name);
  if (build_index_of(name) < 0) {
    log_error("load_scene_async: no scene named \"" + n + "\" in the build list");
    // An unknown name still gives an operation, already done and failed, so callers can poll the
    // result without testing for null.
    auto op = std::make_shared<SceneLoadOperation>();
    op->scene = n;
    op->failed = op->done = true;
    return op;
  }
  return load_scene_file_async(scene_path(n), n);
}

// Only queues the load, without consulting the build list; the file is read at the end of a frame,
// when its turn comes.
std::shared_ptr<SceneLoadOperation> Engine::load_scene_file_async(const std::string& path, std::string name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene = std::move(name);
  auto st = std::make_unique<AsyncLoad>();
  st->op = op;
  st->path = path;
  async_states_.push_back(std::move(st));
  return op;
}

// Advances only the oldest load, by one stage per frame, so several loads finish in the order they
// were asked for. Progress is 0.1 once the file is read, 0.5 with the build half done, and 1 after
// the switch.
void Engine::advance_async_loads() {
  if (async_states_.empty()) return;
  AsyncLoad& st = *async_states_.front();
  // Objects built per frame: a large scene spreads its progress over several frames.
  constexpr size_t kObjectsPerFrame = 8;
  try {
    if (!st.build) {
      st.doc = std::make_shared<nlohmann::json>(read_json_file(st.path));
      st.ctx = std::make_unique<LoadContext>(st.path);
      st.build = std::make_unique<SceneBuild>(*st.doc, *st.ctx, Scene::split_name(st.op->scene).second);
      st.op->progress = 0.1f;
      return;
    }
    if (!st.built) {
      // The frame that builds the last objects shows their progress; the switch is next.
      st.built = st.build->step(kObjectsPerFrame);
      st.op->progress = 0.1f + 0.8f * st.build->progress();
      return;
    }
    // What the switch needs is taken out of st first, because the erase destroys it.
    std::string name = st.op->scene;
    auto op = st.op;
    std::vector<Object*> roots = st.build->take();
    std::shared_ptr<nlohmann::json> doc = std::move(st.doc);
    async_states_.erase(async_states_.begin());
    last_scene_document_.reset();
    finish_scene_load(std::move(roots), name, build_index_of_nothrow(name));
    last_scene_document_ = std::move(doc);
    op->progress = 1;
    // Set after the scene is live and its callbacks have run, so during those the operation still
    // reads as not done.
    op->done = true;
  } catch (const LoadError& e) {
    log_error(std::string("scene \"") + st.op->scene + "\" failed to load: " + e.what());
    st.op->error = e;
    st.op->failed = st.op->done = true;
    // Dropping the failed load lets the next in the queue go ahead; the caller keeps the operation
    // with its error.
    async_states_.erase(async_states_.begin());
  }
}

// Splits at the first slash only: "level/night" gives "level" and "night", "a/b/c" gives "a" and
// "b/c", and "level" gives an empty variant.
std::pair<std::string, std::string> Scene::split_name(std::string_view load_name) {
  size_t slash = load_name.find('/');
  if (slash == std::string_view::npos) return {std::string(load_name), ""};
  return {std::string(load_name.substr(0, slash)), std::string(load_name.substr(slash + 1))};
}

// Kept objects are not listed after a scene change, since unloading sets their scene to null.
std::vector<Object*> Scene::roots() const {
  std::vector<Object*> out;
  for (Object* r : Engine::get().roots())
    if (r->scene() == this) out.push_back(r);
  return out;
}

}  // namespace kx
