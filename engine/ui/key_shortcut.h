// Desktop controls on the screen's own buttons.
//
// KeyShortcut: a key presses the element as a finger would. When a key of `action`
// (engine/input/key_bindings.h) goes down, the element's pointer targets get enter and
// down; when the action's keys are all up again they get up, click and exit, so a held
// fire button fires while the key is held and a button clicks when the key is let go.
// Of the shortcuts of one action, the one in front (last in draw order) whose element
// takes touches now is pressed: the pause page's Resume before the HUD's Pause button.
//
// MouseLook: the element the desktop mouse turns the view with. While it is in front at
// the centre of the screen (nothing drawn over it there but pictures that let touches
// through), the window captures the mouse pointer and its movement drags a finger across
// the element (see engine/render/window.h); the buttons are then worked by their keys.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace kx {

class KeyShortcut : public Component {
 public:
  std::string action;
};

class MouseLook : public Component {
 public:
  void on_enable() override;
  void on_disable() override;
};

class Object;
// The MouseLook element in front at the screen's centre now, or null.
Object* ui_mouse_look_area();

}  // namespace kx
