// Synthetic SDL mouse, wheel and key events for tests that play in the real window: the
// window's event loop takes them as it takes a player's. Positions are engine screen
// points (origin bottom left) of a window of `screen` size.
#pragma once
#include <SDL2/SDL.h>

#include "engine/math/vector.h"

namespace kx::testing {

inline void push(SDL_Event e) {
  SDL_PushEvent(&e);
}

inline void mouse_button(Vec2 p, bool down, Vec2 screen) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<int>(p.x);
  e.button.y = static_cast<int>(screen.y - p.y);
  push(e);
}

// A move with the left button held.
inline void mouse_motion(Vec2 p, Vec2 screen) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = static_cast<int>(p.x);
  e.motion.y = static_cast<int>(screen.y - p.y);
  push(e);
}

inline void wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(e);
}

inline void key(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = k;
  push(e);
}

}  // namespace kx::testing
