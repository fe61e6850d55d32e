/*
 * Runs the engine's window for a number of frames, reads the screenshot back as pixels and checks
 * that named elements of the display can be seen in them. A test calls shoot first and
 * expect_drawn after it, while the scene is still loaded, because rectangles and colours are taken
 * from the live objects and only the pixels from the picture. Pictures are held bottom row first
 * so that y grows upwards as in the screen rectangles, and push_mouse turns y round again for SDL.
 * Input helpers only queue events, so they belong in the callback that shoot runs during the
 * frames.
 */
#include "tests/engine/render/window_fixture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <stb/stb_image.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace kx::testing {

// Coordinates outside the picture read the nearest edge pixel. The picture must hold at least one
// pixel.
Color Picture::at(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

namespace {
template <class F>
void each(const Picture& pic, const Rect& r, F&& f) {
  int x0 = std::max(0, static_cast<int>(std::ceil(r.min.x))),
      y0 = std::max(0, static_cast<int>(std::ceil(r.min.y)));
  int x1 = std::min(pic.width, static_cast<int>(r.max().x)),
      y1 = std::min(pic.height, static_cast<int>(r.max().y));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) f(pic.at(x, y));
}
}  // namespace

Color Picture::mean(const Rect& r) const {
  double s[3] = {0, 0, 0};
  size_t n = 0;
  each(*this, r, [&](Color c) {
    s[0] += c.r;
    s[1] += c.g;
    s[2] += c.b;
    ++n;
  });
  // Alpha 0 marks a rectangle that held no pixels; a measured mean has alpha 1.
  if (n == 0) return Color::clear();
  return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n), 1};
}

// One channel more than 0.1 away is enough to count a pixel as unlike. A rectangle without pixels
// gives 0.
float Picture::share_unlike(const Rect& r, Color bg) const {
  size_t n = 0, unlike = 0;
  each(*this, r, [&](Color c) {
    ++n;
    if (std::fabs(c.r - bg.r) > 0.1f || std::fabs(c.g - bg.g) > 0.1f || std::fabs(c.b - bg.b) > 0.1f)
      ++unlike;
  });
  return n ? static_cast<float>(unlike) / static_cast<float>(n) : 0;
}

int Picture::colours(const Rect& r) const {
  std::set<int> seen;
  each(*this, r, [&](Color c) {
    // Each channel is cut to 32 levels and packed into 15 bits, so slight shading does not count
    // as a new colour: 0.50 and 0.51 both become level 15.
    seen.insert((static_cast<int>(c.r * 31) << 10) | (static_cast<int>(c.g * 31) << 5) |
                static_cast<int>(c.b * 31));
  });
  return static_cast<int>(seen.size());
}

