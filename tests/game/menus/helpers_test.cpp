// The user-interface animation helpers: pop-in, fades, chasing arrows, the wandering
// colour, auto-off and theme objects, each on game time.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/menus/AlphaScriptIsFrom.h"
#include "game/menus/ArrowAnimation.h"
#include "game/menus/Buttonanim.h"
#include "game/menus/ColorChange.h"
#include "game/menus/Disableit.h"
#include "game/menus/Enablethemeobjects.h"
#include "tests/engine_fixture.h"

namespace kx::testing {
namespace {

using Helpers = EngineTest;

// Buttonanim is added while the object is off, so delayvalue is in place before switching on
// starts the wait. The x and y scales drop to 0 until the delay ends, then grow to the scale the
// object had (2); z stays at 3 because only the two flat axes are animated.
TEST_F(Helpers, ButtonanimPopsInAfterItsDelayWithAnOvershoot) {
  Object* o = Object::create("Button");
  o->set_active(false);
  o->transform().set_local_scale({2, 2, 3});
  o->add_component<Buttonanim>()->delayvalue = 0.25f;
  o->set_active(true);
  frames(1);
  EXPECT_EQ(o->transform().local_scale(), (Vec3{0, 0, 3}));
  // One frame plus 0.2 s is about 0.217 s, still inside the 0.25 s delay, so the scale must be
  // exactly 0 here.
  seconds(0.2);
  EXPECT_EQ(o->transform().local_scale().x, 0);
  // easeOutBack overshoots before it settles.
  float most = 0;
  // Forty frames are about 0.67 s, enough for the rest of the delay and the whole tween. The
  // largest scale is sampled each frame because the overshoot is gone again by the time the final
  // checks run.
  for (int i = 0; i < 40; ++i) {
    frames(1);
    most = std::max(most, o->transform().local_scale().x);
  }
  EXPECT_GT(most, 2.05f);
  EXPECT_NEAR(o->transform().local_scale().x, 2, 1e-4);
  EXPECT_NEAR(o->transform().local_scale().y, 2, 1e-4);
  EXPECT_EQ(o->transform().local_scale().z, 3);
}

// Switching off in mid-flight has to put the full scale back and drop the tween. If the partial
// scale were left on the object, the next pop-in could take it for the full size and end too
// small.
TEST_F(Helpers, ButtonanimSwitchedOffMidwayPopsInAgainToFullSize) {
  Object* o = Object::create("Button");
  o->set_active(false);
  o->add_component<Buttonanim>()->delayvalue = 0;
  o->set_active(true);
  seconds(0.05);
  float midway = o->transform().local_scale().x;
  // These two bounds prove that the tween is really under way, neither waiting at 0 nor finished.
  // Without them the restore check below could pass without anything having been interrupted.
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 0.99f);
  o->set_active(false);
  EXPECT_EQ(o->transform().local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(Tween::count(*o), 0);
  o->set_active(true);
  frames(1);
  // One frame after switching on, the scale is below the midway value, so the animation began
  // again from 0 and did not resume.
  EXPECT_LT(o->transform().local_scale().x, midway);
  seconds(0.6);
  EXPECT_NEAR(o->transform().local_scale().x, 1, 1e-4);
  EXPECT_NEAR(o->transform().local_scale().y, 1, 1e-4);
}

// One fade setup: is_text picks the label or the picture as the thing to fade, and image_false
// asks for the object to be switched off at the end. In the third case both are set and the object
// stays on, so that request has no effect on a text fade.
struct FadeCase {
  bool is_text;
  bool image_false;
  bool ends_active;
};

TEST_F(Helpers, AlphaScriptIsFromFadesAfterItsDelayAndEndsAtItsAlpha) {
  for (FadeCase c :
       {FadeCase{false, false, true}, FadeCase{false, true, false}, FadeCase{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "text " << c.is_text << ", switch off " << c.image_false);
    Object* o = Object::create("Fade");
    auto* picture = o->add_component<Image>();
    auto* label = o->add_component<Text>();
    picture->color = {0.2f, 0.3f, 0.4f, 0.7f};
    label->color = {0.5f, 0.6f, 0.7f, 0.7f};
    // The object is off while the fade is configured, so the delay and the start alpha are set
    // before the fade begins on activation.
    o->set_active(false);
    auto* fade = o->add_component<AlphaScriptIsFrom>();
    fade->IsText = c.is_text;
    fade->IsNeedImageFalse = c.image_false;
    fade->IsFrom = 1;
    fade->AlphaValue = 0.25f;
    fade->TimeInSec = 1;
    fade->Delay = 0.5f;
    o->set_active(true);
    EXPECT_EQ(AlphaScriptIsFrom::myScript.get(), fade);
    seconds(0.5);
    // These are references into the components, so each later check reads the current alpha. The
    // untouched one must keep its 0.7, which shows that only the chosen component is faded.
    float& faded = c.is_text ? label->color.a : picture->color.a;
    float& other = c.is_text ? picture->color.a : label->color.a;
    seconds(0.5);
    // Half of the 1 s fade has run after the 0.5 s delay: 1 - 0.5 * (1 - 0.25) = 0.625. A frame
    // changes the alpha by 0.0125, so the tolerance allows about two frames.
    EXPECT_NEAR(faded, 0.625f, 0.03f);
    EXPECT_EQ(other, 0.7f);
    // This goes to 1.1 s after the delay, past the end of the fade, so the alpha must be exactly
    // AlphaValue. The object may be switched off by now, but it still exists and its components
    // can be read.
    seconds(0.6);
    EXPECT_EQ(faded, 0.25f);
    EXPECT_EQ(o->active_self(), c.ends_active);
    // Only the alpha changes.
    EXPECT_EQ(c.is_text ? label->color.r : picture->color.r, c.is_text ? 0.5f : 0.2f);
    // The object is destroyed and a frame is run so that the next case starts without this fade.
    o->destroy();
    frames(1);
  }
}

TEST_F(Helpers, AlphaScriptIsFromWithoutIsOnStartLeavesTheAlpha) {
  Object* o = Object::create("Fade");
  auto* picture = o->add_component<Image>();
  o->set_active(false);
  auto* fade = o->add_component<AlphaScriptIsFrom>();
  fade->IsOnStart = false;
  // The start alpha of 0 differs from the picture's 1, so a fade that ran in spite of IsOnStart
  // being false would show in the final check.
  fade->IsFrom = 0;
  o->set_active(true);
  seconds(2);
  EXPECT_EQ(picture->color.a, 1);
}

class Arrows : public EngineTest {
 protected:
  // How many arrows are on after each 0.1 s step.
  std::vector<int> chase(const std::vector<Object*>& arrows, int steps) {
    // Arrows are counted by active_self at the end of each step, so a result of 1, 2, 3 means that
    // one more arrow came on in every 0.1 s.
    std::vector<int> on_counts;
    for (int s = 0; s < steps; ++s) {
      seconds(0.1);
      int n = 0;
      for (Object* a : arrows) n += a->active_self();
      on_counts.push_back(n);
    }
    return on_counts;
  }
};

// A list of five or three arrows gets one new arrow per step, while a list of four is never
// animated and stays dark. Each count uses its own parent, destroyed at the end of the loop.
TEST_F(Arrows, ArrowAnimationSwitchesFiveOrThreeArrowsOnInTurn) {
  for (int count : {5, 3, 4}) {
    SCOPED_TRACE(count);
    Object* parent = Object::create("Arrows");
    std::vector<Object*> arrows;
    auto* anim = parent->add_component<ArrowAnimation>();
    for (int i = 0; i < count; ++i) {
      arrows.push_back(Object::create("Arrow " + std::to_string(i), &parent->transform()));
      arrows.back()->set_active(false);
      anim->Arrows.push_back(arrows.back());
    }
    // The arrow list must be complete before this frame, which lets the component start. It also
    // moves the samples one frame past each 0.1 s mark, so they do not fall right on a switch.
    frames(1);
    auto on = chase(arrows, count);
    if (count == 4) {
      EXPECT_EQ(on, (std::vector<int>{0, 0, 0, 0}));
    } else {
      std::vector<int> expected;
      for (int i = 1; i <= count; ++i) expected.push_back(i);
      EXPECT_EQ(on, expected);
      // The routines never switch arrows off; switched off, each comes on again in the
      // next cycle.
      for (Object* a : arrows) a->set_active(false);
      on = chase(arrows, count);
      EXPECT_EQ(on, expected);
    }
    parent->destroy();
    frames(1);
  }
}

// ArrowAnimation only lights arrows and Disableit puts each one out after its default 0.15 s. With
// 0.1 s between arrows, the first is lit from 0.1 to 0.25 s and the second from 0.2 s, so
// neighbours overlap for 0.05 s; the third comes on at 0.3 s, when the first is already dark.
TEST_F(Arrows, ArrowAnimationWithDisableitGivesAChaseOfFlashes) {
  Object* parent = Object::create("Arrows");
  auto* anim = parent->add_component<ArrowAnimation>();
  std::vector<Object*> arrows;
  for (int i = 0; i < 3; ++i) {
    Object* a = Object::create("Arrow", &parent->transform());
    a->set_active(false);
    a->add_component<Disableit>();
    anim->Arrows.push_back(a);
    arrows.push_back(a);
  }
  frames(1);
  // At most two arrows are lit at a time and each goes dark again.
  int lit_most = 0;
  int lit_frames_of_first = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    int n = 0;
    for (Object* a : arrows) n += a->active_self();
    lit_most = std::max(lit_most, n);
    lit_frames_of_first += arrows[0]->active_self();
  }
  // The lower bound matters as much as the upper one: with no arrow ever lit, the upper bound
  // alone would pass.
  EXPECT_LE(lit_most, 2);
  EXPECT_GE(lit_most, 1);
  // One second is about three cycles of 0.3 s, each with 0.15 s lit.
  EXPECT_NEAR(lit_frames_of_first, 30, 4);
}

TEST_F(Helpers, ColorChangeStartsAtTransparentBlackAndWandersToEachDrawnTarget) {
  Object* o = Object::create("Title");
  auto* picture = o->add_component<Image>();
  auto* label = o->add_component<Text>();
  label->color = Color::white();
  auto* wander = o->add_component<ColorChange>();
  wander->Is_Image = true;
  wander->TimeToTranslate = 0.5f;
  EXPECT_EQ(ColorChange::myScript.get(), wander);
  // The queued numbers become the red, green and blue of the first target, and its alpha is 1.
  // They have to be queued before the first frame, because that frame draws the target.
  for (double v : {0.2, 0.4, 0.6}) random().queue(v);
  frames(1);
  EXPECT_EQ(picture->color, (Color{0, 0, 0, 0}));
  EXPECT_EQ(label->color, Color::white());  // not chosen
  EXPECT_EQ(wander->targetColor, (Color{0.2f, 0.4f, 0.6f, 1}));
  seconds(0.25);
  // Half of the 0.5 s has passed, so red is halfway from 0 to 0.2 and alpha halfway from 0 to 1.
  EXPECT_NEAR(picture->color.r, 0.1f, 0.01f);
  EXPECT_NEAR(picture->color.a, 0.5f, 0.03f);
  // The second target is queued while the first is still being approached, so the next draw is
  // known in advance.
  for (double v : {0.9, 0.9, 0.9}) random().queue(v);
  // The frame that draws the next target puts the colour on the old one.
  int more = 0;
  // The loop ends on the frame that changes the target. The limit of 100 frames keeps it from
  // running forever if no new target is drawn.
  while (wander->targetColor == (Color{0.2f, 0.4f, 0.6f, 1}) && more < 100) {
    frames(1);
    ++more;
  }
  // The 15 frames are the 0.25 s already run. Together with the frames counted here they should
  // make about 30, which is the TimeToTranslate of 0.5 s.
  EXPECT_NEAR((more + 15) / 60.0, 0.5, 0.04);
  EXPECT_NEAR(picture->color.r, 0.2f, 1e-4);
  EXPECT_NEAR(picture->color.g, 0.4f, 1e-4);
  EXPECT_NEAR(picture->color.b, 0.6f, 1e-4);
  EXPECT_EQ(picture->color.a, 1);
  EXPECT_EQ(wander->targetColor, (Color{0.9f, 0.9f, 0.9f, 1}));
}

// Checks at 0.45 s and 0.55 s enclose the 0.5 s delay. The second round shows that the wait starts
// afresh with each activation and is not used up by the first.
TEST_F(Helpers, DisableitSwitchesOffAfterItsDelayEachTimeItIsSwitchedOn) {
  Object* o = Object::create("Flash");
  o->set_active(false);
  o->add_component<Disableit>()->Timedelay = 0.5f;
  o->set_active(true);
  seconds(0.45);
  EXPECT_TRUE(o->active_self());
  seconds(0.1);
  EXPECT_FALSE(o->active_self());
  o->set_active(true);
  seconds(0.45);
  EXPECT_TRUE(o->active_self());
  seconds(0.1);
  EXPECT_FALSE(o->active_self());
}

TEST_F(Helpers, DisableitDefaultsToAFifteenthOfASecond) {
  Object* o = Object::create("Flash");
  EXPECT_EQ(o->add_component<Disableit>()->Timedelay, 0.15f);
}

TEST_F(Helpers, EnablethemeobjectsSwitchesItsObjectsOnAtCreation) {
  Object* a = Object::create("A");
  Object* b = Object::create("B");
  a->set_active(false);
  b->set_active(false);
  Object* holder = Object::create("Theme");
  holder->set_active(false);
  auto* theme = holder->add_component<Enablethemeobjects>();
  // The null entry checks that an empty slot in the list is skipped and does not stop the others
  // from being switched on.
  theme->Allthemeobjets = {a, b, nullptr};
  EXPECT_FALSE(a->active_self());
  // No frame is run after this call, so the listed objects must come on during the activation
  // itself.
  holder->set_active(true);
  EXPECT_TRUE(a->active_self());
  EXPECT_TRUE(b->active_self());
}

}  // namespace
}  // namespace kx::testing
