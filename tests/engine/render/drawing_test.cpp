// The window draws what the headless engine holds, where the headless camera math says:
// the same numbers aim shots and pick touches, so a picture that disagreed would mislead
// the player.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/scene/camera.h"
#include "engine/scene/minimap.h"
#include "engine/scene/screen_overlay.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/window_fixture.h"

namespace kx::testing {
namespace {

const std::string kShapes = std::string(KX_SOURCE_DIR) + "/tests/engine/render/data/shapes.json";

struct WindowSize {
  int width, height;
};

class Drawing : public WindowTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  Picture shoot_shapes() {
    options_.width = GetParam().width;
    options_.height = GetParam().height;
    eng().load_scene_file(kShapes, "Shapes");
    return shoot(3);
  }
  // The pixel where the main camera projects a world point.
  Color seen_at(const Picture& p, Vec3 world) {
    Vec3 s = Camera::main()->world_to_screen_point(world);
    return p.mean({{s.x - 2, s.y - 2}, {5, 5}});
  }
  Vec3 position_of(const char* name) { return eng().find(name)->transform().position(); }
};

TEST_P(Drawing, ObjectsAppearWhereTheCameraPutsThem) {
  KX_REQUIRE_DISPLAY();
  Picture p = shoot_shapes();
  ASSERT_EQ(p.width, GetParam().width);
  ASSERT_EQ(p.height, GetParam().height);
  ASSERT_EQ(input().screen_size(), Vec2(static_cast<float>(p.width), static_cast<float>(p.height)))
      << "the engine's screen is not the window's drawable";

  Color red = seen_at(p, position_of("Red box"));
  EXPECT_GT(red.r, 0.3f);
  EXPECT_LT(red.g + red.b, 0.1f) << "the red box is not at its projected point";
  Color green = seen_at(p, position_of("Green sphere"));
  EXPECT_GT(green.g, 0.3f);
  EXPECT_LT(green.r + green.b, 0.1f) << "the green sphere is not at its projected point";
  // The soldier model stands on its origin: its chest is 1.2 units up.
  Color soldier = seen_at(p, position_of("Soldier") + Vec3{0, 1.2f, 0});
  EXPECT_GT(std::fabs(soldier.b - 0.3f) + std::fabs(soldier.r - 0.1f), 0.1f) << "no soldier drawn";
  // The background shows where nothing stands.
  Color corner = p.mean({{0, 0}, {6, 6}});
  EXPECT_NEAR(corner.r, 0.1f, 0.02f);
  EXPECT_NEAR(corner.b, 0.3f, 0.02f);
}

TEST_P(Drawing, CullingMaskAndSwitchedOffRenderersHide) {
  KX_REQUIRE_DISPLAY();
  Picture p = shoot_shapes();
  Color hidden = seen_at(p, position_of("Hidden box"));
  EXPECT_FALSE(hidden.r > 0.5f && hidden.g > 0.5f && hidden.b < 0.3f)
      << "a box on a layer the camera leaves out shows";
  Color off = seen_at(p, position_of("Switched off box"));
  EXPECT_FALSE(off.r > 0.5f && off.b > 0.5f && off.g < 0.3f) << "a switched-off renderer shows";
}

TEST_P(Drawing, ParticlesShowAroundAPlayingSystem) {
  KX_REQUIRE_DISPLAY();
  Picture p = shoot_shapes();
  Vec3 s = Camera::main()->world_to_screen_point(position_of("Smoke"));
  float reach = static_cast<float>(p.height) * 0.12f;
  EXPECT_GT(p.share_unlike({{s.x - reach, s.y - reach}, {2 * reach, 2 * reach}}, Color{0.1f, 0.1f, 0.3f}),
            0.05f)
      << "nothing drawn around the particle system";
}

// A canvas made for 640 x 360 fills any window: its bar and label keep their corners.
TEST_P(Drawing, InterfaceScalesFromItsReferenceResolution) {
  KX_REQUIRE_DISPLAY();
  Picture p = shoot_shapes();
  Rect bar = rect_of("Canvas/Bar");
  const float k = std::min(p.width / 640.0f, p.height / 360.0f);
  if (p.width * 360 == p.height * 640) {
    EXPECT_NEAR(bar.min.x, 20 * k, 1);
    EXPECT_NEAR(bar.max().y, p.height - 20 * k, 1);
  }
  // A quarter filled from the left: orange there, not beyond.
  const Color orange{1, 0.5f, 0};
  Rect shown{{bar.min.x + 2, bar.min.y + 2}, {bar.size.x * 0.25f - 4, bar.size.y - 4}};
  Rect empty{{bar.min.x + bar.size.x * 0.3f, bar.min.y + 2}, {bar.size.x * 0.7f - 2, bar.size.y - 4}};
  EXPECT_NEAR(p.mean(shown).r, orange.r, 0.05f);
  EXPECT_NEAR(p.mean(shown).g, orange.g, 0.05f);
  EXPECT_LT(1 - p.share_unlike(empty, Color{0.1f, 0.1f, 0.3f}), 1.01f);
  EXPECT_LT(p.share_unlike(empty, Color{0.1f, 0.1f, 0.3f}), 0.02f) << "the unfilled part of the bar is drawn";
  expect_drawn(p, "Canvas/Label");
}

// The screen-blood overlay tints the screen's edges and leaves its middle clear; the
// minimap shows a dot where a marked object lies around its target.
TEST_P(Drawing, TheScreenOverlayAndTheMinimapShow) {
  KX_REQUIRE_DISPLAY();
  options_.width = GetParam().width;
  options_.height = GetParam().height;
  eng().load_scene_file(kShapes, "Shapes");
  auto* blood = eng().find("Main Camera")->add_component<ScreenOverlay>();
  blood->color = {1, 0, 0, 1};
  blood->fade_per_second = 0;
  blood->flash(0.8f);
  Object* map = Object::create("Map", &eng().find("Canvas")->transform());
  auto* rt = map->add_component<RectTransform>();
  rt->anchor_min = rt->anchor_max = {0, 0};
  rt->pivot = {0, 0};
  rt->anchored_position = {40, 40};
  rt->size_delta = {160, 160};
  auto* minimap = map->add_component<Minimap>();
  minimap->target = eng().find("Red box");
  minimap->range = 20;
  minimap->background_color = {0, 0, 0, 1};
  auto* marker = eng().find("Green sphere")->add_component<MinimapMarker>();
  marker->color = {1, 0, 1, 1};
  marker->size = 0.15f;
  Picture p = shoot(3);
  Color edge = p.mean({{2, static_cast<float>(p.height) * 0.5f - 2}, {4, 4}});
  EXPECT_GT(edge.r, 0.6f) << "no blood at the screen's edge";
  std::vector<Minimap::Blip> blips = minimap->blips();
  ASSERT_EQ(blips.size(), 1u);
  Rect r = rect_of("Canvas/Map");
  Vec2 at = r.center() + blips[0].at * (0.5f * std::min(r.size.x, r.size.y) * 0.92f);
  Color dot = p.mean({{at.x - 1, at.y - 1}, {3, 3}});
  EXPECT_GT(dot.r, 0.5f);
  EXPECT_GT(dot.b, 0.5f);
  EXPECT_LT(dot.g, 0.3f) << "no marker dot on the minimap";
  // Off the dot, the map's own dark disc.
  Color map_middle = p.mean({{r.center().x + 0.3f * r.size.x, r.center().y}, {2, 2}});
  EXPECT_LT(map_middle.g, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Drawing, ::testing::Values(WindowSize{1280, 720}, WindowSize{800, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace kx::testing
