#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace kx {

namespace {

bool contains(const std::vector<std::string>& v, std::string_view k) {
  return std::find(v.begin(), v.end(), k) != v.end();
}

bool live(const Touch& t) {
  return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}

// A touch that began this frame has no previous position, so it keeps a zero delta.
void move(Touch& t, Vec2 pos) {
  if (t.phase != TouchPhase::Began) {
    t.delta_position += pos - t.position;
    t.phase = TouchPhase::Moved;
  }
  t.position = pos;
}

}  // namespace

bool Input::key_down(std::string_view k) const {
  return contains(down_, k);
}
bool Input::key(std::string_view k) const {
  return contains(held_, k);
}
bool Input::key_up(std::string_view k) const {
  return contains(up_, k);
}

float Input::axis(std::string_view name) const {
  for (auto& [n, v] : axes_)
    if (n == name) return v;
  auto pair = [this](const char* negative, const char* positive) {
    float v = 0;
    if (bindings_.held(*this, positive)) v += 1;
    if (bindings_.held(*this, negative)) v -= 1;
    return v;
  };
  if (name == "Horizontal") return pair("Left", "Right");
  if (name == "Vertical") return pair("Back", "Forward");
  if (name == "Mouse ScrollWheel") return scroll_;
  return 0;
}

void Input::feed(Feed f) {
  if (watcher_) watcher_(f);
  events_.push_back(std::move(f));
}
void Input::feed_touch_down(int finger, Vec2 pos) {
  feed({Feed::TouchDown, finger, pos, {}, 0});
}
void Input::feed_touch_move(int finger, Vec2 pos) {
  feed({Feed::TouchMove, finger, pos, {}, 0});
}
void Input::feed_touch_up(int finger) {
  feed({Feed::TouchUp, finger, {}, {}, 0});
}
void Input::feed_key_down(std::string_view k) {
  feed({Feed::KeyDown, 0, {}, std::string(k), 0});
}
void Input::feed_key_up(std::string_view k) {
  feed({Feed::KeyUp, 0, {}, std::string(k), 0});
}
void Input::feed_axis(std::string_view name, float value) {
  feed({Feed::Axis, 0, {}, std::string(name), value});
}
void Input::feed_scroll(float delta) {
  if (watcher_) watcher_({Feed::Scroll, 0, {}, {}, delta});
  pending_scroll_ += delta;
}

bool Input::finger_down(int id) const {
  for (auto& t : touches_)
    if (t.finger_id == id) return live(t);
  return false;
}

Vec2 Input::finger_position(int id) const {
  for (auto& t : touches_)
    if (t.finger_id == id) return t.position;
  return {};
}

Touch* Input::find_touch(int id) {
  for (auto& t : touches_)
    if (t.finger_id == id) return &t;
  return nullptr;
}

void Input::apply(float dt) {
  // Fingers that ended last frame are gone; the rest stand still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return !live(t); });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta_position = {};
    t.delta_time = dt;
  }
  down_.clear();
  up_.clear();
  scroll_ = pending_scroll_;
  pending_scroll_ = 0;

  // A finger or key that goes down and up within one frame must still be seen down for a
  // frame (a tap is a press and a release): the release, and everything fed after it for
  // the same finger or key, waits for the next frame.
  std::vector<Feed> batch;
  batch.swap(carried_);
  batch.insert(batch.end(), std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
  events_.clear();
  std::vector<int> held_back_fingers;
  std::vector<std::string> held_back_keys;
  auto carry = [&](Feed& e) { carried_.push_back(std::move(e)); };

  for (Feed& e : batch) {
    switch (e.kind) {
      case Feed::TouchDown:
      case Feed::TouchMove:
      case Feed::TouchUp: {
        if (std::find(held_back_fingers.begin(), held_back_fingers.end(), e.finger) !=
            held_back_fingers.end()) {
          carry(e);
          break;
        }
        Touch* t = find_touch(e.finger);
        if (e.kind == Feed::TouchDown) {
          if (t) {  // already down: the new position is a move
            move(*t, e.pos);
          } else if (multi_touch || touches_.empty()) {
            Touch n;
            n.finger_id = e.finger;
            n.position = e.pos;
            n.delta_time = dt;
            n.phase = TouchPhase::Began;
            touches_.push_back(n);
          }
        } else if (e.kind == Feed::TouchMove) {
          if (t) move(*t, e.pos);  // a finger that is not down has nothing to move
        } else {
          if (!t) break;
          // Either way, what follows for this finger belongs to a later frame.
          held_back_fingers.push_back(e.finger);
          if (t->phase == TouchPhase::Began)
            carry(e);
          else
            t->phase = TouchPhase::Ended;
        }
        break;
      }
      case Feed::KeyDown:
      case Feed::KeyUp: {
        if (contains(held_back_keys, e.name)) {
          carry(e);
          break;
        }
        if (e.kind == Feed::KeyDown) {
          if (!contains(held_, e.name)) {
            held_.push_back(e.name);
            down_.push_back(e.name);
          }
        } else if (contains(held_, e.name)) {
          if (contains(down_, e.name)) {
            held_back_keys.push_back(e.name);
            carry(e);
          } else {
            std::erase(held_, e.name);
            up_.push_back(e.name);
          }
        }
        break;
      }
      case Feed::Axis: {
        std::erase_if(axes_, [&](auto& a) { return a.first == e.name; });
        if (e.value != 0) axes_.emplace_back(e.name, e.value);
        break;
      }
      case Feed::Scroll:  // never queued: a scroll adds to the frame's wheel at once
        break;
    }
  }
}

// ---- the input system --------------------------------------------------------------------

void InputSystem::input() {
  state.apply(Engine::get().clock().unscaled_delta);
}

KX_SYSTEM(InputSystem);

Input& input() {
  if (auto* s = system<InputSystem>()) return s->state;
  // Without a running engine (a tool, or code run between engines) reads see no input.
  static Input idle;
  return idle;
}

// ---- the autopilot -----------------------------------------------------------------------

namespace {
void (*g_autopilot_driver)(bool) = nullptr;
bool g_autopilot_on = false;
}  // namespace

void Autopilot::set_driver(void (*driver)(bool on)) {
  g_autopilot_driver = driver;
}
void Autopilot::set(bool on) {
  g_autopilot_on = on;
  if (g_autopilot_driver) g_autopilot_driver(on);
}
bool Autopilot::on() {
  return g_autopilot_on;
}

}  // namespace kx
