#include "engine/render/window_input.h"

#include <string>

#include "engine/input/input.h"
#include "engine/render/window.h"

namespace kx {

Vec2 window_to_screen(Vec2 p, Vec2 window, Vec2 drawable) {
  float sx = window.x > 0 ? drawable.x / window.x : 1;
  float sy = window.y > 0 ? drawable.y / window.y : 1;
  return {p.x * sx, drawable.y - p.y * sy};
}

std::string key_name(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('a' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  switch (k) {
    case SDLK_SPACE:
      return "space";
    case SDLK_RETURN:
      return "return";
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_AC_BACK:
      return "escape";
    case SDLK_LSHIFT:
      return "left shift";
    case SDLK_LCTRL:
      return "left ctrl";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_TAB:
      return "tab";
    default:
      return "";
  }
}

int WindowInput::finger_for(SDL_FingerID id) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  // The lowest free number from 1: finger 0 is the mouse.
  int n = 1;
  for (bool taken = true; taken; ++n) {
    taken = false;
    for (auto& [k, v] : fingers_) taken = taken || v == n;
    if (!taken) break;
  }
  fingers_[id] = n;
  return n;
}

bool WindowInput::handle(const SDL_Event& e, Vec2 window, Vec2 drawable) {
  Input& in = input();
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouse_down_ = true;
      in.feed_touch_down(0, window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                                             window, drawable));
      in.feed_key_down("mouse 0");
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
      in.feed_touch_move(0, window_to_screen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                                             window, drawable));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
      mouse_down_ = false;
      in.feed_touch_move(0, window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                                             window, drawable));
      in.feed_touch_up(0);
      in.feed_key_up("mouse 0");
      break;
    case SDL_MOUSEWHEEL: {
      float y = static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      in.feed_scroll(0.1f * y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions are fractions of the window, from its top left.
      Vec2 p{e.tfinger.x * drawable.x, (1 - e.tfinger.y) * drawable.y};
      int f = finger_for(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN)
        in.feed_touch_down(f, p);
      else if (e.type == SDL_FINGERMOTION)
        in.feed_touch_move(f, p);
      else {
        in.feed_touch_move(f, p);
        in.feed_touch_up(f);
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (std::string k = key_name(e.key.keysym.sym); !k.empty()) in.feed_key_down(k);
      break;
    case SDL_KEYUP:
      if (std::string k = key_name(e.key.keysym.sym); !k.empty()) in.feed_key_up(k);
      break;
    case SDL_WINDOWEVENT:
      // A window that loses focus mid-drag never sees the release: end the drag.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouse_down_) {
        mouse_down_ = false;
        in.feed_touch_up(0);
        in.feed_key_up("mouse 0");
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace kx
