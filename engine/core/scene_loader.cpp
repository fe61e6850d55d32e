#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/scene_loader.h"

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/engine.h"
#include "engine/core/object_members.h"

namespace kx {

using nlohmann::json;

namespace {
// What building a template's first copy (its prototype) saw: the fields its descriptions
// wrote, component by component, and whether a plain copy of the result can stand in for
// another build. It cannot when a reference looked beyond the template (what it finds
// there may differ from one build to the next), when a property it set holds a reference
// or a list (a copy passes a property's value back through its setter, and such values
// would still name the prototype's objects), or when the build failed.
struct PrototypeRecord {
  bool copyable = true;
  int max_depth = 0;
  std::unordered_map<const Component*, std::vector<const FieldInfo*>> fields;
};
thread_local PrototypeRecord* recording = nullptr;
bool prototypes_used = true;

// A template built once, not live, that further copies are cloned from.
struct Prototype {
  enum class State { Building, Ready, Unusable } state = State::Building;
  std::unique_ptr<Object> root;
  PrototypeRecord record;
};
// Emptied by the engine as it goes, and never destroyed after main: a prototype's components
// must not outlive what they know of.
std::map<std::string, Prototype, std::less<>>& prototypes() {
  static auto* p = new std::map<std::string, Prototype, std::less<>>;
  return *p;
}
}  // namespace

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
  size_t n = 0;
  for (auto& s : path_) n += 1 + s.size();
  std::string p;
  p.reserve(n);
  for (auto& s : path_) {
    p += '/';
    p += s;
  }
  return p;
}
void LoadContext::push(const std::string& key) {
  // Keys rarely hold the two characters a pointer escapes: one look at each character.
  if (std::none_of(key.begin(), key.end(), [](char c) { return c == '~' || c == '/'; }))
    path_.push_back(key);
  else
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
  if (recording) recording->copyable = false;
  return Engine::get().find_path(ref);
}

void LoadContext::run_deferred() {
  // Deferred work may defer more (templates inside templates).
  for (size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
  deferred_.clear();
}

// ---- templates ---------------------------------------------------------------------------

namespace {
std::map<std::string, json>& template_cache() {
  static std::map<std::string, json> c;
  return c;
}

}  // namespace

std::string SceneLoader::template_path(const std::string& name) {
  return content_dir() + "/templates/" + name + ".json";
}

const json& SceneLoader::template_doc(const std::string& name) {
  auto& cache = template_cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos)
    throw LoadError(name, "", "a template name without path separators");
  std::string path = template_path(name);
  json doc = read_json_file(path);
  LoadContext ctx(path);
  ContentReader r(ctx);
  r.object(doc, "a template {\"object\": {...}} holding the template's one object");
  r.only_keys(doc, {"object"});
  r.at("object",
       [&] { r.object(r.need(doc, "object", "the template's one object"), "an object description"); });
  return cache.emplace(name, std::move(doc)).first->second;
}

void SceneLoader::clear_cache() {
  template_cache().clear();
  clear_prototypes();
}

void SceneLoader::clear_prototypes() {
  prototypes().clear();
}

void SceneLoader::use_prototypes(bool on) {
  prototypes_used = on;
}

void SceneLoader::discard(std::vector<Object*>& roots) {
  for (Object* o : roots) delete o;
  roots.clear();
}

// ---- building ----------------------------------------------------------------------------

namespace {

// The keys of an object description: its id, its own members (object_members.h), then
// what it holds.
const std::vector<std::string_view>& object_keys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> k = {"id"};
    for (const ObjectMember& m : object_members())
      if (!m.scene_key.empty()) k.push_back(m.scene_key);
    for (std::string_view s : {"components", "children", "template", "overrides"}) k.push_back(s);
    return k;
  }();
  return keys;
}

void load_field(Component* c, const FieldInfo& f, const json& value, LoadContext& ctx) {
  if (recording) recording->fields[c].push_back(&f);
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

void load_component_fields(Component* comp, const json& desc, ContentReader& r, bool skip_type) {
  const ComponentType& t = *comp->type();
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    if (skip_type && key == "type") continue;
    r.at(key, [&] {
      if (key == "enabled") {
        comp->set_enabled(r.boolean(it.value()));
      } else {
        const FieldInfo* f = t.find_any_field(key);
        if (!f) r.fail("a field of " + t.name);
        load_field(comp, *f, it.value(), r.context());
      }
    });
  }
}

