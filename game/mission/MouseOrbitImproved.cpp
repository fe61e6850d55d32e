/*
 * Turns touch movement into two orbit angles and eases the camera toward the pose they give. Each
 * late update runs Rotatenow, which adds the drags to x and y, and then Follownow, which reads
 * them, so a drag counts in the same frame. Without a target both return at once.
 */
#include "game/mission/MouseOrbitImproved.h"

#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/store/store.h"
#include "game/mission/Checkslidervalue.h"
#include "game/progress/Upgradepage.h"

float MouseOrbitImproved::ClampAngle(float angle, float min, float max) {
  // At most one full turn is added or taken off before the clamp: -400 becomes -40, which limits
  // of -20 and 80 raise to -20.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return kx::clamp(angle, min, max);
}

float MouseOrbitImproved::current_sensitivity() const {
  if (Sensitivityvalues.empty()) return 0;
  // The empty table has to be ruled out first, as the upper bound would be -1, below the lower
  // one.
  int i = kx::clamp(Checkslidervalue::Sensitivityvalue, 0, static_cast<int>(Sensitivityvalues.size()) - 1);
  return Sensitivityvalues[static_cast<size_t>(i)];
}

void MouseOrbitImproved::on_create() {
  Obj = this;
}

void MouseOrbitImproved::on_start() {
  kx::Vec3 e = transform().euler_angles();
  x = e.y;
  // Euler angles read back in [0, 360): a camera pitched up a little reads 350, which is
  // -10 here, not a pitch to clamp down to the lower limit.
  y = kx::wrap_angle_180(e.x);
  Speedofcam = 0;
  kx::input().multi_touch = true;
  // Equal limits pin the orbit distance: the clamp in Follownow gives 1 whatever the wheel or the
  // distance field says.
  distanceMin = distanceMax = 1;
  Rotatenow();
  Checkslidervalue::Sensitivityvalue = kx::prefs().get_int(Upgradepage::Sensitivityvalue);
}

void MouseOrbitImproved::on_late_update() {
  Rotatenow();
  Follownow();
}

void MouseOrbitImproved::Rotatenow() {
  if (!target) return;
  const kx::Input& in = kx::input();
  for (const kx::Touch& t : in.touches()) {
    float s = current_sensitivity();
    float f = _Cam ? _Cam->field_of_view : 60.0f;
    // A drag of 10 at a field of view of 30 with s = 0.5 turns 10 * 30 / 60 * 0.5 = 2.5 degrees,
    // half of what it turns at 60.
    x += t.delta_position.x * f / 60.0f * s;
    y += t.delta_position.y * f / -60.0f * s;
  }
  y = ClampAngle(y, yMinLimit, yMaxLimit);
}

void MouseOrbitImproved::Follownow() {
  if (!target) return;
  float dt = kx::delta_time();
  // With a goal of 8 and dt 0.02 the speed goes 0, 0.16, 0.3168 and so on.
  Speedofcam = kx::lerp(Speedofcam, Desiredcamspeed, dt);
  // The field y is the pitch and x the yaw, so they swap places as Euler arguments.
  kx::Quat rotation = orbit_turn_(y, x, 0);
  distance = kx::clamp(distance - 5 * kx::input().axis("Mouse ScrollWheel"), distanceMin, distanceMax);
  kx::Vec3 position = target->transform().position() + rotation * kx::Vec3(0, 0, -distance);
  kx::Transform& tr = transform();
  if (Isfollownow) {
    float k = Speedofcam * 2 * dt;
    tr.set_rotation(kx::nlerp(tr.rotation(), rotation, k));
    tr.set_position(kx::lerp(tr.position(), position, k));
  } else {
    if (Runcampos)
      tr.set_position(kx::lerp(tr.position(), Runcampos->transform().position(), Speedofcam * dt));
    // Measured from the position just set. A camera almost on the target has no direction to look
    // in, so it keeps its rotation.
    kx::Vec3 look = target->transform().position() - tr.position();
    if (look.sqr_length() > 1e-8f)
      tr.set_rotation(kx::slerp(tr.rotation(), kx::Quat::look_rotation(look, kx::Vec3::up()), 5 * dt));
  }
}

KX_COMPONENT(MouseOrbitImproved) {
  t.static_field("Obj", &MouseOrbitImproved::Obj);
  t.field("target", &MouseOrbitImproved::target);
  t.field("Runcampos", &MouseOrbitImproved::Runcampos);
  t.field("_Cam", &MouseOrbitImproved::_Cam);
  t.field("distance", &MouseOrbitImproved::distance);
  t.field("distanceMin", &MouseOrbitImproved::distanceMin);
  t.field("distanceMax", &MouseOrbitImproved::distanceMax);
  t.field("yMinLimit", &MouseOrbitImproved::yMinLimit);
  t.field("yMaxLimit", &MouseOrbitImproved::yMaxLimit);
  t.field("x", &MouseOrbitImproved::x);
  t.field("y", &MouseOrbitImproved::y);
  t.field("Speedofcam", &MouseOrbitImproved::Speedofcam);
  t.field("Desiredcamspeed", &MouseOrbitImproved::Desiredcamspeed);
  t.field("Isfollownow", &MouseOrbitImproved::Isfollownow);
  t.field("Islooknow", &MouseOrbitImproved::Islooknow);
  t.field("Sensitivityvalues", &MouseOrbitImproved::Sensitivityvalues);
  t.op("Rotatenow", &MouseOrbitImproved::Rotatenow);
  t.op("Follownow", &MouseOrbitImproved::Follownow);
  t.static_op("ClampAngle", &MouseOrbitImproved::ClampAngle);
}
