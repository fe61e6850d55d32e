/*
 * Fills the sprite catalogue from a JSON list and puts run-time pictures into the same catalogue.
 * Sprite::find and Sprite::add both reach it through catalogue(), which sets the loader before
 * handing it out. read_sprite_file only parses and checks a list, without touching the catalogue.
 */
#include "engine/ui/sprite.h"

#include <filesystem>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/log.h"

namespace kx {

using json = nlohmann::json;

namespace {

void read_sprite_list(Catalogue<Sprite>& cat) {
  std::string path = content_dir() + "/sprites.json";
  // A missing list is only warned about and leaves the catalogue without listed sprites; a list
  // that exists but is malformed fails in read_sprite_file.
  if (!std::filesystem::exists(path)) {
    log_warning("no sprite list at " + path + ": no sprites are known");
    return;
  }
  for (auto& sp : read_sprite_file(path)) cat.add(std::move(sp));
}

Catalogue<Sprite>& catalogue() {
  auto& c = Catalogue<Sprite>::get();
  // The static's initialiser runs once, on the first call, so the loader is set before any lookup
  // or addition made through here.
  static bool ready = (c.set_loader(read_sprite_list), true);
  (void)ready;
  return c;
}

}  // namespace

std::vector<std::unique_ptr<Sprite>> read_sprite_file(const std::string& path) {
  json doc = read_json_file(path);
  LoadContext ctx(path);
  ContentReader r(ctx);
  r.object(doc, "a sprite list {\"sprites\": [...]}");
  r.only_keys(doc, {"sprites"});
  std::vector<std::unique_ptr<Sprite>> out;
  std::set<std::string> seen;
  r.member(doc, "sprites", "the list of sprites", [&](const json& list) {
    r.each(list, "a list of sprites", [&](const json& s) {
      r.object(s, "a sprite {\"name\", \"size\", \"file\", \"icon\"}");
      r.only_keys(s, {"name", "size", "file", "icon"});
      auto sp = std::make_unique<Sprite>();
      sp->name =
          r.member(s, "name", "the sprite's name", [&](const json& n) { return r.name(n, "a sprite name"); });
      // insert reports false for a name already in the set, so a duplicate fails here, before it
      // can reach the catalogue.
      if (!seen.insert(sp->name).second)
        r.fail_at("name", "a name not used by an earlier sprite, found a second \"" + sp->name + "\"");
      if (const json* z = r.opt(s, "size")) {
        sp->size = r.at("size", [&] {
          const char* what = "a size [width, height] of two non-negative numbers";
          if (!z->is_array() || z->size() != 2) r.fail(what);
          auto dim = [&](size_t i) {
            return static_cast<float>(r.at(i, [&] { return r.number((*z)[i], what, 0); }));
          };
          return Vec2{dim(0), dim(1)};
        });
      }
      if (const json* f = r.opt(s, "file")) sp->file = r.at("file", [&] { return r.content_path(*f); });
      if (const json* c = r.opt(s, "icon"))
        sp->icon = r.at("icon", [&] {
          // Anything but a string becomes empty text, so a wrong type and bad digits end in the
          // same failure below.
          const std::string hex = c->is_string() ? c->get<std::string>() : "";
          // Checked before std::stoul, which would throw on text without digits and accept a sign
          // or trailing characters. Six digits also fit in 32 bits. For example, "e1b3" gives
          // 57779.
          const bool digits = !hex.empty() && hex.size() <= 6 &&
                              hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
          const uint32_t cp = digits ? static_cast<uint32_t>(std::stoul(hex, nullptr, 16)) : 0;
          // Zero is refused because it stands for no icon in Sprite. The upper bound is the last
          // Unicode code point, which six digits can exceed: "110000" passes the digit test and
          // fails here.
          if (cp == 0 || cp > 0x10FFFF) r.fail("the icon's code point in hexadecimal, such as \"e1b3\"");
          return cp;
        });
      out.push_back(std::move(sp));
    });
  });
  return out;
}

const Sprite* Sprite::find(std::string_view name) {
  return catalogue().find(name);
}

const Sprite* Sprite::add(std::string name, Vec2 size, std::vector<unsigned char> bytes) {
  auto& cat = catalogue();
  // Images hold sprites by pointer: a sprite of a known name is updated where it lives.
  if (auto it = cat.items().find(name); it != cat.items().end()) {
    // Only size and bytes are replaced; a file or icon read from the list stays as it was.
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
