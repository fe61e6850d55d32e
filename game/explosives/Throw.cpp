/*
 * Takes a thrown copy from hand to landing. copy_into_hand makes it, release detaches it, and fly
 * then moves it frame by frame: it reads the aim once, gets the launch speeds from ballistic and
 * calls land when the flight time is used up. The routine reaches the copy and DistNew through
 * pointers in Flight, so what they point to must outlive the routine.
 */
#include "game/explosives/Throw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/queries.h"
#include "engine/scene/camera.h"
#include "engine/scene/particles.h"

namespace explosives {

namespace {
constexpr float kDegToRad = 0.017453292f;  // degrees to radians, in single precision
}

Ballistic ballistic(float distance, float angle_degrees, float gravity) {
  Ballistic b;
  b.distance = distance;
  const float theta = angle_degrees * kDegToRad;
  const float spread = std::sin(2 * theta) / gravity;
  // Written as negated comparisons so that NaN is refused too; time then stays 0 and flies() is
  // false.
  if (!(distance > 0) || !(gravity > 0) || !(spread > 0)) return b;
  // With distance 30, 45 degrees and gravity 9.8, spread is about 0.102, speed 17.15, vx 12.12 and
  // the time 2.47 s.
  b.speed = std::sqrt(distance / spread);
  b.vx = b.speed * std::cos(theta);
  b.vy = b.speed * std::sin(theta);
  const float t = distance / b.vx;
  if (std::isfinite(t) && t > 0) b.time = t;
  return b;
}

kx::Object* copy_into_hand(const std::string& name, const kx::Object* at, kx::Object* hand) {
  const kx::Vec3 where = at ? at->transform().position() : kx::Vec3{};
  kx::Object* copy = nullptr;
  try {
    copy = kx::engine().instantiate_template(name, where, kx::Quat::identity());
  } catch (const std::exception& e) {
    kx::log_error("throw of \"" + name + "\": " + e.what());
    return nullptr;
  }
  if (hand) {
    // The parent comes first, because the local position and rotation set next are relative to it.
    copy->transform().set_parent(&hand->transform(), false);
    copy->transform().set_local_position({});
    copy->transform().set_local_rotation(kx::Quat::identity());
  }
  return copy;
}

void release(kx::Object& copy) {
  copy.transform().set_parent(nullptr, true);
  copy.transform().set_rotation(kx::Quat::identity());
}

void set_trail_time(kx::Object& o, float seconds) {
  for (kx::TrailRenderer* trail : o.get_components_in_children<kx::TrailRenderer>(true))
    trail->time = seconds;
}

kx::Vec3 camera_aim_point(kx::Vec3 fallback, float length) {
  const kx::Camera* cam = kx::Camera::main();
  if (!cam) return fallback;
  // The thrower's own body and gun stand between the camera and the scene, and trigger
  // volumes (crouch points, tutorial zones) are not places to throw at.
  const int mask = ~kx::layer_mask({"Player", "Guns", "Ignore Raycast"});
  kx::RaycastHit hit;
  const kx::Transform& eye = cam->transform();
  if (kx::physics::raycast(eye.position(), cam->forward(), hit, length, mask, kx::QueryTriggers::Ignore))
    return hit.point;
  return fallback;
}

kx::Routine fly(Flight f) {
  co_await kx::next_frame();
  kx::Object* copy = f.copy->get();
  // Before the launch a missing copy ends the routine, whatever wait_for_missing_copy says.
  if (!copy) {
    if (f.lost) f.lost();
    co_return;
  }
  const kx::Vec3 target = f.aim();
  // An aim point 50 away with a range of 30 gives a flight of 30 in the direction of that point.
  const float d = std::min(kx::distance(copy->transform().position(), target), f.range);
  if (f.distance_flown) *f.distance_flown = d;
  const Ballistic b = ballistic(d, f.angle, f.gravity);
  if (!b.flies()) {
    set_trail_time(*copy, 0);
    f.land(*copy);
    co_return;
  }
  copy->transform().look_at(target);
  float t = 0;
  while (t < b.time) {
    copy = f.copy->get();
    if (!copy) {
      if (!f.wait_for_missing_copy) {
        if (f.lost) f.lost();
        co_return;
      }
      co_await kx::next_frame();
      continue;
    }
    const float dt = kx::delta_time();
    // The move is in the copy's own axes, so z leads toward the target only because look_at has
    // turned the copy.
    copy->transform().translate({0, (b.vy - f.gravity * t) * dt, b.vx * dt});
    t += dt;
    // After landing, the routine waits one more frame, finds t past b.time and leaves the loop, so
    // land runs once and the copy is not touched again.
    if (t >= b.time) {
      set_trail_time(*copy, 0);
      f.land(*copy);
    }
    co_await kx::next_frame();
  }
}

}  // namespace explosives
