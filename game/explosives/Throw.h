// The ballistic flight of every throw (the player's grenades and fire bottles, the enemies'
// grenades and fire bombs): the routine SimulateProjectile of the throw managers.
//
// One frame after the release, D = the distance from the copy to the aim point, at most
// `range`; with θ the launch angle and g the gravity the copy is launched at
// v = √(D / (sin 2θ / g)), so that Vx = v cos θ, Vy = v sin θ and the flight lasts T = D / Vx.
// The copy turns to look at the aim point (tilted when it lies higher or lower) and each
// frame moves in its own axes by (0, (Vy − g t) dt, Vx dt), t being the time flown before
// the frame; it thus travels D along its forward axis in T and returns to that axis at the
// end. The first frame with t ≥ T ends the flight: the trail stops and the copy blows up.
// Collisions along the way do not stop it.
//
// Choices of this game: a flight of no length (the aim point where the copy already is), an
// angle of 0 or 90 degrees, or a gravity of 0 or less gives no flight time; the copy then
// blows up where it is, in the frame after the release, so the manager is ready again.
#pragma once
#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"

namespace explosives {

struct Ballistic {
  float distance = 0;  // D
  float speed = 0;     // v
  float vx = 0, vy = 0;
  float time = 0;  // T; 0 when there is no flight
  bool flies() const { return time > 0; }
};

// The launch for a flight of `distance` at `angle_degrees` under `gravity`.
Ballistic ballistic(float distance, float angle_degrees, float gravity);

struct Flight {
  kx::Handle<kx::Object>* copy = nullptr;  // read each frame: a later throw may replace it
  std::function<kx::Vec3()> aim;           // the aim point, read when the flight begins
  float range = 0;
  float angle = 45;
  float gravity = 9.8f;
  float* distance_flown = nullptr;  // the manager's DistNew
  // With a copy that no longer exists: true skips the frame without advancing the flight
  // clock (the enemies' throws); false ends the flight and calls `lost`.
  bool wait_for_missing_copy = false;
  std::function<void()> lost;
  std::function<void(kx::Object& copy)> land;  // the blast
};

// The flight as a routine of the throw manager (it stops with the manager's object).
kx::Routine fly(Flight f);

// A copy of the template `name` created at `at` (or the origin) with no rotation and hung
// in `hand` at local position zero with no local rotation; null, logged, when the template
// cannot be made.
kx::Object* copy_into_hand(const std::string& name, const kx::Object* at, kx::Object* hand);
// The release: the copy leaves the hand and stands upright.
void release(kx::Object& copy);

// Sets the trail time of every trail renderer on `o` and its children.
void set_trail_time(kx::Object& o, float seconds);

// Where the main camera looks: the hit point of a ray from its position along its facing,
// `length` long, past the soldier's own body, the guns and trigger volumes; `fallback` when
// the ray meets nothing or there is no main camera.
kx::Vec3 camera_aim_point(kx::Vec3 fallback, float length = 100);

}  // namespace explosives