// The object's own members, in their registered order.
void load_members(Object* o, const json& desc, LoadContext& ctx) {
  for (const ObjectMember& m : object_members()) {
    if (m.scene_key.empty()) continue;
    auto it = desc.find(m.scene_key);
    if (it == desc.end()) continue;
    ctx.push(m.scene_key);
    try {
      m.load(*o, *it, ctx);
    } catch (const ValueError& e) {
      ctx.fail(std::string("a valid value: ") + e.what());
    }
    ctx.pop();
  }
}

// `template_name` is the description's "template" member.
Object* instance_of_template(const json& template_name, ContentReader& r, int depth) {
  LoadContext& ctx = r.context();
  std::string name = r.at("template", [&] { return r.name(template_name, "a template name"); });
  const json* tdoc = nullptr;
  try {
    tdoc = &SceneLoader::template_doc(name);
  } catch (const LoadError& e) {
    r.fail_at("template", "the name of a template in content/templates (" + std::string(e.what()) + ")");
  }
  if (Object* copy = SceneLoader::copy_of_prototype(name, depth + 1)) return copy;
  auto tctx = std::make_unique<LoadContext>(SceneLoader::template_path(name), &ctx);
  tctx->push("object");
  Object* o = SceneLoader::build_object((*tdoc)["object"], *tctx, nullptr, depth + 1);
  tctx->add_id(o->name(), o);
  LoadContext* inner = tctx.get();
  // The template's references resolve with the rest of the outer file.
  ctx.defer([inner] { inner->run_deferred(); });
  ctx.keep(std::move(tctx));
  return o;
}

void load_components(Object* o, const json& comps, ContentReader& r) {
  r.each(comps, "an array of component records", [&](const json& cd) {
    if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string())
      r.fail("a component record with a \"type\"");
    const std::string& type = cd["type"].get_ref<const std::string&>();
    const ComponentType* t = Registry::get().component(type);
    if (!t) r.fail_at("type", "a registered component type, not \"" + type + "\"");
    load_component_fields(o->add_component(*t), cd, r, true);
  });
}

void load_overrides(Object* o, const json& ov, ContentReader& r) {
  r.object(ov, "an object of overrides on a template instance");
  for (auto it = ov.begin(); it != ov.end(); ++it) {
    r.at(it.key(), [&] {
      const std::string& key = it.key();
      size_t colon = key.rfind(':');
      if (colon == std::string::npos) r.fail("a key \"child/path:ComponentType\" (\":Type\" for the root)");
      std::string path = key.substr(0, colon), type = key.substr(colon + 1);
      Transform* target = path.empty() ? &o->transform() : o->transform().find(path);
      if (!target) r.fail("a path inside the template, found nothing at \"" + path + "\"");
      Component* comp = target->object().get_component(type);
      if (!comp) r.fail("a " + type + " component on \"" + (path.empty() ? o->name() : path) + "\"");
      r.object(it.value(), "field values");
      load_component_fields(comp, it.value(), r, false);
    });
  }
}

}  // namespace

Object* SceneLoader::build_object(const json& desc, LoadContext& ctx, Object* parent, int depth) {
  ContentReader r(ctx);
  if (depth >= kMaxDepth)
    r.fail("objects nested at most " + std::to_string(kMaxDepth) +
           " levels deep (children and templates inside templates), found deeper");
  r.object(desc, "an object description");
  // One walk over the keys finds what the description holds; a key that is none of an
  // object's is reported as only_keys reports it.
  const json *tmpl = nullptr, *id = nullptr, *comps = nullptr, *ov = nullptr, *ch = nullptr;
  const std::vector<std::string_view>& keys = object_keys();
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) r.only_keys(desc, keys);
    if (key == "template")
      tmpl = &*it;
    else if (key == "id")
      id = &*it;
    else if (key == "components")
      comps = &*it;
    else if (key == "overrides")
      ov = &*it;
    else if (key == "children")
      ch = &*it;
  }
  if (recording) recording->max_depth = std::max(recording->max_depth, depth);
  if (ov && !tmpl)
    r.fail_at("overrides", "overrides only on a template instance (an object with \"template\")");
  Object* o = tmpl ? instance_of_template(*tmpl, r, depth) : new Object("Object");
  if (parent)
    o->transform().set_parent(&parent->transform(), false);
  else
    ctx.add_root(o);
  try {
    load_members(o, desc, ctx);
    if (id)
      r.at("id", [&] {
        std::string name = r.string(*id, "a string id");
        // A reference to an id written twice would reach one of the two by chance.
        if (ctx.has_id(name)) r.fail("an id used once in the file, found a second \"" + name + "\"");
        ctx.add_id(name, o);
      });
    if (comps) r.at("components", [&] { load_components(o, *comps, r); });
    if (ov) r.at("overrides", [&] { load_overrides(o, *ov, r); });
    if (ch)
      r.at("children", [&] {
        r.each(*ch, "an array of object descriptions",
               [&](const json& c) { build_object(c, ctx, o, depth + 1); });
      });
  } catch (...) {
    if (!parent) ctx.forget_root(o);
    delete o;
    throw;
  }
  return o;
}

