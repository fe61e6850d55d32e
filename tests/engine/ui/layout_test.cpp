/*
 * Checks how an element's screen rectangle comes out of its anchors, pivot, offset, size and
 * scale, the elements above it and the scale of its canvas. A table of layouts is built through
 * put() and compared in screen pixels, with y growing upwards from the bottom left. Another test
 * changes something between two looks, so that a rectangle wrongly kept from the first would show.
 * No test here steps a frame: the rectangle must be right at the moment it is asked for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/engine/ui/ui_fixture.h"

namespace kx {
namespace {

// The defaults describe a 100 x 50 element centred on its parent, so a case names only what it
// changes.
struct Placement {
  Vec2 anchor_min{0.5f, 0.5f}, anchor_max{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 position{};
  // Goes into size_delta, which is added to the span between the anchors. It is the full size when
  // both anchors coincide, and a margin when they are apart: -20 on a 1280 wide parent leaves
  // 1260.
  Vec2 size{100, 50};
  Vec3 scale{1, 1, 1};
  // Set on the transform itself, apart from the anchored position; the two offsets add up.
  Vec3 local_position{};
};

struct CanvasSetup {
  // Reference and match count only when scaling with the screen size, and the constant only in
  // constant pixel size. The constant case sets a 100 x 100 reference, which would scale by 12.8
  // if it were used, and still expects 2.
  Vec2 reference{1280, 720};
  float match = 0;
  CanvasScaleMode mode = CanvasScaleMode::ScaleWithScreenSize;
  float constant = 1;
};

struct LayoutCase {
  const char* name;
  CanvasSetup canvas;
  // An empty {} in the table means no parent, so the element sits directly on the canvas; a parent
  // has to be spelled out as Placement{...}.
  std::optional<Placement> parent;
  Placement element;
  // The lower left corner, then the size, both after scaling.
  Rect expected;
};

class LayoutTest : public testing::UiTest {
 protected:
  Object* put(Object& parent, const Placement& p, const char* name) {
    Object* o = eng().create_object(name, &parent.transform());
    auto* rt = o->add_component<RectTransform>();
    rt->anchor_min = p.anchor_min;
    rt->anchor_max = p.anchor_max;
    rt->pivot = p.pivot;
    rt->anchored_position = p.position;
    rt->size_delta = p.size;
    o->transform().set_local_scale(p.scale);
    o->transform().set_local_position(p.local_position);
    return o;
  }
};

const float kSqrt192 = 1.3856406f;  // 2^((log2 1.6 + log2 1.2) / 2) on 1280 x 720 from 800 x 600

// Before scaling, the size is the anchor span plus the given size, and the corner is the anchor
// point plus the offset minus pivot times size. For the top bar the span is 1280 x 0, so the size
// is 1280 x 60; its pivot lies on the top edge at y = 720, which puts the corner at 720 - 60 =
// 660. Canvas scale multiplies offsets and sizes alike, while local scale works about the pivot:
// at scale -1 with the pivot at x = 640 the element covers 540 to 640.
const LayoutCase kCases[] = {
    {"centred", {}, {}, {}, {{590, 335}, {100, 50}}},
    {"offset from the anchor", {}, {}, {.position = {10, -20}}, {{600, 315}, {100, 50}}},
    {"pivot bottom left", {}, {}, {.pivot = {0, 0}}, {{640, 360}, {100, 50}}},
    {"pivot top right", {}, {}, {.pivot = {1, 1}}, {{540, 310}, {100, 50}}},
    {"pinned bottom left",
     {},
     {},
     {.anchor_min = {0, 0}, .anchor_max = {0, 0}, .pivot = {0, 0}, .position = {5, 5}, .size = {10, 10}},
     {{5, 5}, {10, 10}}},
    {"pinned top right",
     {},
     {},
     {.anchor_min = {1, 1}, .anchor_max = {1, 1}, .pivot = {1, 1}, .position = {-5, -5}, .size = {10, 10}},
     {{1265, 705}, {10, 10}}},
    {"stretched over the parent",
     {},
     {},
     {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}},
     {{0, 0}, {1280, 720}}},
    {"stretched with a margin",
     {},
     {},
     {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {-20, -40}},
     {{10, 20}, {1260, 680}}},
    {"top bar",
     {},
     {},
     {.anchor_min = {0, 1}, .anchor_max = {1, 1}, .pivot = {0.5f, 1}, .size = {0, 60}},
     {{0, 660}, {1280, 60}}},
    {"half the reference resolution doubles", {.reference = {640, 360}}, {}, {}, {{540, 310}, {200, 100}}},
    {"match width", {.reference = {800, 600}, .match = 0}, {}, {}, {{560, 320}, {160, 80}}},
    {"match height", {.reference = {800, 600}, .match = 1}, {}, {}, {{580, 330}, {120, 60}}},
    {"match halfway blends logarithmically",
     {.reference = {800, 600}, .match = 0.5f},
     {},
     {},
     {{640 - 50 * kSqrt192, 360 - 25 * kSqrt192}, {100 * kSqrt192, 50 * kSqrt192}}},
    {"constant pixel size",
     {.reference = {100, 100}, .mode = CanvasScaleMode::ConstantPixelSize, .constant = 2},
     {},
     {},
     {{540, 310}, {200, 100}}},
    {"canvas scale moves the anchored offset too",
     {.reference = {640, 360}},
     {},
     {.position = {10, 0}},
     {{560, 310}, {200, 100}}},
    {"local scale about the pivot", {}, {}, {.scale = {2, 2, 1}}, {{540, 310}, {200, 100}}},
    {"local scale about a corner pivot",
     {},
     {},
     {.pivot = {0, 0}, .scale = {2, 3, 1}},
     {{640, 360}, {200, 150}}},
    {"transform position adds to the offset",
     {},
     {},
     {.local_position = {15, 5, 0}},
     {{605, 340}, {100, 50}}},
    {"inside a pinned parent",
     {},
     Placement{.anchor_min = {0, 0},
               .anchor_max = {0, 0},
               .pivot = {0, 0},
               .position = {100, 100},
               .size = {200, 200}},
     {.anchor_min = {1, 1}, .anchor_max = {1, 1}, .pivot = {1, 1}, .size = {50, 50}},
     {{250, 250}, {50, 50}}},
    {"stretched inside a centred parent",
     {},
     Placement{.size = {200, 100}},
     {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {-10, -10}},
     {{545, 315}, {190, 90}}},
    {"a scaled parent scales its children",
     {},
     Placement{.anchor_min = {0, 0},
               .anchor_max = {0, 0},
               .pivot = {0, 0},
               .size = {200, 200},
               .scale = {0.5f, 0.5f, 1}},
     {.anchor_min = {0, 0},
      .anchor_max = {0, 0},
      .pivot = {0, 0},
      .position = {100, 100},
      .size = {100, 100}},
     {{50, 50}, {50, 50}}},
    {"a scaled canvas scales a nested layout",
     {.reference = {640, 360}},
     Placement{.anchor_min = {0, 0},
               .anchor_max = {0, 0},
               .pivot = {0, 0},
               .position = {100, 100},
               .size = {200, 200}},
     {.anchor_min = {0.5f, 0.5f}, .anchor_max = {0.5f, 0.5f}, .size = {20, 20}},
     {{380, 380}, {40, 40}}},
    {"a negative scale mirrors but keeps the rectangle positive",
     {},
     {},
     {.pivot = {0, 0}, .scale = {-1, 1, 1}},
     {{540, 360}, {100, 50}}},
};

TEST_F(LayoutTest, ScreenRectangles) {
  for (const LayoutCase& c : kCases) {
    Canvas* canvas = make_canvas();
    canvas->reference_resolution = c.canvas.reference;
    canvas->match_width_or_height = c.canvas.match;
    canvas->ui_scale_mode = c.canvas.mode;
    canvas->scale_factor = c.canvas.constant;
    Object* parent = &canvas->object();
    if (c.parent) parent = put(*parent, *c.parent, "Parent");
    Object* e = put(*parent, c.element, "Element");
    std::optional<Rect> r = ui_screen_rect(*e);
    ASSERT_TRUE(r) << c.name;
    // The tolerance takes up float rounding, as in the logarithmic blend.
    EXPECT_NEAR(r->min.x, c.expected.min.x, 1e-3) << c.name;
    EXPECT_NEAR(r->min.y, c.expected.min.y, 1e-3) << c.name;
    EXPECT_NEAR(r->size.x, c.expected.size.x, 1e-3) << c.name;
    EXPECT_NEAR(r->size.y, c.expected.size.y, 1e-3) << c.name;
    // Each case makes its own canvas, so the old one is destroyed and flushed before the next is
    // built.
    eng().destroy(&canvas->object());
    eng().flush_destruction();
  }
}

TEST_F(LayoutTest, TheScreenSizeDrivesTheCanvasScale) {
  Canvas* canvas = make_canvas();
  canvas->reference_resolution = {640, 360};
  Object* e = put(canvas->object(), {}, "Element");
  // Resized after the element is in place: 1920 / 640 gives scale 3, and the default 100 x 50
  // becomes 300 x 150.
  input().set_screen_size({1920, 1080});
  EXPECT_FLOAT_EQ(canvas->scale(), 3);
  EXPECT_EQ(ui_screen_rect(*e)->size, Vec2(300, 150));
  EXPECT_EQ(*ui_screen_center(*e), Vec2(960, 540));
}

TEST_F(LayoutTest, AnObjectWithoutRectTransformPassesItsParentsRectangleThrough) {
  Canvas* canvas = make_canvas();
  Object* holder = eng().create_object("Holder", &canvas->object().transform());
  // The holder has no rectangle of its own, so stretching over it means stretching over the
  // canvas.
  Object* e = put(*holder, {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}}, "Element");
  EXPECT_EQ(*ui_screen_rect(*e), (Rect{{0, 0}, {1280, 720}}));
}

// Rectangles are asked for again and again while little changes; whatever changed between
// two looks shows in the second.
TEST_F(LayoutTest, ARectangleFollowsEveryChangeSinceTheLastLook) {
  const Placement pinned{.anchor_min = {0, 0}, .anchor_max = {0, 0}, .pivot = {0, 0}};
  // Pinned to the bottom left with the pivot there too, so at scale 1 the screen corner is simply
  // the sum of the positions down the chain.
  auto at = [&](Vec2 position, Vec2 size) {
    Placement p = pinned;
    p.position = position;
    p.size = size;
    return p;
  };
  struct Case {
    const char* name;
    std::function<void(Canvas& canvas, Object& holder, Object& element)> change;
    // Empty when the change leaves the element without a canvas.
    std::optional<Rect> expected;
  };
  // The element sits at 10 in a holder at 100, hence 110. Without the holder's rect transform the
  // canvas rectangle passes through and 10 remains; under a canvas of scale 2 the corner becomes 2
  // * 110 = 220 and the size 2 * 20 = 40.
  const Case cases[] = {
      {"nothing", [](Canvas&, Object&, Object&) {}, Rect{{110, 110}, {20, 20}}},
      {"its holder moved",
       [](Canvas&, Object& holder, Object&) {
         holder.get_component<RectTransform>()->anchored_position = {50, 60};
       },
       Rect{{60, 70}, {20, 20}}},
      {"moved under another element",
       [&](Canvas& canvas, Object&, Object& element) {
         // With false the element keeps its own offset under the new parent: 500 + 10 and 300 +
         // 10.
         element.transform().set_parent(&put(canvas.object(), at({500, 300}, {50, 50}), "Other")->transform(),
                                        false);
       },
       Rect{{510, 310}, {20, 20}}},
      {"its holder's rect transform destroyed",
       [](Canvas&, Object& holder, Object&) {
         holder.get_component<RectTransform>()->destroy();
         engine().flush_destruction();
       },
       Rect{{10, 10}, {20, 20}}},
      {"its holder moved onto a canvas of another scale",
       [&](Canvas&, Object& holder, Object&) {
         Canvas* other = make_canvas("Other");
         other->reference_resolution = {640, 360};
         holder.transform().set_parent(&other->object().transform(), false);
       },
       Rect{{220, 220}, {40, 40}}},
      {"a canvas of another scale put above its canvas",
       [&](Canvas& canvas, Object&, Object&) {
         Canvas* outer = make_canvas("Outer");
         outer->reference_resolution = {640, 360};
         canvas.object().transform().set_parent(&outer->object().transform(), false);
       },
       Rect{{220, 220}, {40, 40}}},
      {"taken out of the canvas",
       [](Canvas&, Object&, Object& element) { element.transform().set_parent(nullptr); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh engine. The old one goes first, because SetUp() builds the new engine
    // before its assignment would release the old.
    engine_.reset();
    SetUp();
    Canvas* canvas = make_canvas();
    Object* holder = put(canvas->object(), at({100, 100}, {200, 200}), "Holder");
    Object* element = put(*holder, at({10, 10}, {20, 20}), "Element");
    // Also the first look: without it nothing could have been remembered, and the comparison after
    // the change would prove less.
    ASSERT_EQ(ui_screen_rect(*element), (Rect{{110, 110}, {20, 20}}));
    c.change(*canvas, *holder, *element);
    EXPECT_EQ(ui_screen_rect(*element), c.expected);
  }
}

TEST_F(LayoutTest, ObjectsOutsideACanvasHaveNoScreenRectangle) {
  Object* loose = eng().create_object("Loose");
  // A RectTransform alone is not enough; without a canvas above it there is no scale or screen to
  // place it on.
  loose->add_component<RectTransform>();
  EXPECT_FALSE(ui_screen_rect(*loose));
  EXPECT_FALSE(ui_screen_center(*loose));
}

TEST_F(LayoutTest, NativeSizeTakesTheSpritesSize) {
  Canvas* canvas = make_canvas();
  // Stretched on purpose: the size is added to the anchor span, so merely storing 64 x 32 would
  // show as 1344 x 752. The native size must hold whatever the anchors were.
  Object* e = put(canvas->object(), {.anchor_min = {0, 0}, .anchor_max = {1, 1}}, "Element");
  auto* img = e->add_component<Image>();
  img->sprite = Sprite::add("layout test picture", {64, 32});
  img->set_native_size();
  EXPECT_EQ(ui_screen_rect(*e)->size, Vec2(64, 32));
}

}  // namespace
}  // namespace kx
