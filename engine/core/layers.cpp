/*
 * Looks up layer names, indices and masks in one table of 32 names, which the first lookup fills
 * and later ones share. Reading a project file starts from the engine's own layers and overwrites
 * them slot by slot, while tags are collected from the file alone. A missing or rejected file
 * leaves the built-in table in use.
 */
#include "engine/core/layers.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/log.h"

namespace kx {

using nlohmann::json;

ProjectSettings default_project_settings() {
  ProjectSettings s;
  s.layers[0] = "Default";
  s.layers[1] = "TransparentFX";
  s.layers[2] = "Ignore Raycast";
  s.layers[4] = "Water";
  s.layers[5] = "UI";
  return s;
}

ProjectSettings read_project_settings(const std::string& path) {
  json doc = read_json_file(path);
  LoadContext ctx(path);
  ContentReader r(ctx);
  ProjectSettings out = default_project_settings();
  r.object(doc, "project settings {\"layers\": [...], \"tags\": [...]}");
  r.only_keys(doc, {"layers", "tags"});
  // A short list replaces only its own slots: two names change layers 0 and 1, and "UI" stays at
  // 5. An "" entry clears its slot.
  r.member(doc, "layers", "the layer names by index", [&](const json& layers) {
    r.array(layers, "a list of at most 32 layer names");
    // Must precede the loop, which writes out.layers[i] by list position.
    if (layers.size() > out.layers.size()) r.fail("a list of at most 32 layer names");
    std::vector<std::string> seen;
    r.each(layers, "a list of layer names", [&](size_t i, const json& l) {
      std::string name = r.string(l, "a layer name, or \"\" for an unnamed layer");
      if (!name.empty() && std::find(seen.begin(), seen.end(), name) != seen.end())
        r.fail("a layer name not used before, found a second \"" + name + "\"");
      seen.push_back(name);
      out.layers[i] = std::move(name);
    });
  });
  if (const json* tags = r.opt(doc, "tags"))
    r.at("tags", [&] {
      r.each(*tags, "a list of tag names", [&](const json& t) {
        std::string name = r.name(t, "a tag name");
        if (std::find(out.tags.begin(), out.tags.end(), name) != out.tags.end())
          r.fail("a tag name not used before, found a second \"" + name + "\"");
        out.tags.push_back(std::move(name));
      });
    });
  return out;
}

namespace {
const std::array<std::string, 32>& names() {
  // Built once, so later edits to the file have no effect until a restart.
  static const std::array<std::string, 32> n = [] {
    std::string path = content_dir() + "/project.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return default_project_settings().layers;
    try {
      return read_project_settings(path).layers;
    } catch (const LoadError& e) {
      log_error(std::string(e.what()) + "; the engine's own layers stand");
      return default_project_settings().layers;
    }
  }();
  return n;
}
}  // namespace

int layer_index(std::string_view name) {
  // Unnamed slots hold "", so an empty name would otherwise match one, such as slot 3 of the
  // defaults.
  if (name.empty()) return -1;
  auto& n = names();
  for (int i = 0; i < 32; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& layer_name(int i) {
  static const std::string none;
  return i >= 0 && i < 32 ? names()[static_cast<size_t>(i)] : none;
}

// With the default layers, "Water" and "UI" give 16 | 32 = 48.
int layer_mask(std::initializer_list<std::string_view> list) {
  int m = 0;
  for (auto n : list) {
    int i = layer_index(n);
    if (i < 0)
      log_error("layer_mask: no layer named \"" + std::string(n) + "\"");
    else
      m |= 1 << i;
  }
  return m;
}

}  // namespace kx
