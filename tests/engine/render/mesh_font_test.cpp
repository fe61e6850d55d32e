// Meshes and text layout, the CPU halves of drawing.
#include <gtest/gtest.h>

#include "engine/render/font.h"
#include "engine/render/image_fill.h"
#include "engine/render/mesh.h"
#include "engine/render/ui_renderer.h"

namespace kx {
namespace {

// The window culls back faces: a triangle wound against its normals would vanish from
// the front and show from behind.
TEST(Meshes, EveryTriangleFacesOutwardWithItsNormals) {
  for (const char* name :
       {"box", "sphere", "capsule", "cylinder", "plane", "AISoldier", "Sniper_Gun", "Chopper", "GunTruck"}) {
    MeshData m = make_mesh(name);
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    int wrong = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex& a = m.vertices[m.indices[i]];
      const MeshVertex& b = m.vertices[m.indices[i + 1]];
      const MeshVertex& c = m.vertices[m.indices[i + 2]];
      if (dot(cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) <= 0)
        ++wrong;
    }
    EXPECT_EQ(wrong, 0) << name << ": triangles wound against their normals";
  }
}

TEST(Meshes, PrimitivesHaveTheirDocumentedSizes) {
  struct Case {
    const char* name;
    Vec3 size;
  };
  for (const Case& c : {Case{"box", {1, 1, 1}}, Case{"sphere", {1, 1, 1}}, Case{"capsule", {1, 2, 1}},
                        Case{"cylinder", {1, 2, 1}}, Case{"plane", {10, 0, 10}}}) {
    MeshData m = make_mesh(c.name);
    Vec3 size = m.bounds_max - m.bounds_min;
    // Round shapes are polygons: their extent falls short of the diameter by a little.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 0.02f) << c.name << " axis " << i;
  }
}

TEST(Meshes, ModelNamesPickTheirModel) {
  struct Case {
    const char* name;
    ModelKind kind;
  };
  for (const Case& c : {Case{"AIcharacter1_Soldier", ModelKind::Soldier}, Case{"Gunman", ModelKind::Soldier},
                        Case{"VulcanGun", ModelKind::Gun}, Case{"Chopper", ModelKind::Helicopter},
                        Case{"GunTruck_Ammo", ModelKind::Vehicle}, Case{"Panzer", ModelKind::Vehicle},
                        Case{"Crate", ModelKind::Box}})
    EXPECT_EQ(model_kind(c.name), c.kind) << c.name;
}

class FontLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = new Font(Font::load(Font::packaged_path())); }
  static void TearDownTestSuite() { delete font_; }
  static Rect bounds(const std::vector<GlyphQuad>& qs) {
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const auto& q : qs) {
      lo = {std::min(lo.x, q.min.x), std::min(lo.y, q.min.y)};
      hi = {std::max(hi.x, q.max.x), std::max(hi.y, q.max.y)};
    }
    return Rect::from_corners(lo, hi);
  }
  static Font* font_;
};
Font* FontLayout::font_ = nullptr;

TEST_F(FontLayout, AlignmentPlacesTextInItsRectangle) {
  const Rect box{{100, 100}, {400, 200}};
  struct Case {
    TextAnchor a;
    int col, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
  };
  for (const Case& c : {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1},
                        Case{TextAnchor::LowerRight, 2, 2}, Case{TextAnchor::UpperRight, 2, 0},
                        Case{TextAnchor::LowerLeft, 0, 2}}) {
    Rect r = bounds(font_->layout("SCORE 120", 24, box, c.a));
    ASSERT_GT(r.size.x, 60) << "nothing laid out";
    EXPECT_TRUE(r.min.x >= box.min.x - 2 && r.max().x <= box.max().x + 2 && r.min.y >= box.min.y - 8 &&
                r.max().y <= box.max().y + 2)
        << static_cast<int>(c.a) << ": text leaves its rectangle";
    float x = c.col == 0   ? r.min.x - box.min.x
              : c.col == 1 ? r.center().x - box.center().x
                           : box.max().x - r.max().x;
    EXPECT_NEAR(x, 0, c.col == 1 ? 2 : 4) << static_cast<int>(c.a) << ": horizontal placement";
    float y = c.row == 0   ? box.max().y - r.max().y
              : c.row == 1 ? r.center().y - box.center().y
                           : r.min.y - box.min.y;
    EXPECT_NEAR(y, 0, 8) << static_cast<int>(c.a) << ": vertical placement";
  }
}

TEST_F(FontLayout, LongTextWrapsAtWordsAndNewlinesAlwaysBreak) {
  auto lines = font_->wrap("GET MORE TIME NOW!", 24, font_->width("GET MORE TIME", 24) + 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"GET MORE TIME", "NOW!"}));
  EXPECT_EQ(font_->wrap("KILLS\n12", 24, 0), (std::vector<std::string>{"KILLS", "12"}));
  // A word longer than the line keeps its own line instead of vanishing.
  EXPECT_EQ(font_->wrap("KORVANTIX", 24, 10), (std::vector<std::string>{"KORVANTIX"}));
  EXPECT_EQ(decode_utf8("a\xC3\xA9\xFF"), (std::vector<uint32_t>{'a', 0xE9, 0xFFFD}));
}

