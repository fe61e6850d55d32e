// Pointer events: how touches reach user-interface elements.
//
// Each frame the user-interface system hit-tests every touch against the elements of
// every canvas, topmost first, and sends the element's PointerTarget components:
//   enter / exit  when a finger comes over the element or leaves it (a finger that goes
//                 down over an element enters it first; one that goes up exits after)
//   down          when a finger goes down over it; that element then holds the finger
//   drag          each frame the held finger moves
//   up            when the held finger goes up, wherever it is
//   click         after up, when the finger went up over the element it went down on
// Only elements that are active, have an enabled target that accepts touches now and,
// where they carry an Image, whose image is enabled and a raycast target take part.
#pragma once
#include "engine/math/vector.h"
#include "engine/ui/rect.h"

namespace kx {

struct PointerEvent {
  int finger = 0;
  Vec2 position;        // screen pixels
  Vec2 delta;           // movement since the last frame, screen pixels
  Vec2 press_position;  // where the finger went down
  Rect rect;            // the receiving element's screen rectangle now
  float scale = 1;      // screen pixels per canvas unit at the element
};

class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  // Whether the element takes a new touch now (interactable, shown, not busy, ...).
  virtual bool accepts_pointer() const { return true; }
  virtual void pointer_enter(const PointerEvent&) {}
  virtual void pointer_exit(const PointerEvent&) {}
  virtual void pointer_down(const PointerEvent&) {}
  virtual void pointer_drag(const PointerEvent&) {}
  virtual void pointer_up(const PointerEvent&) {}
  virtual void pointer_click(const PointerEvent&) {}
  // Once per frame before any touch is sent, for every target on an active element under
  // a canvas that asked for it (UiSystem::track_frame_target while switched on): lets
  // per-frame values (a touchpad's movement) start again from rest.
  virtual void pointer_frame() {}
};

}  // namespace kx
