/*
 * Combines a finger's values, held values and the on/off switches into x and y. Held values
 * outlive the finger: whenever the finger is dropped, rest() goes back to them, or to 0 if there
 * are none.
 */
#include "engine/core/engine.h"
#include "engine/input/touch_controls.h"

#include "engine/math/scalar.h"
#include "engine/ui/ui_system.h"

namespace kx {

void TouchControl::set_visible(bool on) {
  visible = on;
  if (!on) drop_finger();
}

void TouchControl::set_touch_enabled(bool on) {
  touch_enabled = on;
  if (!on) drop_finger();
}

void TouchControl::hold(Vec2 v) {
  if (v.x == 0 && v.y == 0) {
    release();
    return;
  }
  held_ = Vec2{clamp(v.x, -1.0f, 1.0f), clamp(v.y, -1.0f, 1.0f)};
  x = held_->x;
  y = held_->y;
}

void TouchControl::release() {
  held_.reset();
  x = y = 0;
}

void TouchControl::drop_finger() {
  // -1 marks no finger, which lets accepts_pointer() take the next one.
  finger_ = -1;
  rest();
}

void TouchControl::rest() {
  x = held_ ? held_->x : 0;
  y = held_ ? held_->y : 0;
}

void TouchControl::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track_frame_target(this, true);
}

void TouchControl::on_disable() {
  drop_finger();
  if (auto* ui = system<UiSystem>()) ui->track_frame_target(this, false);
}

}  // namespace kx
