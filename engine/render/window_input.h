// SDL events to engine input (see window.h for the mapping). Window side only.
#pragma once
#include <map>

#include <SDL2/SDL.h>

#include "engine/math/vector.h"

namespace kx {

class WindowInput {
 public:
  // Feeds one event to the running engine's input. `window` and `drawable` are the window
  // and framebuffer sizes in pixels. Returns false for a request to close the window.
  bool handle(const SDL_Event& e, Vec2 window, Vec2 drawable);

 private:
  int finger_for(SDL_FingerID id);
  bool mouse_down_ = false;
  std::map<SDL_FingerID, int> fingers_;  // touch-screen fingers to engine fingers 1, 2, ...
};

}  // namespace kx
