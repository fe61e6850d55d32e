// Scenes and scene descriptions.
//
// content/build.json lists the scenes in build-index order:  {"scenes": ["Startup", "Menu"]}
// and each scene lives in content/scenes/<name>.json:
//
//   {"objects": [
//     {"id": "hud", "name": "Canvas", "tag": "Untagged", "layer": "UI", "active": true,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Text", "enabled": true, "text": "Hello"}],
//      "children": [ ... ]},
//     {"template": "Soldier", "name": "Soldier 2", "position": [3, 0, 4],
//      "overrides": {"Body/Head:Collider": {"radius": 0.3}, ":Health": {"value": 50}}}
//   ]}
//
// An object's own members are registered once in object_members.h. "position",
// "rotation" and "scale" are local, relative to the parent; "active" is the object's own
// flag. Objects nest at most SceneLoader::kMaxDepth levels deep.
//
// Component records carry their field values beside "type" and "enabled". References are
// {"ref": "<id or path>"} (null for none); the path is searched in the file first, then in
// every loaded scene. A reference to a component type names the object that holds it.
// Assets are written by name. Templates (content/templates/<name>.json) hold one object:
// {"object": { ... }}. Loading is strict: an unknown component or field, a value of the
// wrong kind or a reference to nothing throws LoadError naming the file, the JSON pointer
// and what was expected, and nothing of the failed file stays loaded. The loader itself
// (and the JSON it reads) is in scene_loader.h.
//
// Variants: one description may serve several scenes that differ in a few values (the
// levels of one map). Beside "objects" it lists them by name,
//
//   "variants": {"2": {"Levels/Level1": {"active": false}, "Levels/Level2": {"active": true},
//                      "GameController:LevelManager": {"SelectedLevel": 2}}}
//
// each a set of changes: "path" sets the object's own members ("active", "position",
// "rotation", "scale", "tag", "layer"), "path:ComponentType" sets field values of its first
// component of that type (references resolve as anywhere in the file). The scene name
// "<scene>/<variant>" loads content/scenes/<scene>.json with the changes of that variant
// applied; the scene is still named <scene> and keeps the variant in Scene::variant. The
// plain name loads the description as it stands.
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kx {

class Object;
class Component;

struct LoadError : std::runtime_error {
  LoadError(const std::string& file, const std::string& pointer, const std::string& what);
  std::string file, pointer, expected;
};

class Scene {
 public:
  std::string name;
  // The variant of the description loaded ("" for the description as it stands).
  std::string variant;
  int build_index = -1;
  std::vector<Object*> roots() const;
  // The name that loads this scene again, variant included: "<name>" or "<name>/<variant>".
  std::string load_name() const { return variant.empty() ? name : name + "/" + variant; }
  // Splits a scene name into the scene and its variant ("Map/2" -> {"Map", "2"}; a name
  // without '/' has no variant).
  static std::pair<std::string, std::string> split_name(std::string_view load_name);
};

// What a field loader sees: the file, where in it, and how to resolve references.
class LoadContext {
 public:
  LoadContext(std::string file, LoadContext* outer = nullptr) : file_(std::move(file)), outer_(outer) {}
  const std::string& file() const { return file_; }
  std::string pointer() const;
  void push(const std::string& key);
  void push(size_t index);
  void pop() { path_.pop_back(); }
  [[noreturn]] void fail(const std::string& expected) const;

  // Resolution of {"ref": ...}: ids and paths in this file, then outer files, then
  // every loaded scene.
  Object* resolve(const std::string& ref) const;
  void add_id(const std::string& id, Object* o) { ids_[id] = o; }
  bool has_id(const std::string& id) const { return ids_.count(id) != 0; }
  void add_root(Object* o) { roots_.push_back(o); }
  void forget_root(Object* o) { std::erase(roots_, o); }
  void clear_roots() { roots_.clear(); }
  // Keeps a nested context (a template's) alive as long as this one.
  void keep(std::unique_ptr<LoadContext> c) { nested_.push_back(std::move(c)); }
  const std::vector<Object*>& roots() const { return roots_; }

  // References are resolved once every object of the file exists.
  void defer(std::function<void()> f) { deferred_.push_back(std::move(f)); }
  void run_deferred();

 private:
  std::string file_;
  LoadContext* outer_;
  std::vector<std::string> path_;
  std::unordered_map<std::string, Object*> ids_;
  std::vector<Object*> roots_;
  std::vector<std::function<void()>> deferred_;
  std::vector<std::unique_ptr<LoadContext>> nested_;
};

}  // namespace kx
