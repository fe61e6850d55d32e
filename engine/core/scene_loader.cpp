#include <fstream>
#include <map>
#include <set>

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"

namespace kx {

using nlohmann::json;

// ---- errors and context ------------------------------------------------------------------

static std::string error_text(const std::string& file, const std::string& pointer, const std::string& what) {
  return file + ": at " + (pointer.empty() ? std::string("/") : pointer) + ": expected " + what;
}

LoadError::LoadError(const std::string& f, const std::string& p, const std::string& w)
    : std::runtime_error(error_text(f, p, w)), file(f), pointer(p), expected(w) {}

static std::string escape_pointer(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string LoadContext::pointer() const {
  std::string p;
  for (auto& s : path_) p += "/" + s;
  return p;
}
void LoadContext::push(const std::string& key) {
  path_.push_back(escape_pointer(key));
}
void LoadContext::push(size_t index) {
  path_.push_back(std::to_string(index));
}
void LoadContext::fail(const std::string& expected) const {
  throw LoadError(file_, pointer(), expected);
}

Object* LoadContext::resolve(const std::string& ref) const {
  for (const LoadContext* c = this; c; c = c->outer_) {
    if (auto it = c->ids_.find(ref); it != c->ids_.end()) return it->second;
    std::string_view path = ref;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // The head of a path may be an id too; a template's root answers to its own name.
    if (auto it = c->ids_.find(std::string(head)); it != c->ids_.end() && !rest.empty())
      if (Transform* t = it->second->transform().find(rest)) return &t->object();
    for (Object* r : c->roots_)
      if (r->name() == head)
        if (Transform* t = r->transform().find(rest)) return &t->object();
  }
  return Engine::get().find_path(ref);
}

void LoadContext::run_deferred() {
  // Deferred work may defer more (templates inside templates).
  for (size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
  deferred_.clear();
}

// ---- reading files -----------------------------------------------------------------------

json SceneLoader::read_json(const std::string& path) {
  std::ifstream f(path);
  if (!f) throw LoadError(path, "", "a readable file");
  try {
    return json::parse(f);
  } catch (const json::parse_error& e) {
    throw LoadError(path, "", std::string("valid JSON (") + e.what() + ")");
  }
}

namespace {
std::map<std::string, json>& template_cache() {
  static std::map<std::string, json> c;
  return c;
}
}  // namespace

const json& SceneLoader::template_doc(const std::string& name) {
  auto& cache = template_cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos)
    throw LoadError(name, "", "a template name without path separators");
  std::string path = content_dir() + "/templates/" + name + ".json";
  json doc = read_json(path);
  if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object() || doc.size() != 1)
    throw LoadError(path, "", "an object {\"object\": {...}} holding the template's one object");
  return cache.emplace(name, std::move(doc)).first->second;
}

void SceneLoader::clear_cache() {
  template_cache().clear();
}

void SceneLoader::discard(std::vector<Object*>& roots) {
  for (Object* o : roots) delete o;
  roots.clear();
}

// ---- building ----------------------------------------------------------------------------

namespace {

const std::set<std::string> kObjectKeys = {"id",         "name",     "tag",      "layer",
                                           "active",     "position", "rotation", "scale",
                                           "components", "children", "template", "overrides"};

Vec3 read_vec3(const json& j, LoadContext& ctx, const char* key) {
  ctx.push(key);
  Vec3 v;
  detail::vec3_desc()->load(&v, j, ctx);
  ctx.pop();
  return v;
}

void load_field(Component* c, const FieldInfo& f, const json& value, LoadContext& ctx) {
  try {
    if (f.address)
      f.type->load(f.address(c), value, ctx);
    else if (f.load_property)
      f.load_property(c, value, ctx);
    else
      ctx.fail("a field that can be written (\"" + f.name + "\" is read-only)");
  } catch (const ValueError& e) {
    ctx.fail(std::string("a valid value: ") + e.what());
  }
}

void load_component_fields(Component* comp, const json& desc, LoadContext& ctx, bool skip_type) {
  const ComponentType& t = *comp->type();
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    if (skip_type && key == "type") continue;
    ctx.push(key);
    if (key == "enabled") {
      if (!it.value().is_boolean()) ctx.fail("true or false");
      comp->set_enabled(it.value().get<bool>());
    } else {
      const FieldInfo* f = t.find_any_field(key);
      if (!f) ctx.fail("a field of " + t.name);
      load_field(comp, *f, it.value(), ctx);
    }
    ctx.pop();
  }
}

void apply_common(Object* o, const json& desc, LoadContext& ctx) {
  if (desc.contains("name")) {
    ctx.push("name");
    if (!desc["name"].is_string()) ctx.fail("a string");
    o->set_name(desc["name"].get<std::string>());
    ctx.pop();
  }
  if (desc.contains("tag")) {
    ctx.push("tag");
    if (!desc["tag"].is_string()) ctx.fail("a string");
    o->set_tag(desc["tag"].get<std::string>());
    ctx.pop();
  }
  if (desc.contains("layer")) {
    ctx.push("layer");
    const json& l = desc["layer"];
    if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32)
      o->set_layer(l.get<int>());
    else if (l.is_string() && layer_index(l.get<std::string>()) >= 0)
      o->set_layer(layer_index(l.get<std::string>()));
    else
      ctx.fail("a layer index 0..31 or the name of a layer in content/project.json");
    ctx.pop();
  }
  if (desc.contains("active")) {
    ctx.push("active");
    if (!desc["active"].is_boolean()) ctx.fail("true or false");
    o->set_active(desc["active"].get<bool>());
    ctx.pop();
  }
  Transform& t = o->transform();
  if (desc.contains("position")) t.set_local_position(read_vec3(desc["position"], ctx, "position"));
  if (desc.contains("rotation")) {
    ctx.push("rotation");
    Quat q;
    detail::quat_desc()->load(&q, desc["rotation"], ctx);
    t.set_local_rotation(q);
    ctx.pop();
  }
  if (desc.contains("scale")) t.set_local_scale(read_vec3(desc["scale"], ctx, "scale"));
}

}  // namespace