TEST(IconFont, PacksTheIconsAskedForAndCentresThem) {
  // gps_fixed and pause of the packaged icon font; U+0041 is a letter it lacks.
  IconFont f = IconFont::load(IconFont::packaged_path(), {0xe1b3, 0xe034, 0x41});
  EXPECT_TRUE(f.has(0xe1b3));
  EXPECT_TRUE(f.has(0xe034));
  EXPECT_FALSE(f.has(0x41));
  EXPECT_FALSE(f.place(0x41, {{0, 0}, {100, 100}}, 60));
  auto q = f.place(0xe1b3, {{100, 200}, {100, 100}}, 60);
  ASSERT_TRUE(q);
  EXPECT_NEAR((q->min.x + q->max.x) / 2, 150, 0.5f);
  EXPECT_NEAR((q->min.y + q->max.y) / 2, 250, 0.5f);
  EXPECT_GT(q->max.x - q->min.x, 30) << "the icon is drawn far smaller than asked";
  EXPECT_LE(q->max.x - q->min.x, 61);
  // The glyph has ink in the atlas where its quad points.
  int ink = 0;
  for (int y = static_cast<int>(q->uv_min.y * f.atlas_size()); y < q->uv_max.y * f.atlas_size(); ++y)
    for (int x = static_cast<int>(q->uv_min.x * f.atlas_size()); x < q->uv_max.x * f.atlas_size(); ++x)
      ink += f.atlas()[static_cast<size_t>(y) * f.atlas_size() + x] > 128;
  EXPECT_GT(ink, 100);
  EXPECT_THROW(IconFont::load("/nonexistent/icons.ttf", {0xe1b3}), std::runtime_error);
}

TEST(ImageFill, FilledImagesShowTheirShare) {
  const Rect r{{0, 0}, {200, 100}};
  auto area = [](const std::vector<FillVertex>& t) {
    float a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      Vec2 u = t[i + 1].position - t[i].position, v = t[i + 2].position - t[i].position;
      a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
  };
  for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
                       FillMethod::Radial180, FillMethod::Radial360})
    for (float f : {0.0f, 0.3f, 1.0f})
      for (int origin = 0; origin < 4; ++origin) {
        auto t = image_fill_triangles(r, ImageType::Filled, m, f, origin, origin % 2 == 0);
        // Radial shares are of the swept angle; over a rectangle seen from its centre the
        // area share matches it only at 0, 1 and on the symmetric halves, so check those
        // for radial fills and the exact share for linear ones.
        if (m == FillMethod::Horizontal || m == FillMethod::Vertical || f != 0.3f) {
          EXPECT_NEAR(area(t), 20000 * f, 20) << static_cast<int>(m) << " fill " << f << " origin " << origin;
        }
        for (const auto& v : t) {
          EXPECT_TRUE(r.contains(v.position)) << "a fill leaves its rectangle";
        }
      }
  // Radial360 at one half from the bottom, clockwise, covers the left half.
  auto half = image_fill_triangles(r, ImageType::Filled, FillMethod::Radial360, 0.5f, 0, true);
  EXPECT_NEAR(area(half), 10000, 20);
  for (const auto& v : half) EXPECT_LE(v.position.x, 100.01f);
  // A simple image ignores its fill amount.
  EXPECT_NEAR(area(image_fill_triangles(r, ImageType::Simple, FillMethod::Horizontal, 0.1f, 0, true)), 20000,
              1);
}

// A picture drawn texel for pixel is sampled nearest (one texel a pixel); anything else,
// sampled so, would come out blocky or shifted by half a texel.
TEST(InterfacePictures, OnlyTexelForPixelOnTexelCentresCountsAsUnfiltered) {
  using V = UiRenderer::Vertex;
  struct Case {
    const char* what;
    float x, y, w, h;      // the rectangle on the screen, in pixels
    float u0, v0, u1, v1;  // the texture coordinates at its corners
    float tw, th;          // the texture's size
    bool turned;           // u runs up the screen and v across
    bool expected;
  };
  const Case cases[] = {
      {"the whole screen, picture of its size", 0, 0, 1280, 720, 0, 0, 1, 1, 1280, 720, false, true},
      {"at a whole pixel", 10, 20, 100, 50, 0, 0, 1, 1, 100, 50, false, true},
      {"half a pixel off", 10.5f, 20, 100, 50, 0, 0, 1, 1, 100, 50, false, false},
      {"a quarter texel off", 10, 20, 100, 50, 0.0025f, 0, 1.0025f, 1, 100, 50, false, false},
      {"twice its size", 0, 0, 200, 100, 0, 0, 1, 1, 100, 50, false, false},
      {"half its size", 0, 0, 50, 25, 0, 0, 1, 1, 100, 50, false, false},
      {"one way only", 0, 0, 100, 100, 0, 0, 1, 1, 100, 50, false, false},
      {"upside down", 10, 20, 100, 50, 0, 1, 1, 0, 100, 50, false, true},
      {"part of a larger picture", 10, 20, 100, 50, 0.25f, 0.5f, 0.75f, 1, 200, 100, false, true},
      {"turned a quarter", 0, 0, 50, 100, 0, 0, 1, 1, 100, 50, true, false},
  };
  for (const Case& c : cases) {
    auto at = [&](float sx, float sy) {
      // sx, sy: 0 or 1 across the rectangle.
      const float s = c.turned ? sy : sx, t = c.turned ? sx : sy;
      return V{
          c.x + sx * c.w, c.y + sy * c.h, c.u0 + s * (c.u1 - c.u0), c.v0 + t * (c.v1 - c.v0), 1, 1, 1, 1};
    };
    const V a = at(0, 0), b = at(1, 0), d = at(1, 1), e = at(0, 1);
    const V tris[] = {a, b, d, a, d, e};
    EXPECT_EQ(UiRenderer::texel_for_pixel(tris, 6, {c.tw, c.th}), c.expected) << c.what;
  }
  EXPECT_FALSE(UiRenderer::texel_for_pixel(nullptr, 0, {1, 1})) << "nothing drawn";
}

}  // namespace
}  // namespace kx
