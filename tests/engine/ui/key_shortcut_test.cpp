// Keys press the screen's own buttons (KeyShortcut), and the mouse-look area is found only
// when nothing covers the screen's centre (MouseLook).
#include "engine/ui/key_shortcut.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace kx::testing {

// Records the pointer events its element gets.
class PointerProbe : public Component, public PointerTarget {
 public:
  std::string log;
  void pointer_enter(const PointerEvent&) override { log += "enter "; }
  void pointer_exit(const PointerEvent&) override { log += "exit "; }
  void pointer_down(const PointerEvent&) override { log += "down "; }
  void pointer_up(const PointerEvent&) override { log += "up "; }
  void pointer_click(const PointerEvent&) override { log += "click "; }
};
// Nothing is registered by name: the tests read the log straight from the object.
KX_COMPONENT(PointerProbe) {}

namespace {

class KeyShortcutTest : public UiTest {
 protected:
  // Builds a 100 x 60 button with its corner at min that answers to a touch and to the key of the
  // given action. The listener keeps the clicks pointer, so the counter must outlive every press
  // of the button.
  Object* button(Object& parent, const std::string& name, Vec2 min, const std::string& action, int* clicks) {
    Object* o = place(parent, name, min, {100, 60});
    o->add_component<Image>();
    auto* b = o->add_component<Button>();
    b->listeners.push_back([clicks] { ++*clicks; });
    o->add_component<KeyShortcut>()->action = action;
    return o;
  }
  void key(const char* k, bool down) {
    if (down)
      input().feed_key_down(k);
    else
      input().feed_key_up(k);
    // One frame per change, so a press and its release are handled in separate steps.
    frames();
  }
};

TEST_F(KeyShortcutTest, AKeyClicksItsButtonWhenLetGo) {
  Canvas* c = make_canvas();
  int clicks = 0;
  // Only the action is given here. The tests rely on r standing for Reload, escape for Pause and
  // mouse 0 for Fire.
  button(c->object(), "Reload", {10, 10}, "Reload", &clicks);
  key("r", true);
  EXPECT_EQ(clicks, 0) << "a button clicks on release, as under a finger";
  key("r", false);
  EXPECT_EQ(clicks, 1);
  key("x", true);
  key("x", false);
  EXPECT_EQ(clicks, 1) << "a key of no action pressed the button";
}

TEST_F(KeyShortcutTest, TheButtonInFrontTakesTheKeyAndACoveredOneNever) {
  Canvas* c = make_canvas();
  int hud = 0, page = 0;
  button(c->object(), "Pause", {10, 10}, "Pause", &hud);
  key("escape", true);
  key("escape", false);
  EXPECT_EQ(hud, 1);

  // A page over the whole screen, with its own back button.
  Object* cover = place(c->object(), "Page", {0, 0}, {1280, 720});
  cover->add_component<Image>();
  // Same action as the button under the page, so both compete for escape. As a child of the page
  // this one lies in front, and it counts into its own variable to show which of the two was
  // pressed.
  button(*cover, "Resume", {600, 300}, "Pause", &page);
  key("escape", true);
  key("escape", false);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(hud, 1) << "the key reached the button under the page";

  // The page's picture alone covers a button: no other button of the action, no press.
  cover->transform().find("Resume")->object().set_active(false);
  key("escape", true);
  key("escape", false);
  EXPECT_EQ(hud, 1);
}

TEST_F(KeyShortcutTest, AHeldKeyHoldsAFireButtonDownAndAVanishedButtonDoesNotClick) {
  Canvas* c = make_canvas();
  Object* fire = place(c->object(), "Fire", {10, 10}, {100, 100});
  fire->add_component<Image>();
  auto* p = fire->add_component<PointerProbe>();
  // There is no Button on this object: the key's events reach the probe as a PointerTarget, in the
  // order a finger would cause them.
  fire->add_component<KeyShortcut>()->action = "Fire";
  key("mouse 0", true);
  EXPECT_EQ(p->log, "enter down ");
  frames(3);
  EXPECT_EQ(p->log, "enter down ") << "holding the key repeats nothing";
  key("mouse 0", false);
  EXPECT_EQ(p->log, "enter down up click exit ");

  // Cleared so that the second press is judged by itself.
  p->log.clear();
  key("mouse 0", true);
  // Switched off while the key is still held. The probe must get its up, or it would stay pressed,
  // but neither click nor exit follows.
  fire->set_active(false);
  key("mouse 0", false);
  EXPECT_EQ(p->log, "enter down up ") << "a switched-off button is let go, without a click";
}

TEST_F(KeyShortcutTest, TheLookAreaIsFoundOnlyWhileNothingCoversTheCentre) {
  Canvas* c = make_canvas();
  // A canvas without a MouseLook has no look area, which gives null.
  EXPECT_EQ(ui_mouse_look_area(), nullptr);
  Object* area = place(c->object(), "Toucharea", {0, 0}, {1280, 720});
  area->add_component<Image>();
  area->add_component<MouseLook>();
  frames();
  EXPECT_EQ(ui_mouse_look_area(), area);

  // A crosshair at the centre that lets touches through does not cover it.
  Object* cross = place(c->object(), "Crosshair", {600, 320}, {80, 80});
  // It spans 600 to 680 by 320 to 400 and so contains the centre (640, 360); only the cleared
  // raycast_target keeps it from covering the area.
  cross->add_component<Image>()->raycast_target = false;
  EXPECT_EQ(ui_mouse_look_area(), area);
  // A page does.
  Object* page = place(c->object(), "Pause", {200, 100}, {880, 520});
  page->add_component<Image>();
  // The page spans 200 to 1080 by 100 to 620. No frame runs between adding it and asking, so the
  // answer reflects the objects as they are at the call.
  EXPECT_EQ(ui_mouse_look_area(), nullptr);
  page->set_active(false);
  EXPECT_EQ(ui_mouse_look_area(), area);
}

}  // namespace
}  // namespace kx::testing
