// SDL events to engine input (see window.h for the mapping). Window side only.
#pragma once
#include <map>

#include <SDL2/SDL.h>

#include "engine/math/vector.h"

namespace kx {

class WindowInput {
 public:
  ~WindowInput() { release_devices(); }
  // Closes the game pads and frees the mouse pointer (before SDL's subsystems go).
  void release_devices();
  // Feeds one event to the running engine's input. `window` and `drawable` are the window
  // and framebuffer sizes in pixels. Returns false for a request to close the window.
  bool handle(const SDL_Event& e, Vec2 window, Vec2 drawable);
  // Once a frame before the events: whether the mouse may turn the view now (a MouseLook
  // area is in front at the screen's centre, engine/ui/key_shortcut.h) and where that
  // area's centre is, in engine screen pixels. The pointer is captured at the first move
  // of the mouse with no button held (or of the right stick) while it may, and freed as
  // soon as it may not; until then the mouse is a pointer whose left button presses what
  // is under it.
  void set_look(bool on, Vec2 centre);
  // Once a frame after the events: the right stick turns the view by `dt` seconds' worth.
  void update(float dt, Vec2 drawable);
  bool looking() const { return looking_; }

 private:
  int finger_for(SDL_FingerID id);
  void look_by(Vec2 screen_delta, Vec2 drawable);
  void begin_look();
  void pad_axis(int axis, float value);
  bool mouse_down_ = false;
  std::map<SDL_FingerID, int> fingers_;  // touch-screen fingers to engine fingers 1, 2, ...
  // Mouse look: finger 0 held on the look area, moved by the mouse and the right stick.
  bool look_wanted_ = false, looking_ = false;
  Vec2 look_centre_, look_at_;
  Vec2 right_stick_;
  bool trigger_[2] = {false, false};  // left, right: past the press threshold
  Uint32 last_wheel_ = 0;
  bool wheel_seen_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace kx
