// Sprites: the pictures that images show, as assets named in scene files.
//
// content/sprites.json lists them:
//   {"sprites": [{"name": "Crosshair", "size": [64, 64], "file": "sprites/crosshair.png"},
//                {"name": "Icon_Fire", "size": [128, 128], "file": "sprites/Round.png", "icon": "e1b3"}]}
// `size` is the picture's own size in pixels (what Image::set_native_size gives the
// element); `file` is optional and relative to the content folder. `icon` is optional: the
// code point, in hexadecimal, of a glyph of the packaged icon font (content/fonts/
// MaterialIcons-Regular.ttf, whose list of names and code points ships with Debian's
// fonts-material-design-icons-iconfont) that is drawn over the picture, or alone. Pictures
// made at run time (downloads) are added with Sprite::add.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/vector.h"

namespace kx {

struct Sprite : Asset {
  static constexpr const char* kKind = "sprite";
  Vec2 size;
  std::string file;                  // picture file relative to the content folder, or empty
  std::vector<unsigned char> bytes;  // encoded picture held in memory (run-time pictures)
  uint32_t icon = 0;                 // a glyph of the icon font drawn over it, 0 for none

  // The sprite of that name, or null. The first call reads content/sprites.json; a broken
  // file throws LoadError naming it and where it is wrong.
  static const Sprite* find(std::string_view name);
  // Adds a sprite made at run time and returns it; a sprite of that name already known
  // takes the new size and bytes in place, so images that show it keep a valid pointer.
  static const Sprite* add(std::string name, Vec2 size, std::vector<unsigned char> bytes = {});
};

// Reads a sprite list file; throws LoadError naming the file and the place of a fault.
std::vector<std::unique_ptr<Sprite>> read_sprite_file(const std::string& path);

}  // namespace kx
