/*
 * Builds tweens from a call's arguments and hands them to the running TweenSystem, and finds
 * tweens there to stop, count or list them. Each starting method has describe check the target and
 * fill the shared fields, adds its own end points, and passes the state to start. Stopping only
 * sets a tween's dead flag; nothing is removed here. With no system running, starts return an
 * empty handle and the other calls find nothing.
 */
#include "engine/tween/tween.h"

#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/tween_system.h"

namespace kx {

namespace {

// Used by start alone, so only starting a tween logs the absence of an engine; the stopping and
// counting methods ask for the system directly and stay quiet.
TweenSystem* tweens() {
  TweenSystem* s = system<TweenSystem>();
  if (!s) log_error("tween: no running engine; the tween is ignored");
  return s;
}

// Fills what every kind shares from the options; null when nothing can start.
std::unique_ptr<TweenState> describe(const char* what, TweenTarget obj, TweenKind kind, float time,
                                     TweenOptions& o) {
  if (!obj.object) {
    log_warning(std::string("tween: ") + what + " on no object is ignored");
    return nullptr;
  }
  auto s = std::make_unique<TweenState>();
  s->kind = kind;
  s->target = obj.object;
  // A misspelt ease or loop does not cancel the tween: it is logged and replaced, so the object
  // still reaches its end value.
  if (!parse_ease(o.ease, s->ease)) {
    log_error("tween: unknown ease \"" + o.ease + "\" on " + obj.object->path() + "; using linear");
    s->ease = Ease::Linear;
  }
  if (iequals(o.loop, "loop"))
    s->loop = TweenLoop::Loop;
  else if (iequals(o.loop, "pingPong"))
    s->loop = TweenLoop::PingPong;
  else if (!o.loop.empty() && !iequals(o.loop, "none"))
    log_error("tween: unknown loop \"" + o.loop + "\" on " + obj.object->path() + "; using none");
  s->local = o.local;
  s->ignore_time_scale = o.ignore_time_scale;
  s->time = time < 0 ? 0 : time;
  s->delay = o.delay < 0 ? 0 : o.delay;
  // The strings and callbacks are moved out of the caller's options, so after describe a caller
  // may rely only on the plain fields, as move_from does with o.local.
  s->name = std::move(o.name);
  s->on_update = std::move(o.on_update);
  s->update_target = std::move(o.on_update_target);
  s->on_complete = std::move(o.on_complete);
  s->complete_target = std::move(o.on_complete_target);
  s->complete_arg = std::move(o.on_complete_arg);
  return s;
}

// Accepts the null that describe returns for a missing object, which lets callers such as move_to
// pass their state on unchecked.
TweenHandle start(std::unique_ptr<TweenState> s) {
  if (!s) return {};
  TweenSystem* sys = tweens();
  return sys ? sys->add(std::move(s)) : TweenHandle{};
}

// A tween whose target now reads as null belongs to no object, so it is neither stopped nor
// counted through one.
bool belongs(const TweenState& s, Object* obj, bool include_children) {
  Object* o = s.target.get();
  if (!o) return false;
  if (o == obj) return true;
  return include_children && o->transform().is_child_of(obj->transform());
}

}  // namespace

TweenHandle Tween::move_to(TweenTarget obj, Vec3 target, float time, TweenOptions o) {
  auto s = describe("move_to", obj, TweenKind::Move, time, o);
  if (s) s->to = target;
  return start(std::move(s));
}

TweenHandle Tween::move_from(TweenTarget obj, Vec3 from, float time, TweenOptions o) {
  auto s = describe("move_from", obj, TweenKind::Move, time, o);
  if (!s) return {};
  Transform& tr = obj.object->transform();
  // The current position becomes the end and must be read before the object is moved below. An
  // object at x = 5 moved from x = 1 gets to = 5 and from = 1, and stands at 1 when the call
  // returns, even if the tween has a delay.
  s->to = o.local ? tr.local_position() : tr.position();
  s->from = from;
  s->from_given = true;
  if (o.local)
    tr.set_local_position(from);
  else
    tr.set_position(from);
  return start(std::move(s));
}

TweenHandle Tween::scale_to(TweenTarget obj, Vec3 target, float time, TweenOptions o) {
  auto s = describe("scale_to", obj, TweenKind::Scale, time, o);
  if (s) s->to = target;
  return start(std::move(s));
}

TweenHandle Tween::scale_from(TweenTarget obj, Vec3 from, float time, TweenOptions o) {
  auto s = describe("scale_from", obj, TweenKind::Scale, time, o);
  if (!s) return {};
  Transform& tr = obj.object->transform();
  // Scale is read and set locally whatever o.local says; as in move_from, the read must precede
  // the set.
  s->to = tr.local_scale();
  s->from = from;
  s->from_given = true;
  tr.set_local_scale(from);
  return start(std::move(s));
}

TweenHandle Tween::rotate_to(TweenTarget obj, Vec3 target, float time, TweenOptions o) {
  auto s = describe("rotate_to", obj, TweenKind::Rotate, time, o);
  if (s) s->to = target;
  return start(std::move(s));
}

TweenHandle Tween::rotate_by(TweenTarget obj, Vec3 degrees, float time, TweenOptions o) {
  auto s = describe("rotate_by", obj, TweenKind::Rotate, time, o);
  if (!s) return {};
  // Only the amount to turn is stored, marked as relative; no end angle is worked out here.
  s->relative = true;
  s->by = degrees;
  return start(std::move(s));
}

TweenHandle Tween::value_to(TweenTarget obj, float from, float to, float time, TweenOptions o) {
  // Checked before describe, which moves on_update out of the options. The tween still starts
  // after the warning.
  if (o.on_update.empty() && obj.object)
    log_warning("tween: value_to on " + obj.object->path() + " has no on_update to deliver to");
  auto s = describe("value_to", obj, TweenKind::Value, time, o);
  if (!s) return {};
  // A single number travels in the first component; the other two stay 0.
  s->from = {from, 0, 0};
  s->to = {to, 0, 0};
  s->from_given = true;
  return start(std::move(s));
}

int Tween::stop(TweenTarget obj, bool include_children) {
  TweenSystem* sys = system<TweenSystem>();
  if (!sys || !obj.object) return 0;
  int n = 0;
  sys->each_live([&](TweenState& s) {
    if (belongs(s, obj.object, include_children)) {
      // Marked rather than erased, so the list is not changed while each_live walks it.
      s.dead = true;
      ++n;
    }
  });
  return n;
}

bool Tween::stop(TweenHandle h) {
  TweenSystem* sys = system<TweenSystem>();
  TweenState* s = sys ? sys->find(h) : nullptr;
  if (!s) return false;
  s->dead = true;
  return true;
}

// Matches on any object and, unlike ease and loop names, with regard to case. An empty name
// matches the tweens that have none.
int Tween::stop_by_name(std::string_view name) {
  TweenSystem* sys = system<TweenSystem>();
  if (!sys) return 0;
  int n = 0;
  sys->each_live([&](TweenState& s) {
    if (s.name == name) {
      s.dead = true;
      ++n;
    }
  });
  return n;
}

void Tween::stop_all() {
  if (TweenSystem* sys = system<TweenSystem>()) sys->each_live([](TweenState& s) { s.dead = true; });
}

int Tween::count(TweenTarget obj, bool include_children) {
  TweenSystem* sys = system<TweenSystem>();
  if (!sys || !obj.object) return 0;
  int n = 0;
  sys->each_live([&](TweenState& s) { n += belongs(s, obj.object, include_children) ? 1 : 0; });
  return n;
}

// Lists the object's own tweens only, leaving out its children's; each handle is rebuilt from the
// tween's id and works with stop and running.
std::vector<TweenHandle> Tween::of(TweenTarget obj) {
  std::vector<TweenHandle> out;
  TweenSystem* sys = system<TweenSystem>();
  if (!sys || !obj.object) return out;
  sys->each_live([&](TweenState& s) {
    if (belongs(s, obj.object, false)) out.push_back({s.id});
  });
  return out;
}

bool Tween::running(TweenHandle h) {
  TweenSystem* sys = system<TweenSystem>();
  return sys && sys->find(h);
}

}  // namespace kx
