#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <stb/stb_image.h>

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/scalar.h"
#include "engine/render/builtin_pictures.h"
#include "engine/render/image_fill.h"
#include "engine/scene/minimap.h"
#include "engine/scene/screen_overlay.h"
#include "engine/ui/ui.h"

namespace kx {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// Plain colour, no texture fetch: most of the display's area on a software rasteriser.
const char* kFlatFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// The scope mask as geometry: the dark surround between the lens and the rectangle, and
// the reticle. Drawn as a picture it would blend every pixel of the screen; as geometry
// the clear lens costs nothing. Proportions match the built-in scope picture. The lens is
// round at any aspect: it sits in the square of the rectangle's smaller side, centred, and
// the bands beside that square are dark too.
template <class Push>
void scope_geometry(const Rect& full, Color tint, Push&& push) {
  const Color dark{0.03f * tint.r, 0.03f * tint.g, 0.03f * tint.b, tint.a};
  const Color line = dark.with_alpha(0.9f * tint.a);
  const float side = std::min(full.size.x, full.size.y);
  const Rect r{full.center() - Vec2{side, side} * 0.5f, {side, side}};
  auto at = [&](float u, float v) { return Vec2{r.min.x + u * r.size.x, r.min.y + v * r.size.y}; };
  auto tri = [&](Vec2 a, Vec2 b, Vec2 c, Color k) {
    for (Vec2 p : {a, b, c}) push(p, k);
  };
  auto quad = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color k) {
    tri(a, b, c, k);
    tri(a, c, d, k);
  };
  auto box = [&](float u0, float v0, float u1, float v1, Color k) {
    quad(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1), k);
  };
  // The bands beside the square (left and right of it on a wide screen, above and below on
  // a tall one).
  if (r.min.x > full.min.x) {
    quad(full.min, {r.min.x, full.min.y}, {r.min.x, full.max().y}, {full.min.x, full.max().y}, dark);
    quad({r.max().x, full.min.y}, {full.max().x, full.min.y}, full.max(), {r.max().x, full.max().y}, dark);
  }
  if (r.min.y > full.min.y) {
    quad(full.min, {full.max().x, full.min.y}, {full.max().x, r.min.y}, {full.min.x, r.min.y}, dark);
    quad({full.min.x, r.max().y}, {full.max().x, r.max().y}, full.max(), {full.min.x, full.max().y}, dark);
  }
  // A multiple of 8, so that the square's corners (at 45 degrees) are segment ends and
  // every segment's outer edge lies on one side.
  constexpr int kSegments = 96;
  constexpr float kLens = 0.465f;  // lens radius, as a share of the square
  for (int i = 0; i < kSegments; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / kSegments,
          a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
    auto edge = [](float a) {
      float dx = std::cos(a), dy = std::sin(a);
      float t = std::min(std::fabs(dx) > 1e-6f ? 0.5f / std::fabs(dx) : 1e9f,
                         std::fabs(dy) > 1e-6f ? 0.5f / std::fabs(dy) : 1e9f);
      return Vec2{0.5f + dx * t, 0.5f + dy * t};
    };
    Vec2 i0{0.5f + kLens * std::cos(a0), 0.5f + kLens * std::sin(a0)};
    Vec2 i1{0.5f + kLens * std::cos(a1), 0.5f + kLens * std::sin(a1)};
    Vec2 o0 = edge(a0), o1 = edge(a1);
    Vec2 I0 = at(i0.x, i0.y), I1 = at(i1.x, i1.y), O0 = at(o0.x, o0.y), O1 = at(o1.x, o1.y);
    tri(I0, O0, O1, dark);
    tri(I0, O1, I1, dark);
  }
  const float hw = 0.002f, hh = 0.002f;
  box(0.5f - kLens, 0.5f - hh, 0.48f, 0.5f + hh, line);
  box(0.52f, 0.5f - hh, 0.5f + kLens, 0.5f + hh, line);
  box(0.5f - hw, 0.52f, 0.5f + hw, 0.5f + kLens, line);
  box(0.5f - hw, 0.325f, 0.5f + hw, 0.48f, line);
  box(0.5f - 3 * hw, 0.5f - kLens, 0.5f + 3 * hw, 0.325f, line);  // the thick lower post
}

// Decodes a picture into a texture with mipmaps; `opaque` says whether every pixel is (so
// that it is drawn without blending), `size` gives its texels.
GLuint load_picture(const unsigned char* bytes, int len, const std::string& what, bool& opaque, Vec2& size) {
  int w = 0, h = 0, ch = 0;
  stbi_set_flip_vertically_on_load(1);  // rows bottom first, as GL and screen y go
  unsigned char* px = stbi_load_from_memory(bytes, len, &w, &h, &ch, 4);
  if (!px) {
    log_warning("picture " + what + " cannot be decoded: " + stbi_failure_reason());
    return 0;
  }
  GLuint t = gl::make_texture(w, h, px, true);
  size = {static_cast<float>(w), static_cast<float>(h)};
  opaque = true;
  for (size_t i = 3; i < static_cast<size_t>(w) * h * 4 && opaque; i += 4) opaque = px[i] == 255;
  stbi_image_free(px);
  return t;
}

