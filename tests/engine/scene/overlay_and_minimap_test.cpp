// The screen overlay's fade and where the minimap puts its dots.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/scene/minimap.h"
#include "engine/scene/screen_overlay.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

// Steps a fresh engine through game time to follow the overlay's intensity, and asks the minimap
// for its blips after objects are turned or switched off. The overlay changes only as frames run,
// so its checks come after seconds(); the minimap's blips are asked for again after each change,
// with no frame run between. Both tests compare against numbers worked out by hand from the fields
// they set.
TEST_F(EngineTest, AScreenOverlayFadesByItselfOnGameTime) {
  auto* o = Object::create("Eye")->add_component<ScreenOverlay>();
  o->fade_per_second = 0.5f;
  frames(1);
  EXPECT_EQ(ScreenOverlay::first(), o);
  o->flash(0.45f);
  // Half a second at 0.5 per second takes off 0.25, so 0.45 falls to about 0.2.
  seconds(0.5);
  EXPECT_NEAR(o->intensity, 0.2f, 0.01f);
  set_time_scale(0);
  seconds(1);
  EXPECT_NEAR(o->intensity, 0.2f, 0.01f) << "a paused game keeps its flash";
  set_time_scale(1);
  seconds(1);
  // A full second would take off 0.5 from the 0.2 left, so an exact 0 shows that the fade stops
  // there and does not go negative.
  EXPECT_EQ(o->intensity, 0);
  o->flash(3);
  EXPECT_EQ(o->intensity, 1) << "intensity is at most 1";
}

TEST_F(EngineTest, TheMinimapPutsMarkersAroundItsTargetTurnedWithIt) {
  Object* player = Object::create("Player");
  auto* map = Object::create("Map")->add_component<Minimap>();
  map->target = player;
  map->range = 20;
  auto marker = [](const char* name, Vec3 at) {
    Object* o = Object::create(name);
    o->transform().set_position(at);
    return o->add_component<MinimapMarker>();
  };
  MinimapMarker* ahead = marker("Ahead", {0, 0, 10});
  MinimapMarker* right = marker("Right", {10, 0, 0});
  MinimapMarker* far_left = marker("Far left", {-60, 0, 0});
  struct Case {
    float heading;
    bool rotate;
    Vec2 ahead, right;
  };
  // Positions are in units of the range: 10 of 20 gives 0.5. At heading 90 the player faces +x, so
  // the marker at x = 10 is straight ahead at (0, 0.5) and the one at z = 10 lies to the left at
  // (-0.5, 0). Without rotation the heading changes nothing.
  for (Case c : {Case{0, true, {0, 0.5f}, {0.5f, 0}}, Case{90, true, {-0.5f, 0}, {0, 0.5f}},
                 Case{90, false, {0, 0.5f}, {0.5f, 0}}}) {
    player->transform().set_euler_angles({0, c.heading, 0});
    map->rotate_with_target = c.rotate;
    std::vector<Minimap::Blip> blips = map->blips();
    ASSERT_EQ(blips.size(), 3u);
    EXPECT_NEAR(blips[0].at.x, c.ahead.x, 1e-4f) << c.heading;
    EXPECT_NEAR(blips[0].at.y, c.ahead.y, 1e-4f) << c.heading;
    EXPECT_NEAR(blips[1].at.x, c.right.x, 1e-4f) << c.heading;
    EXPECT_NEAR(blips[1].at.y, c.right.y, 1e-4f) << c.heading;
    EXPECT_FALSE(blips[0].on_rim);
    // The marker at x = -60 is three times the range away, so it is pulled in to length 1 and
    // flagged.
    EXPECT_TRUE(blips[2].on_rim);
    EXPECT_NEAR(blips[2].at.length(), 1, 1e-4f);
  }
  // A marker drops out either by its own switch or with its object, which leaves one of the three.
  far_left->set_enabled(false);
  ahead->object().set_active(false);
  ASSERT_EQ(map->blips().size(), 1u);
  EXPECT_EQ(map->blips()[0].marker, right);
  map->target = nullptr;
  EXPECT_TRUE(map->blips().empty());
}

}  // namespace
}  // namespace kx::testing
