// The engine system that owns and advances the running tweens (see tween.h, the API
// game code uses). One per engine; reached with kx::system<TweenSystem>().
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween.h"

namespace kx {

enum class TweenLoop { None, Loop, PingPong };

// One tween as the system runs it.
struct TweenState {
  uint64_t id = 0;
  TweenKind kind = TweenKind::Move;
  Handle<Object> target;
  Ease ease = Ease::OutExpo;
  TweenLoop loop = TweenLoop::None;
  bool local = false;
  bool ignore_time_scale = false;
  float time = 0, delay = 0;
  // Start and end: positions, scales or Euler angles; values use x only.
  Vec3 from, to;
  // The start is given (a "from" tween, a value tween) rather than read when it begins.
  bool from_given = false;
  // rotate_by: the end is the start plus this.
  bool relative = false;
  Vec3 by;
  std::string name;
  std::string on_update, on_complete;
  Handle<Object> update_target, complete_target;
  Value complete_arg;

  double waited = 0;   // delay seconds passed
  double elapsed = 0;  // seconds into the current cycle
  bool begun = false;
  bool reversed = false;  // ping-pong on its way back
  bool dead = false;
};

class TweenSystem : public System {
 public:
  // Takes a described tween and returns its handle; it begins at the coming tween slots.
  TweenHandle add(std::unique_ptr<TweenState> s);
  void advance(float dt) override;

  TweenState* find(TweenHandle h);
  // Live tweens (not stopped, not ended), in the order they were started.
  template <class F>
  void each_live(F&& f) {
    for (auto& t : tweens_)
      if (!t->dead) f(*t);
  }

 private:
  void begin(TweenState& s, Object& o);
  void apply(TweenState& s, Object& o, float factor);
  void step(TweenState& s, float game_dt, float frame_dt);

  std::vector<std::unique_ptr<TweenState>> tweens_;
  uint64_t next_id_ = 1;
};

}  // namespace kx