Object* SceneLoader::build_template(const std::string& name) {
  const json& doc = template_doc(name);
  if (Object* copy = copy_of_prototype(name, 0)) return copy;
  LoadContext ctx(template_path(name));
  ctx.push("object");
  Object* root = build_object(doc["object"], ctx, nullptr);
  try {
    ctx.add_id(root->name(), root);
    ctx.run_deferred();
  } catch (...) {
    delete root;
    throw;
  }
  return root;
}

void SceneLoader::copy_members(Object& to, const Object& from) {
  to.tag_ = from.tag_;
  to.layer_ = from.layer_;
  to.active_self_ = from.active_self_;
  Transform& t = to.transform_;
  const Transform& f = from.transform_;
  t.local_position_ = f.local_position_;
  t.local_rotation_ = f.local_rotation_;
  t.local_scale_ = f.local_scale_;
  t.touched();
}

Object* SceneLoader::copy_of_prototype(const std::string& name, int depth) {
  if (!prototypes_used) return nullptr;
  auto& all = prototypes();
  auto it = all.find(name);
  if (it == all.end()) {
    // The first copy: built from the description as any other, with what it writes noted.
    it = all.try_emplace(name).first;
    Prototype& p = it->second;
    PrototypeRecord* outer = recording;
    recording = &p.record;
    try {
      const json& doc = template_doc(name);
      LoadContext ctx(template_path(name));
      ctx.push("object");
      p.root.reset(build_object(doc["object"], ctx, nullptr));
      ctx.add_id(p.root->name(), p.root.get());
      ctx.run_deferred();
    } catch (...) {
      // Built the ordinary way, the caller meets the failure where it meets it today.
      p.record.copyable = false;
    }
    recording = outer;
    if (p.record.copyable)
      for (auto& [comp, fields] : p.record.fields)
        for (const FieldInfo* f : fields)
          if (!f->address) {
            Value::Kind k = f->get(const_cast<Component*>(comp)).kind;
            if (!f->set || k == Value::Kind::List || k == Value::Kind::Object || k == Value::Kind::Component)
              p.record.copyable = false;
          }
    p.state = p.record.copyable ? Prototype::State::Ready : Prototype::State::Unusable;
    if (!p.record.copyable) p.root.reset();
  }
  const Prototype& p = it->second;
  // A template inside itself, or one that would go deeper than objects may nest, is built
  // the ordinary way and fails there.
  if (p.state != Prototype::State::Ready || depth + p.record.max_depth >= kMaxDepth) return nullptr;

  // The copy of each prototype object and, below it, of its hierarchy: members, components
  // in their order and the fields the descriptions wrote, value for value. References are
  // put right afterwards, once every copy exists.
  RefMap map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  auto clone = [&](auto& self, const Object& src, Object* parent) -> Object* {
    auto* o = new Object(src.name());
    copy_members(*o, src);
    if (parent) o->transform().set_parent(&parent->transform(), false);
    map.objects[&src] = o;
    for (auto& c : src.components()) {
      Component* copy = o->add_component(*c->type());
      if (copy->enabled() != c->enabled()) copy->set_enabled(c->enabled());
      map.components[c.get()] = copy;
      pairs.emplace_back(copy, c.get());
    }
    for (Transform* t : src.transform().children()) self(self, t->object(), o);
    return o;
  };
  Object* root = clone(clone, *p.root, nullptr);
  for (auto& [copy, src] : pairs) {
    auto f = p.record.fields.find(src);
    if (f == p.record.fields.end()) continue;
    // In the order the descriptions wrote them; a property through its setter again.
    for (const FieldInfo* field : f->second) {
      if (!field->address) {
        field->set(copy, field->get(const_cast<Component*>(src)));
        continue;
      }
      field->type->copy(field->address(copy), field->address(const_cast<Component*>(src)));
      field->type->remap(field->address(copy), map);
    }
    // A copy made while another prototype is built becomes part of that one.
    if (recording) {
      auto& into = recording->fields[copy];
      into.insert(into.end(), f->second.begin(), f->second.end());
    }
  }
  if (recording) recording->max_depth = std::max(recording->max_depth, depth + p.record.max_depth);
  return root;
}

// ---- scenes in steps ---------------------------------------------------------------------

