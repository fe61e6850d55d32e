/*
 * Turns one finger's drag, measured from where the finger landed, into x and y, and registers the
 * fields and operations that can be reached by name.
 */
#include "engine/input/touch_controls.h"

#include <algorithm>

namespace kx {

void Joystick::pointer_down(const PointerEvent& e) {
  if (!accepts_pointer()) return;
  finger_ = e.finger;
  origin_ = e.position;
  float r = radius > 0 ? radius * e.scale : 0.5f * std::min(e.rect.size.x, e.rect.size.y);
  // Kept above zero because pointer_drag() divides by it.
  radius_pixels_ = r > 0 ? r : 1;
  rest();
}

void Joystick::pointer_drag(const PointerEvent& e) {
  if (e.finger != finger_ || held_) return;
  Vec2 v = (e.position - origin_) / radius_pixels_;
  float l = v.length();
  // Cuts the length and keeps the direction: with a radius of 100 pixels, a drag of (300, 400)
  // becomes (3, 4), length 5, then (0.6, 0.8).
  if (l > 1) v = v / l;
  x = v.x;
  y = v.y;
}

void Joystick::pointer_up(const PointerEvent& e) {
  if (e.finger == finger_) drop_finger();
}

void Joystick::pointer_frame() {
  if (!visible || !touch_enabled)
    drop_finger();
  else if (held_)
    rest();
}

KX_COMPONENT(Joystick) {
  t.field("x", &Joystick::x);
  t.field("y", &Joystick::y);
  t.field("radius", &Joystick::radius);
  t.field("visible", &Joystick::visible);
  t.field("touchEnabled", &Joystick::touch_enabled);
  t.op("Show", &Joystick::show);
  t.op("Hide", &Joystick::hide);
  t.op("SetVisible", &Joystick::set_visible);
  t.op("SetTouchEnabled", &Joystick::set_touch_enabled);
  t.op("Hold", &Joystick::hold);
  t.op("Release", &Joystick::release);
}

}  // namespace kx
