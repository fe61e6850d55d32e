// The sun's shadows follow what casts them: a caster that stands still long enough is kept
// in a shadow map of its own, and moving it again must move its shadow, not leave the old
// one behind.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/scene/camera.h"
#include "tests/engine/render/window_fixture.h"

namespace kx::testing {
namespace {

const std::string kYard = std::string(KX_SOURCE_DIR) + "/tests/engine/render/data/shadow_yard.json";

class Shadows : public WindowTest {
 protected:
  // The brightness of the ground seen under a world point.
  static float ground_at(const Picture& p, Vec3 world) {
    Vec3 s = Camera::main()->world_to_screen_point(world);
    Color c = p.mean({{s.x - 3, s.y - 3}, {7, 7}});
    return c.r + c.g + c.b;
  }
};

TEST_F(Shadows, ACasterThatMovesAfterRestingTakesItsShadowAlong) {
  KX_REQUIRE_DISPLAY();
  // The sun straight above: each box shades the ground right under it. The pillar rests
  // for 60 frames (long enough to be kept), then moves 8 units to the side; the block
  // moves every frame, then stops where the pillar stood.
  struct Step {
    int frame;
    const char* name;
    Vec3 to;
  };
  const Step steps[] = {{60, "Pillar", {-4, 3, 8}}, {70, "Block", {-4, 3, 0}}};
  eng().load_scene_file(kYard, "Shadow yard");
  Picture p = shoot(80, [&](int frame) {
    for (const Step& s : steps)
      if (frame == s.frame) eng().find(s.name)->transform().set_position(s.to);
    if (frame < 70)
      eng().find("Block")->transform().set_position({4, 3, static_cast<float>(frame % 5) * 0.1f});
  });
  const float open = ground_at(p, {10, 0, 4});
  EXPECT_GT(open, 1.2f) << "the open ground is not lit";
  EXPECT_LT(ground_at(p, {-4, 0, 8}), open * 0.8f) << "no shadow under the pillar where it went";
  EXPECT_LT(ground_at(p, {-4, 0, 0}), open * 0.8f) << "no shadow under the block where it stopped";
  EXPECT_GT(ground_at(p, {4, 0, 0}), open * 0.9f) << "the block's shadow stayed where it moved from";
}

TEST_F(Shadows, ARestingCasterLeavesNoShadowWhereItWasBeforeItMoved) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_file(kYard, "Shadow yard");
  Picture p = shoot(80, [&](int frame) {
    if (frame == 60) eng().find("Pillar")->transform().set_position({-4, 3, 8});
  });
  const float open = ground_at(p, {10, 0, 4});
  EXPECT_GT(ground_at(p, {-4, 0, 0}), open * 0.9f)
      << "the resting pillar's old shadow was kept after it moved";
  EXPECT_LT(ground_at(p, {4, 0, 0}), open * 0.8f) << "no shadow under the block that stayed";
}

}  // namespace
}  // namespace kx::testing
