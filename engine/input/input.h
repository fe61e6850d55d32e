// Input for the frame: touches, keys and axes. The sources are the window front end,
// scenarios and the autopilot; they all feed the same queue, and what they feed takes
// effect at the next frame's input slot.
//
// Screen coordinates are pixels from the bottom left of a screen of `screen_size()`.
//
// A finger or key that goes down and up between two frames is still seen down for one
// frame: its release (and anything fed after it for the same finger or key) is applied at
// the frame after. The input system (input_system.h) applies the queue first in the input
// slot; the user interface and the touch controls (touch_controls.h) read it after.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_bindings.h"
#include "engine/math/vector.h"

namespace kx {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int finger_id = 0;
  Vec2 position;
  Vec2 delta_position;  // since the previous frame
  float delta_time = 0;
  TouchPhase phase = TouchPhase::Began;
};

// Key names: "a".."z", "0".."9", "space", "return", "escape" (the device's back key),
// "left shift", "left ctrl", "up", "down", "left", "right", "tab", "mouse 0", "mouse 1",
// and the wheel's and game pad's keys (key_bindings.h).
class Input {
 public:
  // ---- read by game code ----
  int touch_count() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int i) const { return touches_[static_cast<size_t>(i)]; }
  const std::vector<Touch>& touches() const { return touches_; }
  bool multi_touch = true;
  bool key_down(std::string_view key) const;  // pressed this frame
  bool key(std::string_view key) const;       // held
  bool key_up(std::string_view key) const;    // released this frame
  bool any_key_down() const { return !down_.empty(); }
  bool any_key_held() const { return !held_.empty(); }
  bool any_key_up() const { return !up_.empty(); }
  // "Horizontal", "Vertical" (the keys of the Left/Right and Back/Forward actions:
  // a/d, left/right; s/w, down/up unless rebound) and "Mouse ScrollWheel"; a held axis
  // set by a source overrides the keys.
  float axis(std::string_view name) const;
  // The desktop controls (key_bindings.h), read from the store on first use.
  KeyBindings& bindings() const { return bindings_; }

  // Developer test keys: shortcuts that exist to check a layout or drive a test (in the
  // sniper missions T sends every soldier running, S makes the helicopter and the gunman
  // fire). They are off unless switched on, so that in normal play a key does only what
  // the game binds it to (S also walks). Scenarios switch them on, and so do the tests
  // that need them; the window only with `korvantix play --test-keys`. Game code reads
  // such a key only through these.
  bool test_keys = false;
  bool test_key_down(std::string_view key) const { return test_keys && key_down(key); }  // pressed
  bool test_key(std::string_view key) const { return test_keys && this->key(key); }      // held

  // ---- fed by sources; applied at the next frame's input slot ----
  void feed_touch_down(int finger, Vec2 pos);
  void feed_touch_move(int finger, Vec2 pos);
  void feed_touch_up(int finger);
  void feed_key_down(std::string_view key);
  void feed_key_up(std::string_view key);
  void feed_axis(std::string_view name, float value);  // held until set again
  void feed_scroll(float delta);                       // "Mouse ScrollWheel" for one frame
  // What a source fed, as it was fed.
  struct Feed {
    enum Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Axis, Scroll } kind;
    int finger = 0;
    Vec2 pos;          // touches
    std::string name;  // keys and axes
    float value = 0;   // an axis's value, a scroll's delta
  };
  // Sees every feed from now on, as it is fed, before it takes effect; an empty function
  // stops watching. A session recording keeps what the window fed this way.
  void watch_feeds(std::function<void(const Feed&)> watcher) { watcher_ = std::move(watcher); }
  // Whether finger `id` is down (after the last applied frame).
  bool finger_down(int id) const;
  Vec2 finger_position(int id) const;

  Vec2 screen_size() const { return screen_; }
  void set_screen_size(Vec2 s) { screen_ = s; }

  // The input slot: applies what was fed, advancing touch phases.
  void apply(float dt);

 private:
  struct Pending;
  std::vector<Touch> touches_;
  std::vector<std::string> held_, down_, up_;
  std::vector<std::pair<std::string, float>> axes_;
  float scroll_ = 0, pending_scroll_ = 0;
  void feed(Feed f);
  std::function<void(const Feed&)> watcher_;
  std::vector<Feed> events_;
  Vec2 screen_{1280, 720};
  mutable KeyBindings bindings_;
  // Releases held back to the next frame so that a press lasts at least one frame.
  std::vector<Feed> carried_;
  Touch* find_touch(int id);
};

// The running engine's input.
Input& input();

// The built-in player. The game installs the driver that switches it on and off.
struct Autopilot {
  static void set_driver(void (*driver)(bool on));
  static void set(bool on);
  static bool on();
};

}  // namespace kx