// Every icon the sprite list names.
std::vector<uint32_t> icon_code_points() {
  Sprite::find("");  // reads the sprite list if nothing has yet
  std::vector<uint32_t> out;
  for (const auto& [name, s] : Catalogue<Sprite>::get().items())
    if (s->icon) out.push_back(s->icon);
  return out;
}

GLuint coverage_texture(const std::vector<uint8_t>& coverage, int w, int h) {
  // Coverage as white with coverage alpha tints like any picture.
  std::vector<unsigned char> rgba(coverage.size() * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = coverage[i];
  }
  return gl::make_texture(w, h, rgba.data());
}

}  // namespace

UiRenderer::UiRenderer(const std::string& font_path)
    : font_(Font::load(font_path)), icons_(IconFont::load(IconFont::packaged_path(), icon_code_points())) {
  program_ = gl::make_program(kVertex, kFragment, "user interface");
  flat_program_ = gl::make_program(kVertex, kFlatFragment, "user interface (flat)");
  u_screen_ = glGetUniformLocation(program_, "u_screen");
  u_flat_screen_ = glGetUniformLocation(flat_program_, "u_screen");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glGenSamplers(1, &texel_sampler_);
  glSamplerParameteri(texel_sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(texel_sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(texel_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(texel_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);

  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = gl::make_texture(1, 1, white);
  font_texture_ = coverage_texture(font_.atlas(), font_.atlas_width(), font_.atlas_height());
  icon_texture_ = coverage_texture(icons_.atlas(), icons_.atlas_size(), icons_.atlas_size());
  texels_[font_texture_] = {static_cast<float>(font_.atlas_width()),
                            static_cast<float>(font_.atlas_height())};
  texels_[icon_texture_] = {static_cast<float>(icons_.atlas_size()), static_cast<float>(icons_.atlas_size())};
}

UiRenderer::~UiRenderer() {
  for (auto& [s, p] : pictures_)
    if (p.texture) glDeleteTextures(1, &p.texture);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &font_texture_);
  glDeleteTextures(1, &icon_texture_);
  for (auto& [k, t] : builtin_) glDeleteTextures(1, &t);
  glDeleteSamplers(1, &texel_sampler_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  glDeleteProgram(flat_program_);
}

GLuint UiRenderer::texture_for(const Sprite* s) {
  if (!s) return white_;
  auto it = pictures_.find(s);
  if (it != pictures_.end() && it->second.data == s->bytes.data() && it->second.size == s->bytes.size())
    return it->second.texture ? it->second.texture : builtin(builtin_picture_for(s->name));
  Picture p;
  p.data = s->bytes.data();
  p.size = s->bytes.size();
  if (!s->bytes.empty()) {
    p.texture = load_picture(s->bytes.data(), static_cast<int>(s->bytes.size()), s->name, p.opaque, p.texels);
  } else if (!s->file.empty()) {
    std::string path = content_dir() + "/" + s->file;
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      long n = std::ftell(f);
      std::fseek(f, 0, SEEK_SET);
      bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
      if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
      std::fclose(f);
    }
    if (bytes.empty())
      log_warning("sprite " + s->name + ": picture " + path + " cannot be read");
    else
      p.texture = load_picture(bytes.data(), static_cast<int>(bytes.size()), path, p.opaque, p.texels);
  }
  if (it != pictures_.end() && it->second.texture) {
    opaque_.erase(it->second.texture);
    texels_.erase(it->second.texture);
    glDeleteTextures(1, &it->second.texture);
  }
  if (p.texture && p.opaque) opaque_.insert(p.texture);
  if (p.texture) texels_[p.texture] = p.texels;
  pictures_[s] = p;
  return p.texture ? p.texture : builtin(builtin_picture_for(s->name));
}

GLuint UiRenderer::builtin(BuiltinPicture kind) {
  if (kind == BuiltinPicture::Plain) return white_;
  auto it = builtin_.find(kind);
  if (it != builtin_.end()) return it->second;
  const int size = kind == BuiltinPicture::Scope ? 512 : 128;
  auto px = make_builtin_picture(kind, size);
  // No mipmaps: trilinear fetches are dear on a software rasteriser, and these pictures
  // are smooth enough to scale without them.
  const GLuint t = gl::make_texture(size, size, px.data(), false);
  texels_[t] = {static_cast<float>(size), static_cast<float>(size)};
  return builtin_[kind] = t;
}

void UiRenderer::push(const Vertex& v, GLuint texture, bool blend) {
  if (texture != batch_texture_ || blend != batch_blend_) {
    flush();
    batch_texture_ = texture;
    batch_blend_ = blend;
  }
  batch_.push_back(v);
}

bool UiRenderer::texel_for_pixel(const Vertex* v, size_t count, Vec2 texels) {
  if (count < 3) return false;
  constexpr float kSlack = 1e-3f;  // of a texel: far below what a colour of 8 bits shows
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < kSlack; };
  for (size_t i = 0; i + 2 < count; i += 3) {
    const Vertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
    const float ex = b.x - a.x, ey = b.y - a.y, fx = c.x - a.x, fy = c.y - a.y;
    const float det = ex * fy - fx * ey;
    if (std::fabs(det) < 1e-6f) continue;  // covers no pixels
    const float su = (b.u - a.u) * texels.x, sv = (b.v - a.v) * texels.y;
    const float tu = (c.u - a.u) * texels.x, tv = (c.v - a.v) * texels.y;
    // The texel coordinates' change along the screen's x and y.
    const float du_dx = (su * fy - tu * ey) / det, dv_dx = (sv * fy - tv * ey) / det;
    const float du_dy = (tu * ex - su * fx) / det, dv_dy = (tv * ex - sv * fx) / det;
    if (std::fabs(std::fabs(du_dx) - 1) > 1e-4f || std::fabs(std::fabs(dv_dy) - 1) > 1e-4f ||
        std::fabs(dv_dx) > 1e-4f || std::fabs(du_dy) > 1e-4f)
      return false;
    // A pixel's centre (x + 0.5) falls on a texel's centre (u + 0.5) when u - x (or u + x,
    // mirrored) is whole.
    const float off_u = a.u * texels.x - (du_dx > 0 ? a.x : -a.x);
    const float off_v = a.v * texels.y - (dv_dy > 0 ? a.y : -a.y);
    if (!whole(off_u) || !whole(off_v)) return false;
  }
  return true;
}

void UiRenderer::flush() {
  if (batch_.empty()) return;
  // Opaque plain-colour work skips both the texture fetch and the blend.
  const bool flat = batch_texture_ == white_;
  glUseProgram(flat ? flat_program_ : program_);
  if (batch_blend_)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, batch_texture_);
  // A picture drawn texel for pixel, its texels' centres on the pixels' centres, gives the
  // same colours sampled nearest as filtered, and a software rasteriser fetches one texel
  // a pixel instead of four (and skips the mipmap level).
  bool texel = false;
  if (auto t = texels_.find(batch_texture_); t != texels_.end())
    texel = texel_for_pixel(batch_.data(), batch_.size(), t->second);
  if (texel != texel_bound_) {
    glBindSampler(0, texel ? texel_sampler_ : 0);
    texel_bound_ = texel;
  }
  if (texel) ++stats_.texel_draws;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  double area = 0;
  for (size_t i = 0; i + 2 < batch_.size(); i += 3) {
    const Vertex &a = batch_[i], &b = batch_[i + 1], &c = batch_[i + 2];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
  }
  ++stats_.draws;
  stats_.triangles += static_cast<long>(batch_.size() / 3);
  stats_.pixels += area;
  if (batch_blend_) stats_.blended_pixels += area;
  batch_.clear();
}