Picture read_picture(const std::string& png) {
  Picture p;
  int ch = 0;
  // The flag is global to stb_image, so it is set before each load instead of relying on an
  // earlier one.
  stbi_set_flip_vertically_on_load(1);
  unsigned char* px = stbi_load(png.c_str(), &p.width, &p.height, &ch, 3);
  if (!px) return p;
  p.rgb.assign(px, px + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(px);
  return p;
}

void WindowTest::SetUp() {
  EngineTest::SetUp();
  out_dir_ = data_dir_ + "/shots";
  std::filesystem::create_directories(out_dir_);
  options_.width = 1280;
  options_.height = 720;
  options_.audio = true;
  // Must match the window size above, or positions on the screen would be worked out for another
  // size than the picture's.
  input().set_screen_size({1280, 720});
}

void WindowTest::TearDown() {
  EngineTest::TearDown();
}

Picture WindowTest::shoot(int frames, std::function<void(int)> on_frame) {
  // A copy, so the frame count, file and callback of one shot do not carry over to the next.
  WindowOptions o = options_;
  o.frames = frames;
  o.screenshot = out_dir_ + "/shot" + std::to_string(shots_++) + ".png";
  o.on_frame = std::move(on_frame);
  int status = run_window(o);
  // A fatal assertion cannot be used in a function that returns a value, so a failed run is
  // recorded and the test goes on.
  EXPECT_EQ(status, kWindowOk) << "the window run failed";
  // KX_KEEP_SHOTS=DIR keeps the pictures for a person to look at.
  if (const char* keep = std::getenv("KX_KEEP_SHOTS")) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterised tests contain slashes, which would be taken for folders.
    std::replace(name.begin(), name.end(), '/', '_');
    // Errors of the copying end up here and are dropped: keeping pictures must not decide whether
    // a test passes.
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    std::filesystem::copy_file(o.screenshot,
                               std::string(keep) + "/" + name + "_" + std::to_string(shots_ - 1) + ".png",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  return read_picture(o.screenshot);
}

// A missing element records a failure and gives an empty rectangle, so the caller carries on.
Rect WindowTest::rect_of(const std::string& path) {
  Object* o = eng().find(path);
  EXPECT_NE(o, nullptr) << path << " is not in the scene";
  if (!o) return {};
  auto r = ui_screen_rect(*o);
  EXPECT_TRUE(r.has_value()) << path << " is not under a canvas";
  return r ? *r : Rect{};
}

}  // namespace kx::testing

#include <SDL2/SDL.h>

#include <map>

#include "engine/core/asset.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace kx::testing {

namespace {
// Pixels of colour `c`: exactly (texts), or `c` darkened by a picture's shading (images:
// the built-in panels and discs are mid-toned, with darker rims).
size_t count_like(const Picture& pic, const Rect& r, Color c, float tol, bool shaded, size_t* total) {
  size_t n = 0, hit = 0;
  const float cc = c.r * c.r + c.g * c.g + c.b * c.b;
  each(pic, r, [&](Color p) {
    ++n;
    float k = 1;
    // Finds the brightness at which c comes closest to the pixel. For c (0.8, 0.4, 0.2) and pixel
    // (0.4, 0.2, 0.1) it is 0.42 / 0.84 = 0.5, an exact match. The lower limit keeps nearly black
    // pixels from passing as a bright colour, and the check on cc avoids dividing by zero for
    // black.
    if (shaded && cc > 1e-4f) k = std::clamp((p.r * c.r + p.g * c.g + p.b * c.b) / cc, 0.4f, 1.0f);
    if (std::fabs(p.r - c.r * k) <= tol && std::fabs(p.g - c.g * k) <= tol && std::fabs(p.b - c.b * k) <= tol)
      ++hit;
  });
  if (total) *total = n;
  return hit;
}
// The share of a picture's opaque pixels (alpha above 0.95) that the screen shows, tinted
// by `tint`, where `rect` (the element's whole rectangle; `on` its part on the screen) puts
// them, leaving out the pixels inside `skip` (an icon drawn over the picture). Pictures are
// read once per file.
float picture_share(const Picture& pic, const Rect& on, const Rect& rect, const std::string& file, Color tint,
                    const Rect& skip) {
  static std::map<std::string, Picture> pictures;  // RGBA kept as RGB + alpha
  static std::map<std::string, std::vector<unsigned char>> alphas;
  // A load that fails is stored too, so the file is not tried again in this process.
  if (!pictures.count(file)) {
    Picture p;
    int ch = 0;
    stbi_set_flip_vertically_on_load(1);
    if (unsigned char* px = stbi_load(file.c_str(), &p.width, &p.height, &ch, 4)) {
      std::vector<unsigned char> a;
      for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
        p.rgb.insert(p.rgb.end(), {px[i * 4], px[i * 4 + 1], px[i * 4 + 2]});
        a.push_back(px[i * 4 + 3]);
      }
      stbi_image_free(px);
      alphas[file] = std::move(a);
    }
    pictures[file] = std::move(p);
  }
  const Picture& src = pictures[file];
  const auto& alpha = alphas[file];
  if (src.width == 0) return 0;
  size_t opaque = 0, seen = 0;
  for (int y = static_cast<int>(std::ceil(on.min.y)); y < static_cast<int>(on.max().y); ++y)
    for (int x = static_cast<int>(std::ceil(on.min.x)); x < static_cast<int>(on.max().x); ++x) {
      if (skip.contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) continue;
      // Measured against the whole rectangle, not the visible part, so an element half off the
      // screen is compared with the right half of its picture. With rect from x -100 to 100 and a
      // source 50 wide, screen column 0 reads source column 25.
      const float u = (static_cast<float>(x) + 0.5f - rect.min.x) / rect.size.x;
      const float v = (static_cast<float>(y) + 0.5f - rect.min.y) / rect.size.y;
      const int sx = std::clamp(static_cast<int>(u * static_cast<float>(src.width)), 0, src.width - 1);
      const int sy = std::clamp(static_cast<int>(v * static_cast<float>(src.height)), 0, src.height - 1);
      // 243 of 255 is the first step above 0.95. Fainter pixels are mixed with what lies behind
      // and have no colour to predict.
      if (alpha[static_cast<size_t>(sy) * src.width + sx] < 243) continue;
      ++opaque;
      // Filtering and rounding may move an edge by a pixel: a neighbour may show it.
      const Color want = src.at(sx, sy);
      bool shown = false;
      for (int dy = -1; dy <= 1 && !shown; ++dy)
        for (int dx = -1; dx <= 1 && !shown; ++dx) {
          const int px = std::clamp(x + dx, 0, pic.width - 1), py = std::clamp(y + dy, 0, pic.height - 1);
          const Color got = pic.at(px, py);
          shown = std::fabs(got.r - want.r * tint.r) < 0.16f && std::fabs(got.g - want.g * tint.g) < 0.16f &&
                  std::fabs(got.b - want.b * tint.b) < 0.16f;
        }
      seen += shown;
    }
  return opaque ? static_cast<float>(seen) / static_cast<float>(opaque) : 0;
}

}  // namespace

