/*
 * Turns one finger's movement into x and y. The finger that goes down is kept, its drags write x
 * and y, and pointer_frame() clears them again. Held values make drags do nothing.
 */
#include "engine/input/touch_controls.h"

namespace kx {

void Touchpad::pointer_down(const PointerEvent& e) {
  if (!accepts_pointer()) return;
  finger_ = e.finger;
  rest();
}

void Touchpad::pointer_drag(const PointerEvent& e) {
  if (e.finger != finger_ || held_) return;
  // Dividing by the scale turns the delta into canvas units: 20 at scale 2 is 10 units, which
  // reads 1 at sensitivity 1.
  float k = kUnitsPerCanvasUnit * sensitivity / (e.scale > 0 ? e.scale : 1);
  x = e.delta.x * k;
  y = e.delta.y * k;
}

void Touchpad::pointer_up(const PointerEvent& e) {
  if (e.finger == finger_) drop_finger();
}

void Touchpad::pointer_frame() {
  if (!visible || !touch_enabled)
    drop_finger();
  else
    rest();  // movement counts for the frame it happened in only
}

KX_COMPONENT(Touchpad) {
  t.field("x", &Touchpad::x);
  t.field("y", &Touchpad::y);
  t.field("sensitivity", &Touchpad::sensitivity);
  t.field("visible", &Touchpad::visible);
  t.field("touchEnabled", &Touchpad::touch_enabled);
  t.op("Show", &Touchpad::show);
  t.op("Hide", &Touchpad::hide);
  t.op("SetVisible", &Touchpad::set_visible);
  t.op("SetTouchEnabled", &Touchpad::set_touch_enabled);
  t.op("Hold", &Touchpad::hold);
  t.op("Release", &Touchpad::release);
}

}  // namespace kx
