/*
 * Turns TrueType files into glyph atlases, and text into positioned quads. Loading rasterises a
 * fixed range of characters at two heights, or a requested set of icons at one, into a
 * one-byte-per-pixel bitmap and keeps the atlas box and offsets of each glyph. After that the file
 * is no longer needed: text is decoded, measured, wrapped and placed by scaling those stored
 * numbers to the size asked for. Measuring and placing choose the face from the same size, so the
 * widths used for wrapping and alignment agree with the advances used for drawing.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "engine/core/asset.h"

namespace kx {

std::vector<uint32_t> decode_utf8(std::string_view s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence, such as a stray continuation byte.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. 0xC3 0xA9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = extra <= 0 ? c : c & (0x3Fu >> extra);
    // Checked before the loop below so that a sequence cut off by the end of the text is not read
    // past it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skipping just one byte lets decoding pick up again at the next valid character. A
      // truncated pair 0xE2 0x82 therefore yields two replacement characters.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string Font::packaged_path() {
  return content_dir() + "/fonts/DejaVuSans.ttf";
}

Font Font::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("font " + path + ": cannot be read");
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // stb_truetype takes a bare pointer with no length, so the header size has to be checked before
  // the first call.
  if (ttf.size() < 12 || stbtt_GetNumberOfFonts(ttf.data()) < 1)
    throw std::runtime_error("font " + path + ": not a TrueType font");
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    throw std::runtime_error("font " + path + ": not a TrueType font");

  Font f;
  f.atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  stbtt_pack_context pc;
  // Stride 0 means tightly packed rows, and the 2 pixels of padding keep linear filtering from
  // picking up a neighbouring glyph.
  if (!stbtt_PackBegin(&pc, f.atlas_.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr))
    throw std::runtime_error("font " + path + ": cannot make the glyph atlas");
  // Both heights go through one packing context and so share one atlas and one texture.
  for (auto [height, face] : {std::pair{kSmall, &f.small_}, std::pair{kLarge, &f.large_}}) {
    std::array<stbtt_packedchar, kCount> packed{};
    stbtt_PackFontRange(&pc, ttf.data(), 0, height, kFirst, kCount, packed.data());
    // The scale makes ascent minus descent equal to the baked height. Descent is negative, since
    // it lies below the baseline.
    float scale = stbtt_ScaleForPixelHeight(&info, height);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    face->height = height;
    face->ascent = static_cast<float>(ascent) * scale;
    face->descent = static_cast<float>(descent) * scale;
    face->line_gap = static_cast<float>(gap) * scale;
    for (int i = 0; i < kCount; ++i) {
      const auto& p = packed[static_cast<size_t>(i)];
      face->glyphs[static_cast<size_t>(i)] = {static_cast<float>(p.x0),
                                              static_cast<float>(p.y0),
                                              static_cast<float>(p.x1),
                                              static_cast<float>(p.y1),
                                              p.xoff,
                                              p.yoff,
                                              p.xoff2,
                                              p.yoff2,
                                              p.xadvance};
    }
  }
  stbtt_PackEnd(&pc);
  return f;
}

std::string IconFont::packaged_path() {
  return content_dir() + "/fonts/MaterialIcons-Regular.ttf";
}

IconFont IconFont::load(const std::string& path, const std::vector<uint32_t>& code_points) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("icon font " + path + ": cannot be read");
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.size() < 12 || stbtt_GetNumberOfFonts(ttf.data()) < 1 ||
      !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    throw std::runtime_error("icon font " + path + ": not a TrueType font");
  IconFont f;
  // Glyph 0 is the font's "missing" glyph, so such code points are dropped, as are repeats. What
  // remains fixes the order that glyphs_ follows below, which lets one index serve both lists.
  for (uint32_t cp : code_points)
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0 &&
        std::find(f.code_points_.begin(), f.code_points_.end(), cp) == f.code_points_.end())
      f.code_points_.push_back(cp);
  f.atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  // With nothing to pack the blank atlas is still full size, and has() answers false for any code
  // point.
  if (f.code_points_.empty()) return f;
  std::vector<int> cps(f.code_points_.begin(), f.code_points_.end());
  std::vector<stbtt_packedchar> packed(cps.size());
  stbtt_pack_range range{};
  range.font_size = kBaked;
  range.array_of_unicode_codepoints = cps.data();
  range.num_chars = static_cast<int>(cps.size());
  range.chardata_for_range = packed.data();
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, f.atlas_.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr))
    throw std::runtime_error("icon font " + path + ": cannot make the glyph atlas");
  stbtt_PackSetOversampling(&pc, 1, 1);
  const bool fitted = stbtt_PackFontRanges(&pc, ttf.data(), 0, &range, 1) != 0;
  // Ended before the failure check so that the packer's memory is released on the throwing path
  // too.
  stbtt_PackEnd(&pc);
  if (!fitted) throw std::runtime_error("icon font " + path + ": too many icons for the glyph atlas");
  for (const auto& p : packed)
    f.glyphs_.push_back({static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1),
                         static_cast<float>(p.y1), p.xoff, p.yoff, p.xoff2, p.yoff2});
  return f;
}

bool IconFont::has(uint32_t cp) const {
  return std::find(code_points_.begin(), code_points_.end(), cp) != code_points_.end();
}

std::optional<GlyphQuad> IconFont::place(uint32_t cp, const Rect& rect, float size) const {
  auto it = std::find(code_points_.begin(), code_points_.end(), cp);
  if (it == code_points_.end() || size <= 0) return std::nullopt;
  const Baked& g = glyphs_[static_cast<size_t>(it - code_points_.begin())];
  // For example, size 24 gives k = 0.25, a quarter of the baked height.
  const float k = size / kBaked;
  const float w = (g.xoff2 - g.xoff) * k, h = (g.yoff2 - g.yoff) * k;
  const Vec2 c = rect.center();
  GlyphQuad q;
  // The glyph's inked box is what gets centred; its bearings in the font are ignored apart from
  // giving the box its size.
  q.min = {c.x - w * 0.5f, c.y - h * 0.5f};
  q.max = {c.x + w * 0.5f, c.y + h * 0.5f};
  const float inv = 1.0f / kAtlasSize;
  q.uv_min = {g.x0 * inv, g.y0 * inv};
  q.uv_max = {g.x1 * inv, g.y1 * inv};
  return q;
}

// Code points 127 to 159 are control characters and, like those outside the baked range, show as
// '?'. 'A' (65) gives 33, U+2014 gives 31.
int Font::glyph_index(uint32_t cp) {
  if (cp >= static_cast<uint32_t>(kFirst) && cp < static_cast<uint32_t>(kFirst + kCount) &&
      (cp < 127 || cp >= 160))
    return static_cast<int>(cp) - kFirst;
  return '?' - kFirst;
}

float Font::line_height(float size) const {
  const Face& f = face_for(size);
  // Ascent minus descent is the baked height, so this comes to `size` plus the scaled line gap.
  return (f.ascent - f.descent + f.line_gap) * size / f.height;
}

// Expects a single line: a newline here would be measured as a '?'.
float Font::width(std::string_view text, float size) const {
  const Face& f = face_for(size);
  float w = 0;
  for (uint32_t cp : decode_utf8(text)) w += f.glyphs[static_cast<size_t>(glyph_index(cp))].advance;
  return w * size / f.height;
}

std::vector<std::string> Font::wrap(std::string_view text, float size, float max_width) const {
  std::vector<std::string> lines;
  size_t start = 0;
  // The comparison includes the end, so empty text gives one empty line and "a\n" gives "a" and an
  // empty line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      // A line that is still empty takes the word whatever its width, so an overlong word gets a
      // line of its own instead of being lost.
      if (max_width > 0 && !line.empty() && width(candidate, size) > max_width) {
        lines.push_back(line);
        line = std::string(word);
      } else {
        line = std::move(candidate);
      }
      if (sp == std::string_view::npos) break;
      i = sp + 1;
    }
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::vector<GlyphQuad> Font::layout(std::string_view text, float size, const Rect& rect,
                                    TextAnchor alignment) const {
  std::vector<GlyphQuad> out;
  if (size <= 0 || text.empty()) return out;
  const Face& f = face_for(size);
  const float k = size / f.height;
  // A rectangle narrower than one glyph would wrap every word; let such text run over.
  const float wrap_at = rect.size.x >= size ? rect.size.x + 0.5f : 0;
  std::vector<std::string> lines = wrap(text, size, wrap_at);
  const float lh = line_height(size);
  const float block = lh * static_cast<float>(lines.size());
  // Relies on the anchors being numbered row by row from the upper left: 4 gives column 1 and row
  // 1, the centre.
  const int a = static_cast<int>(alignment);
  const int col = a % 3, row = a / 3;  // col: left, centre, right; row: upper, middle, lower
  // The upper edge of the whole block of lines; baselines are counted down from it.
  float top = row == 0 ? rect.max().y : row == 1 ? rect.center().y + block * 0.5f : rect.min.y + block;
  const float inv = 1.0f / kAtlasSize;
  for (size_t li = 0; li < lines.size(); ++li) {
    float baseline = top - f.ascent * k - lh * static_cast<float>(li);
    float w = width(lines[li], size);
    float x = col == 0 ? rect.min.x : col == 1 ? rect.center().x - w * 0.5f : rect.max().x - w;
    for (uint32_t cp : decode_utf8(lines[li])) {
      const Baked& g = f.glyphs[static_cast<size_t>(glyph_index(cp))];
      // Glyphs without ink produce no quad, but the pen still moves on by their advance.
      if (g.x1 > g.x0 && cp != ' ') {
        GlyphQuad q;
        // stb offsets grow downwards from the baseline and screen y grows upwards, so yoff2, the
        // glyph's bottom, gives min. The atlas has v down, so min.y on screen belongs with
        // uv_max.y.
        q.min = {x + g.xoff * k, baseline - g.yoff2 * k};
        q.max = {x + g.xoff2 * k, baseline - g.yoff * k};
        q.uv_min = {g.x0 * inv, g.y0 * inv};
        q.uv_max = {g.x1 * inv, g.y1 * inv};
        out.push_back(q);
      }
      x += g.advance * k;
    }
  }
  return out;
}

}  // namespace kx