void UiRenderer::draw_overlays(Vec2 screen) {
  for (ScreenOverlay* o : engine().find_components<ScreenOverlay>()) {
    if (!o->is_active_and_enabled() || o->intensity <= 0) continue;
    const Color c = o->color;
    const float a = c.a * std::clamp(o->intensity, 0.0f, 1.0f);
    // A fan from the middle of the screen to its rim: with a vignette the tint gathers at
    // the edges and leaves the middle clear.
    const float middle = o->vignette ? 0.0f : a;
    const Vec2 m = screen * 0.5f;
    const Vec2 rim[8] = {{0, 0},          {m.x, 0},      {screen.x, 0}, {screen.x, m.y}, {screen.x, screen.y},
                         {m.x, screen.y}, {0, screen.y}, {0, m.y}};
    for (int i = 0; i < 8; ++i) {
      const Vec2 p = rim[i], q = rim[(i + 1) % 8];
      push({m.x, m.y, 0, 0, c.r, c.g, c.b, middle}, white_, true);
      push({p.x, p.y, 0, 0, c.r, c.g, c.b, a}, white_, true);
      push({q.x, q.y, 0, 0, c.r, c.g, c.b, a}, white_, true);
    }
  }
}

void UiRenderer::draw_minimap(const Minimap& map, const Rect& r) {
  GLuint disc = builtin(BuiltinPicture::Disc);
  auto quad = [&](Vec2 lo, Vec2 hi, Color k) {
    const Vertex a{lo.x, lo.y, 0, 1, k.r, k.g, k.b, k.a}, b{hi.x, lo.y, 1, 1, k.r, k.g, k.b, k.a},
        c{hi.x, hi.y, 1, 0, k.r, k.g, k.b, k.a}, d{lo.x, hi.y, 0, 0, k.r, k.g, k.b, k.a};
    for (const Vertex& v : {a, b, c, a, c, d}) push(v, disc, true);
  };
  quad(r.min, r.max(), map.background_color);
  const Vec2 centre = r.center();
  const float radius = 0.5f * std::min(r.size.x, r.size.y);
  // The player at the middle, in white.
  const float own = 0.05f * radius;
  quad(centre - Vec2{own, own}, centre + Vec2{own, own}, Color::white());
  for (const Minimap::Blip& b : map.blips()) {
    const Vec2 at = centre + b.at * (radius * 0.92f);
    const float half = 0.5f * b.size * 2 * radius;
    quad(at - Vec2{half, half}, at + Vec2{half, half},
         b.on_rim ? b.color.with_alpha(b.color.a * 0.6f) : b.color);
  }
}

