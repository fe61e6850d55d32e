#include "engine/ui/sprite.h"

#include <filesystem>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace kx {

using json = nlohmann::json;

namespace {

void read_sprite_list(Catalogue<Sprite>& cat) {
  std::string path = content_dir() + "/sprites.json";
  if (!std::filesystem::exists(path)) {
    log_warning("no sprite list at " + path + ": no sprites are known");
    return;
  }
  for (auto& sp : read_sprite_file(path)) cat.add(std::move(sp));
}

Catalogue<Sprite>& catalogue() {
  auto& c = Catalogue<Sprite>::get();
  static bool ready = (c.set_loader(read_sprite_list), true);
  (void)ready;
  return c;
}

}  // namespace

std::vector<std::unique_ptr<Sprite>> read_sprite_file(const std::string& path) {
  std::vector<std::unique_ptr<Sprite>> out;
  json doc = SceneLoader::read_json(path);
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array())
    throw LoadError(path, "", "an object with an array \"sprites\"");
  const json& list = doc["sprites"];
  std::set<std::string> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& s = list[i];
    std::string at = "/sprites/" + std::to_string(i);
    if (!s.is_object()) throw LoadError(path, at, "an object {\"name\", \"size\", \"file\"}");
    for (auto it = s.begin(); it != s.end(); ++it)
      if (it.key() != "name" && it.key() != "size" && it.key() != "file")
        throw LoadError(path, at + "/" + it.key(), "one of the sprite keys name, size, file");
    if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
      throw LoadError(path, at + "/name", "a sprite name");
    auto sp = std::make_unique<Sprite>();
    sp->name = s["name"].get<std::string>();
    if (!seen.insert(sp->name).second)
      throw LoadError(path, at + "/name", "a name not used by an earlier sprite, \"" + sp->name + "\" is");
    if (s.contains("size")) {
      const json& z = s["size"];
      if (!z.is_array() || z.size() != 2 || !z[0].is_number() || !z[1].is_number() ||
          z[0].get<double>() < 0 || z[1].get<double>() < 0)
        throw LoadError(path, at + "/size", "a size [width, height] of two non-negative numbers");
      sp->size = {z[0].get<float>(), z[1].get<float>()};
    }
    if (s.contains("file")) {
      if (!s["file"].is_string())
        throw LoadError(path, at + "/file", "a file name relative to the content folder");
      sp->file = s["file"].get<std::string>();
    }
    out.push_back(std::move(sp));
  }
  return out;
}

const Sprite* Sprite::find(std::string_view name) {
  return catalogue().find(name);
}

const Sprite* Sprite::add(std::string name, Vec2 size, std::vector<unsigned char> bytes) {
  auto& cat = catalogue();
  // Images hold sprites by pointer: a sprite of a known name is updated where it lives.
  if (auto it = cat.items().find(name); it != cat.items().end()) {
    Sprite& s = *it->second;
    s.size = size;
    s.bytes = std::move(bytes);
    return &s;
  }
  auto sp = std::make_unique<Sprite>();
  sp->name = std::move(name);
  sp->size = size;
  sp->bytes = std::move(bytes);
  return &cat.add(std::move(sp));
}

}  // namespace kx
