// The packaged font (content/fonts/DejaVuSans.ttf) rasterised with stb_truetype, and text
// layout: wrapping at word boundaries inside a rectangle, nine alignments. Layout is plain
// CPU work (tests and headless tools can use it); the UI drawer uploads the atlas.
//
// Positions are screen pixels from the bottom left, like every UI rectangle.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace kx {

// One glyph to draw: its screen rectangle and where it sits in the atlas (0..1, v down).
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uv_min, uv_max;
};

class Font {
 public:
  // Reads a TrueType file; throws std::runtime_error naming the file when it cannot be
  // read or is not a font.
  static Font load(const std::string& path);
  // The packaged font: content/fonts/DejaVuSans.ttf.
  static std::string packaged_path();

  int atlas_width() const { return kAtlasSize; }
  int atlas_height() const { return kAtlasSize; }
  // One coverage byte per atlas pixel, rows top first.
  const std::vector<uint8_t>& atlas() const { return atlas_; }

  // Distance between baselines for text of `size` pixels.
  float line_height(float size) const;
  // Width of one line (no wrapping).
  float width(std::string_view text, float size) const;
  // Lines of `text` after wrapping at `max_width` (0 for no wrapping); explicit newlines
  // always break.
  std::vector<std::string> wrap(std::string_view text, float size, float max_width) const;
  // Glyphs of `text` placed inside `rect` by `alignment`. Text that does not fit runs
  // over the rectangle rather than vanish.
  std::vector<GlyphQuad> layout(std::string_view text, float size, const Rect& rect,
                                TextAnchor alignment) const;

 private:
  static constexpr int kAtlasSize = 1024;
  // Two rasterised sizes: small text scaled from the small one stays crisp, titles from
  // the large one stay smooth. Pixel heights.
  static constexpr float kSmall = 22, kLarge = 60;
  static constexpr int kFirst = 32, kCount = 224;  // code points 32..255 (ASCII and Latin-1)
  struct Baked {
    float x0, y0, x1, y1;  // atlas pixels
    float xoff, yoff, xoff2, yoff2, advance;
  };
  struct Face {
    float height = 0, ascent = 0, descent = 0, line_gap = 0;  // at the baked height
    std::array<Baked, kCount> glyphs{};
  };
  const Face& face_for(float size) const { return size <= kSmall * 1.4f ? small_ : large_; }
  static int glyph_index(uint32_t code_point);

  std::vector<uint8_t> atlas_;
  Face small_, large_;
};

// Glyphs of an icon font (content/fonts/MaterialIcons-Regular.ttf), rasterised once for
// the code points asked for, to draw icons with (sprite.h: a sprite's `icon`).
class IconFont {
 public:
  // Reads the font and packs `code_points` into an atlas; throws std::runtime_error naming
  // the file when it cannot be read or is not a font. Code points the font lacks are left
  // out (has() says so).
  static IconFont load(const std::string& path, const std::vector<uint32_t>& code_points);
  // The packaged icon font.
  static std::string packaged_path();

  bool has(uint32_t code_point) const;
  // The glyph centred in `rect`, `size` pixels high (an icon's em square), or nothing for a
  // code point that is not packed.
  std::optional<GlyphQuad> place(uint32_t code_point, const Rect& rect, float size) const;
  int atlas_size() const { return kAtlasSize; }
  const std::vector<uint8_t>& atlas() const { return atlas_; }  // coverage, rows top first

 private:
  static constexpr int kAtlasSize = 1024;
  static constexpr float kBaked = 96;  // pixel height the glyphs are rasterised at
  struct Baked {
    float x0, y0, x1, y1, xoff, yoff, xoff2, yoff2;
  };
  std::vector<uint32_t> code_points_;
  std::vector<Baked> glyphs_;
  std::vector<uint8_t> atlas_;
};

// Decodes UTF-8, replacing malformed sequences with U+FFFD.
std::vector<uint32_t> decode_utf8(std::string_view s);

}  // namespace kx
