// Components and their lifecycle. Hooks, in the order the engine calls them:
//   on_create      once, when its object is first active in the hierarchy
//   on_enable      each time it becomes enabled on an active object
//   on_start       once, before its first frame
//   on_update      every frame;  on_late_update  after all per-frame work
//   on_fixed_update  every physics step
//   on_disable     each time it stops being enabled and active
//   on_destroy     once, when it or its object is destroyed
// and the contact hooks, fed by the physics world.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"

namespace kx {

class Object;
class Transform;
class Collider;
struct Collision;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Transform& transform() const;
  const ComponentType* type() const { return type_; }
  const std::string& type_name() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool is_active_and_enabled() const;

  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_late_update() {}
  virtual void on_fixed_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_stay(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  // Whether this component's type overrides any of the six contact hooks above: contacts
  // are delivered only to objects where one does (the others' hooks do nothing).
  bool hears_contacts() const { return (hooks_ & kHookContacts) != 0; }

  // Delayed calls of this component's own operations by name, on game time. A call made from
  // inside a delayed call runs in the next frame at the soonest, so one that calls itself
  // again with no delay runs once per frame; so does a repeat with a rate of 0 or less.
  void invoke(std::string_view op, float delay);
  void invoke_repeating(std::string_view op, float delay, float rate);
  void cancel_invoke(std::string_view op);
  void cancel_invoke();
  bool is_invoking(std::string_view op) const;
  bool is_invoking() const;

  // Routines. They stop when the object is switched off or destroyed.
  RoutineHandle start_routine(Routine r, std::string name = {});
  // Starts the routine operation registered under `op` (see TypeBuilder::routine).
  RoutineHandle start_routine(std::string_view op);
  void stop_routine(RoutineHandle h);
  void stop_routine(std::string_view name);
  void stop_all_routines();

  // Destroys just this component at the end of the frame.
  void destroy(float delay = 0);

  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

 private:
  friend class Object;
  friend class Engine;
  friend class Scheduler;
  friend class SceneLoader;
  friend struct ComponentAccess;

  Object* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  std::shared_ptr<Anchor> anchor_;
  unsigned hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_enabled_ = false;  // on_enable has run without a matching on_disable
  bool destroyed_ = false;
  int update_slot_ = -1, late_slot_ = -1, fixed_slot_ = -1;
  int start_slot_ = -1;             // index in the engine's list of components to start
  std::vector<uint64_t> invokes_;   // ids of pending delayed calls
  std::vector<uint64_t> routines_;  // ids of running routines
};

namespace detail {
template <class T>
unsigned hook_flags() {
  // A type that overrides a hook names it as its own member; one that does not
  // inherits Component's.
  unsigned f = 0;
  if constexpr (!std::is_same_v<decltype(&T::on_update), void (Component::*)()>) f |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::on_late_update), void (Component::*)()>) f |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::on_fixed_update), void (Component::*)()>) f |= kHookFixedUpdate;
  using CollisionHook = void (Component::*)(const Collision&);
  using TriggerHook = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::on_collision_enter), CollisionHook> ||
                !std::is_same_v<decltype(&T::on_collision_stay), CollisionHook> ||
                !std::is_same_v<decltype(&T::on_collision_exit), CollisionHook> ||
                !std::is_same_v<decltype(&T::on_trigger_enter), TriggerHook> ||
                !std::is_same_v<decltype(&T::on_trigger_stay), TriggerHook> ||
                !std::is_same_v<decltype(&T::on_trigger_exit), TriggerHook>)
    f |= kHookContacts;
  return f;
}
}  // namespace detail

}  // namespace kx

#include "engine/core/object.h"
