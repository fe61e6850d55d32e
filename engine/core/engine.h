// The engine: the frame loop, the clock, delayed calls and routines, scenes, finding and
// copying objects, and the systems of the other modules.
//
// Frame order:
//   1. physics steps: physics-step hooks, the step, contacts, routines waiting a step
//   2. input
//   3. before-first-frame hooks of components not yet started, then per-frame hooks
//   4. due delayed calls and routines, then System::advance (tweens, animators, ...)
//   5. after-all-work hooks, System::late
//   6. destruction and scene changes asked for during the frame
//   7. System::present (window only)
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"

namespace kx {

class Scheduler;

// A scene being loaded in the background.
struct SceneLoadOperation {
  std::string scene;
  float progress = 0;  // 0 to 1, spread over frames
  bool done = false;
  bool failed = false;
  std::optional<LoadError> error;  // why it failed, when the file was at fault
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine. Exactly one exists at a time; tests make their own.
  static Engine& get();
  static bool exists();

  Clock& clock() { return clock_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Scheduler& scheduler() { return *scheduler_; }

  // Advances one frame of `dt` unscaled seconds.
  void frame(float dt);
  // Frames run so far would have this as their fixed frame time headless.
  float headless_frame_time = 1.0f / 60.0f;
  void step() { frame(headless_frame_time); }

  // ---- scenes ----
  const std::vector<std::string>& build_list();
  int build_index_of(std::string_view name);
  // Replaces the current scene at the end of this frame. Unknown names are logged errors.
  void load_scene(std::string_view name_or_index);
  void load_scene(int build_index);
  // Loads over the coming frames, with progress; the switch happens when progress is 1.
  // It accepts and refuses the same files as load_scene_now, with the same LoadError.
  std::shared_ptr<SceneLoadOperation> load_scene_async(std::string_view name);
  // Loads a scene file now, replacing the current scene (used by tools and tests).
  // Throws LoadError; on failure the current scene is untouched.
  void load_scene_now(std::string_view name);
  // Loads a scene from a file path instead of the build list.
  // The parsed description of the last scene loaded (now or in the background) is kept
  // until the next scene is loaded or the engine ends, instead of being taken apart as soon
  // as the scene is built: a process that ends without taking its engine apart (a headless
  // play) never spends its time freeing the thousands of values of a large scene file.
  void load_scene_file(const std::string& path, std::string name);
  std::shared_ptr<SceneLoadOperation> load_scene_file_async(const std::string& path, std::string name);
  Scene* active_scene() { return active_scene_.get(); }
  std::string active_scene_name() const { return active_scene_ ? active_scene_->name : ""; }
  bool scene_change_pending() const { return !pending_scene_.empty() || !async_states_.empty(); }
  // Called after each scene becomes live.
  void on_scene_loaded(std::function<void(Scene&)> f) { scene_loaded_.push_back(std::move(f)); }

  // ---- objects ----
  // Every root object of every loaded scene, kept-across-loads ones included, in order.
  const std::vector<Object*>& roots() const { return roots_; }
  Object* create_object(std::string name, Transform* parent = nullptr);
  // Finds an active object by name, or by path "A/B/C" from a root (inactive ones too).
  Object* find(std::string_view name_or_path) const;
  Object* find_path(std::string_view path) const;
  Object* find_with_tag(std::string_view tag) const;
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_component(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> find_components(bool include_inactive = false) const;
  std::vector<Component*> find_components(const ComponentType& t, bool include_inactive) const;

  // Copies an object and its hierarchy; references inside it point at the copies. The copy
  // is built, placed under `parent` (keeping the original's local pose, or at the world
  // `position` and `rotation` given) and only then made live, so its creation hooks see
  // where it stands.
  Object* instantiate(const Object& original, Transform* parent = nullptr);
  Object* instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Makes a copy of a template from content/templates, placed the same way (its root's
  // own pose from the template file, or the one given). Throws LoadError.
  Object* instantiate_template(std::string_view name, Transform* parent = nullptr);
  Object* instantiate_template(std::string_view name, Vec3 position, Quat rotation,
                               Transform* parent = nullptr);

  void destroy(Object* o, float delay = 0);
  void destroy(Component* c, float delay = 0);
  // Runs pending destruction now (end of frame does this).
  void flush_destruction();

  // ---- systems ----
  // The engine's system of type T, or null. The answer is remembered per type (and per
  // thread) for as long as this engine's set of systems stands, which is from the end of
  // its construction to the start of its destruction; a later engine asks again.
  template <class T>
  T* system_of() const;
  System* system_by_name(std::string_view name) const;

  // Every component hook runs inside a guard: a failed one is logged, the frame goes on.
  bool quit_requested = false;

  // Runs a component hook; a hook that throws is logged with its component and the
  // frame goes on.
  template <class F>
  void guarded(Component* c, std::string_view what, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      report_failure(c, what, e.what());
    }
  }
  void report_failure(Component* c, std::string_view what, const char* why);

  // ---- internal, for Object, Component and the loader ----
  void activate_component(Component* c);
  // `object_off`: the object left the hierarchy (its routines stop too).
  void deactivate_component(Component* c, bool object_off);
  void make_live(const std::vector<Object*>& roots, Scene* scene);
  void add_root(Object* o);
  void remove_root(Object* o);
  void component_enabled(Component* c);
  void component_disabled(Component* c);
  void component_added_live(Component* c);

 private:
  void run_starts();
  void run_list(std::vector<Component*>& list, int which);
  void compact(std::vector<Component*>& list, int which);
  void apply_pending_scene();
  void advance_async_loads();
  void finish_scene_load(std::vector<Object*> roots, std::string name, int index);
  Object* place_and_make_live(Object* root, Transform* parent, const Vec3* position, const Quat* rotation);
  void unload_current_scene();
  void destroy_now(Object* o);
  static void set_live(Object* o, Scene* scene);
  static int& slot_of(Component* c, int which);
  int build_index_of_nothrow(const std::string& name);
  void destroy_component_now(Component* c);
  struct AsyncLoad;
  std::vector<std::unique_ptr<AsyncLoad>> async_states_;
  // The parsed description of the last scene loaded (see load_scene_file).
  std::shared_ptr<const void> last_scene_document_;

  Clock clock_;
  Random random_;
  Log log_;
  std::unique_ptr<Scheduler> scheduler_;
  std::vector<std::pair<std::string, std::unique_ptr<System>>> systems_;
  std::vector<System*> systems_ordered_;
  // Names this engine's set of systems while it stands (0 while they are being made or
  // taken down), for system_of's remembered answers; never the same for two engines.
  uint64_t systems_serial_ = 0;
  static inline uint64_t last_systems_serial_ = 0;
  std::vector<Object*> roots_;
  std::unique_ptr<Scene> active_scene_;
  std::vector<std::string> build_list_;
  bool build_list_loaded_ = false;
  std::string pending_scene_;
  std::vector<std::function<void(Scene&)>> scene_loaded_;
  std::vector<Component*> to_start_;
  std::vector<Component*> update_list_, late_list_, fixed_list_;
  bool update_dirty_ = false, late_dirty_ = false, fixed_dirty_ = false;
  struct PendingDestroy {
    double at;
    Handle<Object> object;
    Handle<Component> component;
  };
  std::vector<PendingDestroy> pending_destroy_;
  friend class Scheduler;
};

inline Engine& engine() {
  return Engine::get();
}

// Whether `a` comes before `b` in scene order: the order of their roots among the running
// engine's roots, then depth first, parents before children, earlier siblings first (the
// order finds walk in). An object is not before itself.
bool before_in_scene(const Object& a, const Object& b);

template <class T>
T* Engine::find_component(bool include_inactive) const {
  for (Object* r : roots_)
    if (T* t = r->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::find_components(bool include_inactive) const {
  std::vector<T*> out;
  for (Object* r : roots_) {
    if (!include_inactive && !r->active_in_hierarchy_ && r->live_) continue;
    r->append_components_in_children(out, include_inactive);
  }
  return out;
}

template <class T>
T* Engine::system_of() const {
  struct Seen {
    uint64_t serial = 0;
    T* system = nullptr;
  };
  thread_local Seen seen;
  if (systems_serial_ != 0 && seen.serial == systems_serial_) return seen.system;
  T* found = nullptr;
  for (auto& [name, s] : systems_)
    if (auto* t = detail::component_cast<T>(s.get())) {
      found = t;
      break;
    }
  seen = {systems_serial_, found};
  return found;
}

template <class T>
T* system() {
  return Engine::exists() ? Engine::get().system_of<T>() : nullptr;
}

}  // namespace kx