Object* SceneLoader::build_object(const json& desc, LoadContext& ctx, Object* parent) {
  if (!desc.is_object()) ctx.fail("an object description");
  for (auto it = desc.begin(); it != desc.end(); ++it)
    if (!kObjectKeys.count(it.key())) {
      ctx.push(it.key());
      ctx.fail(
          "one of id, name, tag, layer, active, position, rotation, scale, components, children, template, "
          "overrides");
    }
  Object* o = nullptr;
  if (desc.contains("template")) {
    ctx.push("template");
    if (!desc["template"].is_string()) ctx.fail("a template name");
    std::string name = desc["template"].get<std::string>();
    const json* tdoc = nullptr;
    try {
      tdoc = &template_doc(name);
    } catch (const LoadError& e) {
      ctx.fail("the name of a template in content/templates (" + std::string(e.what()) + ")");
    }
    ctx.pop();
    auto tctx = std::make_unique<LoadContext>(content_dir() + "/templates/" + name + ".json", &ctx);
    tctx->push("object");
    o = build_object((*tdoc)["object"], *tctx, nullptr);
    tctx->add_id(o->name(), o);
    LoadContext* inner = tctx.get();
    // The template's references resolve with the rest of the outer file.
    ctx.defer([inner] { inner->run_deferred(); });
    ctx.keep(std::move(tctx));
  } else {
    o = new Object("Object");
  }
  if (parent)
    o->transform().set_parent(&parent->transform(), false);
  else
    ctx.add_root(o);
  try {
    apply_common(o, desc, ctx);
    if (desc.contains("id")) {
      ctx.push("id");
      if (!desc["id"].is_string()) ctx.fail("a string id");
      ctx.add_id(desc["id"].get<std::string>(), o);
      ctx.pop();
    }
    if (desc.contains("components")) {
      ctx.push("components");
      const json& comps = desc["components"];
      if (!comps.is_array()) ctx.fail("an array of component records");
      for (size_t i = 0; i < comps.size(); ++i) {
        ctx.push(i);
        const json& cd = comps[i];
        if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string())
          ctx.fail("a component record with a \"type\"");
        const ComponentType* t = Registry::get().component(cd["type"].get<std::string>());
        if (!t) {
          ctx.push("type");
          ctx.fail("a registered component type, not \"" + cd["type"].get<std::string>() + "\"");
        }
        Component* comp = o->add_component(*t);
        load_component_fields(comp, cd, ctx, true);
        ctx.pop();
      }
      ctx.pop();
    }
    if (desc.contains("overrides")) {
      ctx.push("overrides");
      const json& ov = desc["overrides"];
      if (!ov.is_object() || !desc.contains("template"))
        ctx.fail("an object of overrides on a template instance");
      for (auto it = ov.begin(); it != ov.end(); ++it) {
        ctx.push(it.key());
        const std::string& key = it.key();
        size_t colon = key.rfind(':');
        if (colon == std::string::npos)
          ctx.fail("a key \"child/path:ComponentType\" (\":Type\" for the root)");
        std::string path = key.substr(0, colon), type = key.substr(colon + 1);
        Transform* target = path.empty() ? &o->transform() : o->transform().find(path);
        if (!target) ctx.fail("a path inside the template, found nothing at \"" + path + "\"");
        Component* comp = target->object().get_component(type);
        if (!comp) ctx.fail("a " + type + " component on \"" + (path.empty() ? o->name() : path) + "\"");
        if (!it.value().is_object()) ctx.fail("an object of field values");
        load_component_fields(comp, it.value(), ctx, false);
        ctx.pop();
      }
      ctx.pop();
    }
    if (desc.contains("children")) {
      ctx.push("children");
      const json& ch = desc["children"];
      if (!ch.is_array()) ctx.fail("an array of object descriptions");
      for (size_t i = 0; i < ch.size(); ++i) {
        ctx.push(i);
        build_object(ch[i], ctx, o);
        ctx.pop();
      }
      ctx.pop();
    }
  } catch (...) {
    if (!parent) ctx.forget_root(o);
    delete o;
    throw;
  }
  return o;
}

std::vector<Object*> SceneLoader::build_scene(const json& doc, LoadContext& ctx) {
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    ctx.fail("a scene {\"objects\": [...]}");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") {
      ctx.push(it.key());
      ctx.fail("only \"objects\" at the top of a scene");
    }
  const json& objs = doc["objects"];
  ctx.push("objects");
  try {
    for (size_t i = 0; i < objs.size(); ++i) {
      ctx.push(i);
      build_object(objs[i], ctx, nullptr);
      ctx.pop();
    }
    ctx.pop();
    ctx.run_deferred();
  } catch (...) {
    std::vector<Object*> roots = ctx.roots();
    discard(roots);
    ctx.clear_roots();
    throw;
  }
  return ctx.roots();
}

}  // namespace kx
