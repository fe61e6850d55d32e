// MouseOrbitImproved: the orbit camera of a sniper mission. Dragging a finger anywhere on
// the screen turns it around `target` (a point at the soldier's shoulder); the shot ray
// leaves from the camera straight ahead.
//
// Two modes, switched by the sniper player: follow (Isfollownow) eases the camera to the
// orbit pose at distance 1 behind the target; the running view eases it to Runcampos while
// it keeps looking at the target. The follow speed starts at 0 and eases toward
// Desiredcamspeed, so the camera starts still.
//
// Turning: per touch and frame, x += dx * fov / 60 * s and y += dy * fov / -60 * s, with s
// the entry of Sensitivityvalues chosen by Checkslidervalue::Sensitivityvalue (an index
// outside the table uses its nearest end). A zoomed (narrow) field of view turns more
// slowly in proportion; dragging up looks up. y stays within [yMinLimit, yMaxLimit].
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/camera.h"
#include "game/mission/RotationMemo.h"

class MouseOrbitImproved : public kx::Component {
 public:
  static inline kx::Handle<MouseOrbitImproved> Obj;

  kx::Handle<kx::Object> target;
  kx::Handle<kx::Object> Runcampos;
  kx::Handle<kx::Camera> _Cam;
  float distance = 5;
  float distanceMin = 0.5f, distanceMax = 15;
  float yMinLimit = -20, yMaxLimit = 80;
  float x = 0, y = 0;
  float Speedofcam = 5;
  float Desiredcamspeed = 8;
  bool Isfollownow = false;
  bool Islooknow = false;
  std::vector<float> Sensitivityvalues = {0.1f, 0.15f, 0.175f, 0.2f,  0.225f, 0.25f,
                                          0.5f, 0.75f, 1.0f,   1.25f, 1.5f,   2.0f};

  void Rotatenow();
  void Follownow();
  static float ClampAngle(float angle, float min, float max);
  // The drag multiplier in use.
  float current_sensitivity() const;

  void on_create() override;
  void on_start() override;
  void on_late_update() override;

 private:
  EulerMemo orbit_turn_;  // the rotation of (y, x), kept while the player does not turn
};
