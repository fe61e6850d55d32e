// The user interface: canvases of laid-out elements (RectTransform) showing images and
// texts, and the controls that touches work: buttons, event triggers, sliders and scroll
// bars. Touch controls for play (joystick, touchpad) live in engine/input/touch_controls.h
// and take touches the same way.
//
//   canvas.h          the screen-covering root and its scale from a reference resolution
//   rect_transform.h  anchors, pivot, position and size inside the parent
//   layout.h          from those to screen rectangles
//   image.h, text.h   what is drawn; sprite.h, the pictures images show
//   pointer.h         how touches reach elements (hit testing, events)
//   button.h, event_trigger.h, slider.h, scrollbar.h   the controls
//   key_shortcut.h    desktop keys that press buttons, and the mouse-look area
//   binding.h         what controls call: operations found by name on components
//   ui_system.h       the per-frame work, after input
#pragma once
#include <optional>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace kx {

class Object;

// The element's rectangle on the screen, or nothing when it is not under a canvas.
std::optional<Rect> ui_screen_rect(const Object& o);
// Its centre (where `tap` presses), or nothing when it is not under a canvas.
std::optional<Vec2> ui_screen_center(const Object& o);
// The topmost element taking touches at screen point `p`, or null.
Object* ui_hit_test(Vec2 p);
// Every element to draw, back to front (see UiSystem::elements).
std::vector<UiElement> ui_draw_list();

}  // namespace kx
