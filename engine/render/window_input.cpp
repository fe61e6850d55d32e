#include "engine/render/window_input.h"

#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/window.h"

namespace kx {

namespace {
// A scroll burst of the wheel presses "wheel up" or "wheel down" once: notches closer
// together than this (milliseconds) belong to one burst.
constexpr Uint32 kWheelBurstMs = 250;
// Sticks: values inside the dead zone read 0 (worn sticks rest off centre).
constexpr float kStickDeadZone = 0.2f;
// The right stick held all the way turns the view as fast as a mouse moved this many
// screen pixels a second.
constexpr float kStickLookSpeed = 900;
// Triggers press their key past the first value and let go below the second.
constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.3f;

float stick(Sint16 raw) {
  float v = std::fmax(-1.0f, static_cast<float>(raw) / 32767.0f);
  if (std::fabs(v) < kStickDeadZone) return 0;
  // Rescaled so that the value starts from 0 at the edge of the dead zone.
  return (v - std::copysign(kStickDeadZone, v)) / (1 - kStickDeadZone);
}

void press(const std::string& key) {
  input().feed_key_down(key);
  input().feed_key_up(key);  // held back to the next frame by the input queue
}
}  // namespace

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
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return "escape";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "left shift";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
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

namespace {
std::string mouse_button_key(int sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return "mouse 0";
    case SDL_BUTTON_RIGHT:
      return "mouse 1";
    case SDL_BUTTON_MIDDLE:
      return "mouse 2";
    default:
      return "";
  }
}

std::string pad_button_key(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return "pad a";
    case SDL_CONTROLLER_BUTTON_B:
      return "pad b";
    case SDL_CONTROLLER_BUTTON_X:
      return "pad x";
    case SDL_CONTROLLER_BUTTON_Y:
      return "pad y";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "pad back";
    case SDL_CONTROLLER_BUTTON_START:
      return "pad start";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "pad left shoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "pad right shoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "pad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "pad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "pad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "pad right";
    default:
      return "";
  }
}

}  // namespace

void WindowInput::release_devices() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (looking_) SDL_SetRelativeMouseMode(SDL_FALSE);
  looking_ = false;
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

void WindowInput::set_look(bool on, Vec2 centre) {
  look_wanted_ = on;
  look_centre_ = centre;
  if (!on && looking_) {
    looking_ = false;
    input().feed_touch_up(0);
    SDL_SetRelativeMouseMode(SDL_FALSE);
  }
}

void WindowInput::begin_look() {
  if (!look_wanted_ || looking_) return;
  Input& in = input();
  if (mouse_down_) {  // a drag in progress ends before the mouse turns the view
    mouse_down_ = false;
    in.feed_touch_up(0);
    in.feed_key_up("mouse 0");
  }
  SDL_SetRelativeMouseMode(SDL_TRUE);
  looking_ = true;
  look_at_ = look_centre_;
  in.feed_touch_down(0, look_at_);
}

void WindowInput::look_by(Vec2 d, Vec2 drawable) {
  if (!looking_ || (d.x == 0 && d.y == 0)) return;
  look_at_ += d;
  Input& in = input();
  in.feed_touch_move(0, look_at_);
  // The finger never leaves the screen: past its edge it is lifted and put down at the
  // centre again (the touch that starts there moves from the next frame on).
  if (look_at_.x < 0 || look_at_.y < 0 || look_at_.x > drawable.x || look_at_.y > drawable.y) {
    in.feed_touch_up(0);
    look_at_ = look_centre_;
    in.feed_touch_down(0, look_at_);
  }
}

void WindowInput::update(float dt, Vec2 drawable) {
  if (right_stick_.x != 0 || right_stick_.y != 0) begin_look();
  if (right_stick_.x != 0 || right_stick_.y != 0)
    look_by(Vec2{right_stick_.x, -right_stick_.y} * (kStickLookSpeed * dt), drawable);
}

void WindowInput::pad_axis(int axis, float v) {
  Input& in = input();
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      in.feed_axis("Horizontal", v);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      in.feed_axis("Vertical", -v);  // the stick's y grows downwards
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      right_stick_.x = v;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      right_stick_.y = v;
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
      const bool right = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      const std::string key = right ? "pad right trigger" : "pad left trigger";
      bool& held = trigger_[right ? 1 : 0];
      if (!held && v > kTriggerPress) {
        held = true;
        in.feed_key_down(key);
      } else if (held && v < kTriggerRelease) {
        held = false;
        in.feed_key_up(key);
      }
      break;
    }
    default:
      break;
  }
}

bool WindowInput::handle(const SDL_Event& e, Vec2 window, Vec2 drawable) {
  Input& in = input();
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const std::string key = mouse_button_key(e.button.button);
      if (key.empty()) break;
      // While the mouse turns the view its buttons are keys only (the fire key, the zoom
      // key); otherwise the left one is also finger 0 on the interface.
      if (e.button.button == SDL_BUTTON_LEFT && !looking_) {
        mouse_down_ = true;
        in.feed_touch_down(
            0, window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, window,
                                drawable));
      }
      in.feed_key_down(key);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // The mouse moved with no button held over the aiming area: from now on it turns the view.
      if (!looking_ && look_wanted_ && !mouse_down_ && e.motion.state == 0) {
        begin_look();
        break;
      }
      if (looking_) {
        float sx = window.x > 0 ? drawable.x / window.x : 1, sy = window.y > 0 ? drawable.y / window.y : 1;
        look_by({static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy}, drawable);
        break;
      }
      if (!mouse_down_) break;
      in.feed_touch_move(0, window_to_screen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                                             window, drawable));
      break;
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const std::string key = mouse_button_key(e.button.button);
      if (key.empty()) break;
      if (e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
        mouse_down_ = false;
        in.feed_touch_move(
            0, window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, window,
                                drawable));
        in.feed_touch_up(0);
      }
      in.feed_key_up(key);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float y = static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      in.feed_scroll(0.1f * y);
      if (y != 0 && (!wheel_seen_ || e.wheel.timestamp - last_wheel_ > kWheelBurstMs))
        press(y > 0 ? "wheel up" : "wheel down");
      wheel_seen_ = true;
      last_wheel_ = e.wheel.timestamp;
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
      if (e.key.keysym.sym == SDLK_F11) {
        set_full_screen(!full_screen());
        break;
      }
      if (std::string k = key_name(e.key.keysym.sym); !k.empty()) in.feed_key_down(k);
      break;
    case SDL_KEYUP:
      if (std::string k = key_name(e.key.keysym.sym); !k.empty()) in.feed_key_up(k);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // A pad pulled out mid-move stops moving.
        in.feed_axis("Horizontal", 0);
        in.feed_axis("Vertical", 0);
        right_stick_ = {};
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (std::string k = pad_button_key(e.cbutton.button); !k.empty()) {
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
          in.feed_key_down(k);
        else
          in.feed_key_up(k);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      pad_axis(e.caxis.axis, stick(e.caxis.value));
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