void UiRenderer::draw(Vec2 screen) {
  auto glyph = [&](const GlyphQuad& q, Color c, GLuint texture) {
    // Atlases are stored rows top first; v runs down them.
    Vertex a{q.min.x, q.min.y, q.uv_min.x, q.uv_max.y, c.r, c.g, c.b, c.a};
    Vertex b{q.max.x, q.min.y, q.uv_max.x, q.uv_max.y, c.r, c.g, c.b, c.a};
    Vertex d{q.max.x, q.max.y, q.uv_max.x, q.uv_min.y, c.r, c.g, c.b, c.a};
    Vertex f{q.min.x, q.max.y, q.uv_min.x, q.uv_min.y, c.r, c.g, c.b, c.a};
    for (const Vertex& v : {a, b, d, a, d, f}) push(v, texture, true);
  };
  stats_ = {};
  std::vector<UiElement> elements = ui_draw_list();
  bool overlays = false;
  for (ScreenOverlay* o : engine().find_components<ScreenOverlay>())
    overlays = overlays || (o->is_active_and_enabled() && o->intensity > 0);
  if (elements.empty() && !overlays) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(flat_program_);
  glUniform2f(u_flat_screen_, screen.x, screen.y);
  glUseProgram(program_);
  glUniform2f(u_screen_, screen.x, screen.y);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  batch_texture_ = 0;
  batch_blend_ = true;
  texel_bound_ = false;

  draw_overlays(screen);
  for (const UiElement& e : elements) {
    if (auto* img = e.object->get_component<Image>(); img && img->enabled() && img->color.a > 0) {
      const Sprite* sp = img->sprite;
      const bool icon_only = sp && sp->icon && sp->file.empty() && sp->bytes.empty();
      GLuint tex = icon_only ? 0 : texture_for(sp);
      const Color c = img->color;
      if (icon_only) {
        // Nothing but the glyph.
      } else if (tex == builtin(BuiltinPicture::Scope) && img->image_type == ImageType::Simple) {
        scope_geometry(e.rect, c, [&](Vec2 p, Color k) {
          push({p.x, p.y, 0, 0, k.r, k.g, k.b, k.a}, white_, k.a < 1);
        });
      } else {
        const bool blend = c.a < 1 || (tex != white_ && !opaque_.count(tex));
        for (const FillVertex& v : image_fill_triangles(e.rect, *img))
          push({v.position.x, v.position.y, v.uv.x, v.uv.y, c.r, c.g, c.b, c.a}, tex, blend);
      }
      if (sp && sp->icon)
        if (auto q = icons_.place(sp->icon, e.rect, 0.55f * std::min(e.rect.size.x, e.rect.size.y)))
          glyph(*q, c, icon_texture_);
    }
    if (auto* map = e.object->get_component<Minimap>(); map && map->is_active_and_enabled())
      draw_minimap(*map, e.rect);
    if (auto* txt = e.object->get_component<Text>();
        txt && txt->enabled() && !txt->text.empty() && txt->color.a > 0) {
      const float size = static_cast<float>(txt->font_size) * std::fabs(e.frame.scale.y);
      const Color c = txt->color;
      const auto quads = font_.layout(txt->text, size, e.rect, txt->alignment);
      if (txt->shadow_color.a > 0) {
        const float off = std::max(1.0f, size * 0.1f);
        const Color sc = txt->shadow_color.with_alpha(txt->shadow_color.a * c.a);
        for (GlyphQuad q : quads) {
          q.min += Vec2{off, -off};
          q.max += Vec2{off, -off};
          glyph(q, sc, font_texture_);
        }
      }
      for (const GlyphQuad& q : quads) glyph(q, c, font_texture_);
    }
  }
  flush();
  if (texel_bound_) glBindSampler(0, 0);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace kx