namespace {
std::vector<SceneCheck>& scene_checks() {
  static std::vector<SceneCheck> checks;
  return checks;
}
}  // namespace

void add_scene_check(SceneCheck check) {
  scene_checks().push_back(std::move(check));
}

SceneBuild::SceneBuild(const json& doc, LoadContext& ctx, const std::string& variant)
    : variant_name_(variant), ctx_(ctx) {
  ContentReader r(ctx);
  r.object(doc, "a scene {\"objects\": [...]}");
  r.only_keys(doc, {"objects", "variants"});
  objects_ = &r.need(doc, "objects", "the scene's objects");
  r.at("objects", [&] { r.array(*objects_, "the scene's objects"); });
  const json* variants = r.opt(doc, "variants");
  if (variants) r.at("variants", [&] { r.object(*variants, "the scene's variants by name"); });
  if (variant.empty()) return;
  std::string have;
  if (variants)
    for (auto it = variants->begin(); it != variants->end(); ++it)
      have += (have.empty() ? "" : ", ") + it.key();
  const json* v = variants ? r.opt(*variants, variant) : nullptr;
  if (!v && variants)
    r.at("variants", [&] { r.fail("a variant \"" + variant + "\" of the scene (it has " + have + ")"); });
  if (!v)
    r.fail("a variant \"" + variant + "\" of the scene (" +
           (have.empty() ? "it has none" : "it has " + have) + ")");
  r.at("variants", [&] { r.at(variant, [&] { r.object(*v, "the variant's changes by object path"); }); });
  variant_ = v;
}

// The changes of the chosen variant, on the built objects.
void SceneBuild::apply_variant() {
  ContentReader r(ctx_);
  const std::vector<Object*> roots = ctx_.roots();
  auto find = [&](const std::string& path) -> Object* {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Object* root : roots) {
      if (root->name() != first) continue;
      if (slash == std::string::npos) return root;
      if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
  };
  r.at("variants", [&] {
    r.at(variant_name_, [&] {
      for (auto it = variant_->begin(); it != variant_->end(); ++it) {
        r.at(it.key(), [&] {
          const std::string& key = it.key();
          size_t colon = key.rfind(':');
          std::string path = key.substr(0, colon);
          Object* o = find(path);
          if (!o) r.fail("the path of an object of the scene, found nothing at \"" + path + "\"");
          r.object(it.value(), colon == std::string::npos ? "the object's members" : "field values");
          if (colon == std::string::npos) {
            r.only_keys(it.value(), {"active", "position", "rotation", "scale", "tag", "layer"});
            load_members(o, it.value(), ctx_);
            return;
          }
          std::string type = key.substr(colon + 1);
          Component* comp = o->get_component(type);
          if (!comp) r.fail("a " + type + " component on \"" + path + "\"");
          load_component_fields(comp, it.value(), r, false);
        });
      }
    });
  });
}

SceneBuild::~SceneBuild() {
  std::vector<Object*> roots = ctx_.roots();
  SceneLoader::discard(roots);
  ctx_.clear_roots();
}

bool SceneBuild::step(size_t max_objects) {
  if (complete_) return true;
  try {
    ctx_.push("objects");
    for (size_t k = 0; k < max_objects && next_ < objects_->size(); ++k, ++next_) {
      ctx_.push(next_);
      SceneLoader::build_object((*objects_)[next_], ctx_, nullptr);
      ctx_.pop();
    }
    ctx_.pop();
    if (next_ >= objects_->size()) {
      ctx_.run_deferred();
      // The variant's references resolve after the description's own: a change that
      // replaces a list of references leaves nothing pending on the list it replaced.
      if (variant_) {
        apply_variant();
        ctx_.run_deferred();
      }
      const std::vector<Object*> roots = ctx_.roots();
      for (const SceneCheck& check : scene_checks()) check(roots, ctx_);
      complete_ = true;
    }
  } catch (...) {
    std::vector<Object*> roots = ctx_.roots();
    SceneLoader::discard(roots);
    ctx_.clear_roots();
    throw;
  }
  return complete_;
}

float SceneBuild::progress() const {
  return objects_->empty() ? 1.0f : static_cast<float>(next_) / static_cast<float>(objects_->size());
}

std::vector<Object*> SceneBuild::take() {
  std::vector<Object*> roots = ctx_.roots();
  ctx_.clear_roots();
  return roots;
}

std::vector<Object*> SceneLoader::build_scene(const json& doc, LoadContext& ctx) {
  SceneBuild build(doc, ctx);
  build.step(std::numeric_limits<size_t>::max());
  return build.take();
}

}  // namespace kx
