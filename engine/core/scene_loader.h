// The scene loader: builds objects from scene descriptions and templates (the format is
// described in scene.h). What it builds is not live: the engine places it and makes it
// live (Engine::make_live), or discards it when loading fails.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"

namespace kx {

// A scene description built in steps. Making one checks the document's top level; each
// step builds some more of its objects, and the step that builds the last also resolves
// the references between them. Loading a scene at once and loading it in the background
// run these same steps, so both accept and refuse the same files.
class SceneBuild {
 public:
  // `doc` and `ctx` must outlive the build. `variant` names the variant of the description
  // to build ("" for none; see scene.h). Throws LoadError, also for a variant the
  // description does not have.
  SceneBuild(const nlohmann::json& doc, LoadContext& ctx, const std::string& variant = "");
  // Discards whatever was built and not taken.
  ~SceneBuild();
  SceneBuild(const SceneBuild&) = delete;
  SceneBuild& operator=(const SceneBuild&) = delete;

  // Builds up to `max_objects` more of the scene's top-level objects, each with everything
  // below it; true once the scene is complete. Throws LoadError, and then nothing built
  // so far is left.
  bool step(size_t max_objects);
  // The share of the top-level objects built so far, 0 to 1.
  float progress() const;
  // The root objects of a complete scene; the caller owns them from then on.
  std::vector<Object*> take();

 private:
  void apply_variant();

  const nlohmann::json* objects_ = nullptr;
  const nlohmann::json* variant_ = nullptr;
  std::string variant_name_;
  LoadContext& ctx_;
  size_t next_ = 0;
  bool complete_ = false;
};

// A check of a whole scene: it sees the objects of a complete scene file, built but not
// yet live, and refuses the file by failing through `ctx` (LoadError naming the file).
// Game modules register theirs at start-up with SceneCheckRegistrar; every scene file,
// loaded at once or in the background, passes every check before it goes live.
using SceneCheck = std::function<void(const std::vector<Object*>& roots, LoadContext& ctx)>;
void add_scene_check(SceneCheck check);
struct SceneCheckRegistrar {
  explicit SceneCheckRegistrar(SceneCheck check) { add_scene_check(std::move(check)); }
};

class SceneLoader {
 public:
  // Objects nest at most this deep: children of children, and templates inside templates,
  // each count one level. The deepest hierarchies of the game (a soldier's bone chain
  // inside a level) are 10 levels; the bound keeps the builder, which recurses per level,
  // far from the end of the stack even under sanitizers, and stops a template that
  // contains itself.
  static constexpr int kMaxDepth = 64;

  // Builds every object of a parsed scene document at once. Throws LoadError.
  static std::vector<Object*> build_scene(const nlohmann::json& doc, LoadContext& ctx);
  // Builds one object description (and everything below it) under `parent`, `depth`
  // levels below the top of its file. Throws LoadError.
  static Object* build_object(const nlohmann::json& desc, LoadContext& ctx, Object* parent, int depth = 0);
  // Builds the template content/templates/<name>.json with its references resolved.
  // Throws LoadError.
  //
  // The first build of a template is kept, not live, as its prototype; later builds, and
  // the template's instances inside scenes and other templates, are cloned from it: the
  // same objects, names, members, components in the same order, the same values in every
  // field the descriptions write, and references inside the template pointing at the
  // clone's own objects. A template whose references reach beyond it, or that writes a
  // property through its setter, is built from its description every time.
  static Object* build_template(const std::string& name);
  // The parsed template document (cached); throws LoadError.
  static const nlohmann::json& template_doc(const std::string& name);
  static std::string template_path(const std::string& name);
  // Forgets the parsed templates and their prototypes.
  static void clear_cache();
  // Building from prototypes is on unless switched off; off, every build reads the
  // description (to compare the two ways).
  static void use_prototypes(bool on);
  // Forgets the prototypes only (the engine does so when it goes, before the systems their
  // components may know of).
  static void clear_prototypes();
  // Deletes objects that never went live, children first, running no hook.
  static void discard(std::vector<Object*>& roots);

  // A clone of the template's prototype for a build `depth` levels down (not live), or
  // null when it is to be built from its description.
  static Object* copy_of_prototype(const std::string& name, int depth);

 private:
  static void copy_members(Object& to, const Object& from);
};

}  // namespace kx
