// Tweens: move, scale, rotate and value tweens on game time, with named easing curves
// and named update and completion operations.
//
//   kx::Tween::move_to(door, {0, 2, 0}, 1.0f, {.ease = "easeOutBack", .delay = 0.2f,
//                                              .on_complete = "Opened", .on_complete_target = panel});
//   kx::Tween::scale_from(badge, {0, 0, 1}, 0.5f, {.ease = "spring"});
//   kx::Tween::value_to(obj, 0, 1, 5.2f, {.ease = "linear", .on_update = "ImageFill"});
//
// Timing
//   - A tween waits `delay` seconds, then captures its start (the current position, scale
//     or rotation), then runs for `time` seconds. Seconds are game time: nothing moves at
//     time scale 0, unless `ignore_time_scale` is set (then the frame time is used).
//   - Tweens advance in the engine's tween slot (frame step 4) and only while their object
//     is active in the hierarchy; a switched-off object's tweens wait where they are.
//   - `time` 0 means at once: the tween is applied and completed at the next tween slot
//     after its delay, never inside the call that starts it (so a caller's own state is
//     settled before any callback runs). It needs no game time, so it completes even at
//     time scale 0.
//   - The "from" tweens (move_from, scale_from) put the object at the given value when
//     they are started, and tween back to where it was.
//   - When a move, scale or rotate tween begins (its delay over), running tweens of the
//     same kind on the same object stop, so two tweens never fight over one property.
//     Value tweens never stop one another.
//
// Callbacks
//   `on_update` runs after every step: a value tween passes the current value (a
//   number; an operation taking a whole number gets it cut toward zero); other tweens
//   pass nothing. `on_complete` runs once at the end, with
//   `on_complete_arg` when that is set. Both are messages (Object::send_message) to their
//   target object, which defaults to the tweened object. A target that has been
//   destroyed is skipped. Looping tweens ("loop" restarts, "pingPong" turns round) never
//   end by themselves and call `on_complete` at the end of every cycle.
//
// Stopping
//   A stopped tween leaves the object where it is and calls nothing. Destroying an
//   object stops its tweens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"

// The options below are meant to be written with designated initializers naming only
// what differs from the defaults.

namespace kx {

class Object;

struct TweenOptions {
  // A curve name of engine/tween/easing.h; an unknown name is logged and read as linear.
  // The default, as in most tween libraries, is easeOutExpo.
  std::string ease = "easeOutExpo";
  float delay = 0;
  // "none", "loop" or "pingPong" (case-insensitive).
  std::string loop = "none";
  // Move and rotate tweens: in the parent's coordinates instead of the world's.
  bool local = false;
  // Runs on frame time, through pauses.
  bool ignore_time_scale = false;
  // For stop_by_name.
  std::string name;
  std::string on_update;
  Handle<Object> on_update_target;
  std::string on_complete;
  Handle<Object> on_complete_target;
  Value on_complete_arg;
};

// Identifies one started tween; reads as stopped once it has ended or been stopped.
struct TweenHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TweenHandle&) const = default;
};

// The object a tween works on: a reference, a pointer, a handle or its transform (null
// starts nothing).
struct TweenTarget {
  Object* object = nullptr;
  TweenTarget(Object& o) : object(&o) {}
  TweenTarget(Transform& t) : object(&t.object()) {}
  TweenTarget(Object* o) : object(o) {}
  TweenTarget(const Handle<Object>& h) : object(h.get()) {}
};

enum class TweenKind { Move, Scale, Rotate, Value };

class Tween {
 public:
  // Position to `target` (world, or local with options.local).
  static TweenHandle move_to(TweenTarget obj, Vec3 target, float time, TweenOptions o = {});
  // From `start` back to the current position.
  static TweenHandle move_from(TweenTarget obj, Vec3 start, float time, TweenOptions o = {});
  // Local scale to `target`, or from `start` back to the current local scale.
  static TweenHandle scale_to(TweenTarget obj, Vec3 target, float time, TweenOptions o = {});
  static TweenHandle scale_from(TweenTarget obj, Vec3 start, float time, TweenOptions o = {});
  // Rotation to the Euler angles `target` (degrees), each angle the short way round.
  static TweenHandle rotate_to(TweenTarget obj, Vec3 target, float time, TweenOptions o = {});
  // Rotation by `degrees` about each axis from the current angles; 360 turns once round.
  static TweenHandle rotate_by(TweenTarget obj, Vec3 degrees, float time, TweenOptions o = {});
  // A number from `from` to `to`, delivered to options.on_update (which it needs).
  static TweenHandle value_to(TweenTarget obj, float from, float to, float time, TweenOptions o = {});

  // Stops every tween of `obj`, and of its descendants with `include_children`.
  // Returns how many were stopped.
  static int stop(TweenTarget obj, bool include_children = false);
  static bool stop(TweenHandle h);
  static int stop_by_name(std::string_view name);
  static void stop_all();

  // Running tweens (delayed ones included) of `obj`, in the order they were started.
  static int count(TweenTarget obj, bool include_children = false);
  static std::vector<TweenHandle> of(TweenTarget obj);
  static bool running(TweenHandle h);
};

}  // namespace kx
