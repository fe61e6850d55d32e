#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/math/scalar.h"

namespace kx {

KX_SYSTEM(TweenSystem);

namespace {
// Frame times are sums of floats: a delay or duration counts as reached when within
// kTimeSlack (engine/core/clock.h) of it, so a 0.2 s delay at 1/60 s frames ends on frame
// 12, not 13.

Vec3 mix(Vec3 a, Vec3 b, float f) {
  return a + (b - a) * f;
}

// A value tween's number goes, like a message, to every component of `o` that has the
// operation. An operation that takes a whole number gets the value cut toward zero (as
// a cast to int would) instead of failing on every step but the last.
void send_value(Object& o, const std::string& op, float v) {
  Value arg = Value::of(v);
  for (Component* c : o.get_components<Component>()) {
    const OpInfo* info = c->type() ? c->type()->find_op(op) : nullptr;
    if (!info) continue;
    std::span<const Value> args;
    if (info->max_args >= 1) args = std::span<const Value>(&arg, 1);
    Engine::get().guarded(c, op, [&] {
      try {
        call_op(*c, *info, args);
      } catch (const ValueError& e) {
        if (args.empty() || std::trunc(v) == v ||
            std::string_view(e.what()).rfind("expected a whole number", 0) != 0)
          throw;
        Value whole = Value::of(std::trunc(v));
        call_op(*c, *info, std::span<const Value>(&whole, 1));
      }
    });
  }
}
}  // namespace

TweenHandle TweenSystem::add(std::unique_ptr<TweenState> s) {
  s->id = next_id_++;
  TweenHandle h{s->id};
  tweens_.push_back(std::move(s));
  return h;
}

TweenState* TweenSystem::find(TweenHandle h) {
  if (!h) return nullptr;
  for (auto& t : tweens_)
    if (t->id == h.id) return t->dead ? nullptr : t.get();
  return nullptr;
}

void TweenSystem::begin(TweenState& s, Object& o) {
  s.begun = true;
  Transform& tr = o.transform();
  if (!s.from_given) {
    switch (s.kind) {
      case TweenKind::Move:
        s.from = s.local ? tr.local_position() : tr.position();
        break;
      case TweenKind::Scale:
        s.from = tr.local_scale();
        break;
      case TweenKind::Rotate:
        s.from = s.local ? tr.local_euler_angles() : tr.euler_angles();
        break;
      case TweenKind::Value:
        break;
    }
  }
  if (s.kind == TweenKind::Rotate) {
    if (s.relative) {
      s.to = s.from + s.by;
    } else {
      // Each angle the short way round from where it starts.
      for (int i = 0; i < 3; ++i) s.to[i] = s.from[i] + delta_angle(s.from[i], s.to[i]);
    }
  }
  if (s.kind != TweenKind::Value) {
    for (auto& other : tweens_)
      if (other.get() != &s && !other->dead && other->begun && other->kind == s.kind && other->target == &o)
        other->dead = true;
  }
}

void TweenSystem::apply(TweenState& s, Object& o, float f) {
  Transform& tr = o.transform();
  switch (s.kind) {
    case TweenKind::Move:
      if (s.local)
        tr.set_local_position(mix(s.from, s.to, f));
      else
        tr.set_position(mix(s.from, s.to, f));
      break;
    case TweenKind::Scale:
      tr.set_local_scale(mix(s.from, s.to, f));
      break;
    case TweenKind::Rotate: {
      Quat q = Quat::euler(mix(s.from, s.to, f));
      if (s.local)
        tr.set_local_rotation(q);
      else
        tr.set_rotation(q);
      break;
    }
    case TweenKind::Value:
      break;
  }
}

void TweenSystem::step(TweenState& s, float game_dt, float frame_dt) {
  Object* o = s.target.get();
  if (!o || o->destroying()) {
    s.dead = true;
    return;
  }
  if (!o->active_in_hierarchy()) return;
  double d = s.ignore_time_scale ? frame_dt : game_dt;
  if (!s.begun) {
    s.waited += d;
    if (s.waited + kTimeSlack < s.delay) return;
    begin(s, *o);
    // Time past the end of the delay belongs to the run.
    s.elapsed = std::max(0.0, s.waited - s.delay);
  } else {
    s.elapsed += d;
  }

  bool cycle_done = s.time <= 0 || s.elapsed + kTimeSlack >= s.time;
  float p = cycle_done ? 1.0f : static_cast<float>(s.elapsed / s.time);
  float f = ease_factor(s.ease, s.reversed ? 1 - p : p);
  apply(s, *o, f);
  if (!s.on_update.empty()) {
    if (Object* u = s.update_target ? s.update_target.get() : (s.update_target.anchor() ? nullptr : o)) {
      if (s.kind == TweenKind::Value)
        send_value(*u, s.on_update, s.from.x + (s.to.x - s.from.x) * f);
      else
        u->send_message(s.on_update);
    }
  }
  // Stopped by its own update callback.
  if (s.dead || !cycle_done) return;

  switch (s.loop) {
    case TweenLoop::None:
      s.dead = true;
      break;
    case TweenLoop::Loop:
      s.elapsed = s.time > 0 ? std::max(0.0, s.elapsed - s.time) : 0;
      break;
    case TweenLoop::PingPong:
      s.elapsed = s.time > 0 ? std::max(0.0, s.elapsed - s.time) : 0;
      s.reversed = !s.reversed;
      break;
  }
  if (!s.on_complete.empty()) {
    // The target may have gone in the update callback.
    Object* target = s.target.get();
    Object* c = s.complete_target ? s.complete_target.get() : (s.complete_target.anchor() ? nullptr : target);
    if (c) {
      if (s.complete_arg.is_none())
        c->send_message(s.on_complete);
      else
        c->send_message(s.on_complete, s.complete_arg);
    }
  }
}

void TweenSystem::advance(float dt) {
  float frame_dt = Engine::exists() ? Engine::get().clock().unscaled_delta : dt;
  // Tweens started by callbacks during this pass wait for the next one.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenState* s = tweens_[i].get();
    if (!s->dead) step(*s, dt, frame_dt);
  }
  std::erase_if(tweens_, [](const std::unique_ptr<TweenState>& t) { return t->dead; });
}

}  // namespace kx
