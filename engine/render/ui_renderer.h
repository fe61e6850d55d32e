// Draws the user interface over the scene: first the screen overlays (ScreenOverlay, a tint
// of the whole screen at its intensity), then every element of ui_draw_list() back to
// front: images (sprite pictures tinted by their colour, filled ones partly), minimaps (a
// disc with a dot per marker, engine/scene/minimap.h) and texts in the packaged font.
// Window side only: needs a current OpenGL 3.3 context.
//
// Pictures: a sprite's file (below the content folder) or its in-memory bytes, decoded
// with stb_image; a sprite without either draws a built-in picture guessed from its name
// (builtin_pictures.h), and an image without a sprite a plain rectangle of its colour.
// A sprite with an icon (sprite.h) draws its glyph of the packaged icon font over its
// picture, or alone when it has no file, centred, 55 % of the rectangle's smaller side
// high, in the image's colour. A text with a shadow colour draws its letters once in that
// colour, offset, before drawing them.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/builtin_pictures.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"

namespace kx {

struct Sprite;
struct Rect;
class Minimap;

// What the last draw did (for benchmarks and tests): draw calls, triangles, and the
// pixels their triangles cover, all and blended (overlapping triangles counted each time).
struct UiDrawStats {
  int draws = 0;
  long triangles = 0;
  double pixels = 0;
  double blended_pixels = 0;
  int texel_draws = 0;  // draws of a picture texel for pixel, sampled nearest
};

class UiRenderer {
 public:
  // Throws std::runtime_error when the font or the shaders cannot be made.
  explicit UiRenderer(const std::string& font_path);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws every canvas on a framebuffer of `screen` pixels.
  void draw(Vec2 screen);
  const Font& font() const { return font_; }
  const IconFont& icons() const { return icons_; }
  const UiDrawStats& stats() const { return stats_; }

  // Whether a list of triangles (three vertices each, positions in pixels) lays a texture
  // of `texels` texel for pixel, upright or mirrored but not turned or scaled, with the
  // texels' centres on the pixels' centres: filtering then changes nothing.
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  static bool texel_for_pixel(const Vertex* v, size_t count, Vec2 texels);

 private:
  struct Picture {
    GLuint texture = 0;
    const void* data = nullptr;  // the in-memory bytes it was made from, to see changes
    size_t size = 0;
    bool opaque = false;  // every pixel opaque: drawn without blending
    Vec2 texels;
  };
  GLuint texture_for(const Sprite* s);
  void draw_overlays(Vec2 screen);
  void draw_minimap(const Minimap& map, const Rect& r);
  GLuint builtin(BuiltinPicture kind);
  void push(const Vertex& v, GLuint texture, bool blend);
  void flush();

  Font font_;
  IconFont icons_;
  GLuint program_ = 0, flat_program_ = 0, vao_ = 0, vbo_ = 0;
  GLint u_screen_ = -1, u_flat_screen_ = -1;
  GLuint white_ = 0, font_texture_ = 0, icon_texture_ = 0;
  std::map<BuiltinPicture, GLuint> builtin_;
  std::map<const Sprite*, Picture> pictures_;
  std::set<GLuint> opaque_;        // textures of opaque pictures
  std::map<GLuint, Vec2> texels_;  // the size of every texture but the plain one
  GLuint texel_sampler_ = 0;       // samples the nearest texel of the full-size level
  bool texel_bound_ = false;
  std::vector<Vertex> batch_;
  GLuint batch_texture_ = 0;
  bool batch_blend_ = true;
  UiDrawStats stats_;
};

}  // namespace kx
