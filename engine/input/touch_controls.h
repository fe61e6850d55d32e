// On-screen touch controls for play: a joystick and a touchpad. Both are user-interface
// elements (a RectTransform under a canvas) and take touches through hit testing like
// buttons do (engine/ui/pointer.h); a finger that goes down on one stays with it until it
// goes up, wherever it moves.
//
// Each can be hidden (`visible` false: it takes no touch and reads 0) and can have its
// touch input switched off (`touchEnabled` false: the same, while still shown). Switching
// either off lets go of a finger it holds.
//
// hold() sets the values directly until release() (or hold of (0, 0)); tools and
// scenarios use it to steer without fingers. Held values win over touches.
#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer.h"

namespace kx {

// The shared part: shown, touch input, the finger held and the held values.
class TouchControl : public Component, public PointerTarget {
 public:
  float x = 0;  // this frame's horizontal value
  float y = 0;  // this frame's vertical value
  bool visible = true;
  bool touch_enabled = true;

  void show() { visible = true; }
  void hide() { set_visible(false); }
  void set_visible(bool on);
  void set_touch_enabled(bool on);
  // Holds both values, each clamped to [-1, 1]; (0, 0) releases.
  void hold(Vec2 v);
  void release();
  bool held() const { return held_.has_value(); }
  // Whether a finger is on it now.
  bool pressed() const { return finger_ >= 0; }

  bool accepts_pointer() const override { return visible && touch_enabled && finger_ < 0; }
  void on_enable() override;
  void on_disable() override;

 protected:
  // Lets go of the finger and returns to rest (or the held values).
  void drop_finger();
  void rest();
  int finger_ = -1;
  std::optional<Vec2> held_;
};

// Joystick: x and y in [-1, 1] from the finger's offset from where it went down, full
// deflection at `radius` canvas units (0: half the element's shorter side), the offset
// clamped to that circle. Back to 0 when the finger goes up.
class Joystick : public TouchControl {
 public:
  float radius = 0;

  void pointer_down(const PointerEvent& e) override;
  void pointer_drag(const PointerEvent& e) override;
  void pointer_up(const PointerEvent& e) override;
  void pointer_frame() override;

 private:
  Vec2 origin_;
  float radius_pixels_ = 1;
};

// Touchpad: a swipe area. x and y are the finger's movement this frame, in tenths of a
// canvas unit (so a brisk swipe reads about 1), times `sensitivity`; 0 in a frame
// the finger does not move.
class Touchpad : public TouchControl {
 public:
  // Touchpad units per canvas unit of finger travel at sensitivity 1.
  static constexpr float kUnitsPerCanvasUnit = 0.1f;
  float sensitivity = 1;

  void pointer_down(const PointerEvent& e) override;
  void pointer_drag(const PointerEvent& e) override;
  void pointer_up(const PointerEvent& e) override;
  void pointer_frame() override;
};

}  // namespace kx