// A fatal assertion here leaves only this function; the calling test goes on to its next element.
void expect_drawn(const Picture& pic, const std::string& path) {
  Object* o = Engine::get().find(path);
  ASSERT_NE(o, nullptr) << path << " is not in the scene";
  ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not active";
  auto rect = ui_screen_rect(*o);
  ASSERT_TRUE(rect) << path << " is not under a canvas";
  Rect on = Rect::from_corners({std::max(0.0f, rect->min.x), std::max(0.0f, rect->min.y)},
                               {std::min(static_cast<float>(pic.width), rect->max().x),
                                std::min(static_cast<float>(pic.height), rect->max().y)});
  ASSERT_GT(on.size.x * on.size.y, 4) << path << " lies off the screen: " << rect->min.x << "," << rect->min.y
                                      << " size " << rect->size.x << "x" << rect->size.y;
  bool checked = false;
  // A translucent image is skipped, as its colour on the screen depends on what is behind it.
  if (auto* img = o->get_component<Image>(); img && img->enabled() && img->color.a > 0.95f) {
    checked = true;
    const Sprite* sp = img->sprite;
    // The square an icon is drawn in: centred, 55 % of the rectangle's smaller side.
    const float icon_side = sp && sp->icon ? 0.55f * std::min(rect->size.x, rect->size.y) : 0;
    const Rect icon_square{rect->center() - Vec2{icon_side, icon_side} * 0.5f, {icon_side, icon_side}};
    // A picture file takes precedence over an icon. The icon's square is then left out, because
    // the icon hides the picture there.
    if (sp && !sp->file.empty()) {
      // A picture: where it is opaque, the screen shows it tinted by the image's colour.
      float share = picture_share(pic, on, *rect, content_dir() + "/" + sp->file, img->color, icon_square);
      EXPECT_GT(share, 0.5f) << path << ": its picture " << sp->file << " does not show in its rectangle ("
                             << share * 100 << " % of its opaque pixels seen)";
    } else if (sp && sp->icon) {
      size_t hits = count_like(pic, on, img->color, 0.15f, false, nullptr);
      EXPECT_GE(hits, 15u) << path << ": no pixels of its icon's colour";
    } else {
      // A plain panel may be largely covered by its children, so a fifth of the rectangle in its
      // colour, shading allowed, is enough.
      size_t n = 0;
      size_t hits = count_like(pic, on, img->color, 0.12f, true, &n);
      float share = n ? static_cast<float>(hits) / static_cast<float>(n) : 0;
      EXPECT_GT(share, 0.2f) << path << ": too few pixels of its image colour (" << img->color.r << ", "
                             << img->color.g << ", " << img->color.b << ") in its rectangle; mean seen "
                             << pic.mean(on).r << ", " << pic.mean(on).g << ", " << pic.mean(on).b;
    }
  }
  // Not an alternative to the image: an object with both must pass both checks.
  if (auto* txt = o->get_component<Text>();
      txt && txt->enabled() && !txt->text.empty() && txt->color.a > 0.95f) {
    checked = true;
    size_t n = 0;
    size_t hits = count_like(pic, on, txt->color, 0.2f, false, &n);
    float share = n ? static_cast<float>(hits) / static_cast<float>(n) : 0;
    // Letters fill little of their rectangle, so a small number of pixels is asked for, not a
    // share. The upper limit below catches a rectangle filled with the text's colour, where no
    // letter could be read.
    EXPECT_GE(hits, 15u) << path << ": no pixels of its text colour for \"" << txt->text << "\"";
    EXPECT_LT(share, 0.9f) << path << ": its rectangle is one flat colour, no letters in \"" << txt->text
                           << "\"";
  }
  EXPECT_TRUE(checked) << path << " has no opaque image or text to look for";
}

void push_mouse(Vec2 p, bool down, Vec2 screen) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.which = 0;
  e.button.x = static_cast<int>(p.x);
  // SDL counts y from the top: on a screen 720 high, a point at y 700 is sent as 20.
  e.button.y = static_cast<int>(screen.y - p.y);
  e.button.windowID = 0;
  SDL_PushEvent(&e);
}

// Sends one half of a key stroke, so a press needs a second call with down false. Only the key
// code is filled in, not the scancode.
void push_key(int sdl_keycode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sdl_keycode;
  e.key.windowID = 0;
  SDL_PushEvent(&e);
}

}  // namespace kx::testing
