// Cameras as scene data: what the window front end draws from, and the screen/world
// conversions that aiming and touch picking use. Headless runs keep the same numbers.
//
// Screen points are pixels from the bottom left of a screen of input().screen_size().
// The field of view is vertical, in degrees; the horizontal one follows the screen's
// aspect ratio.
#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace kx {

// A half-line: `direction` has unit length.
struct CameraRay {
  Vec3 origin;
  Vec3 direction;
  Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  // Scene values (scenarios read and write "fieldOfView" and "cullingMask").
  float field_of_view = 60;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;
  int culling_mask = -1;                           // layers drawn, one bit per layer; -1 is every layer
  float depth = 0;                                 // cameras draw in rising depth order
  Color background_color{0.19f, 0.30f, 0.47f, 1};  // the clear colour
  // A sky (a texture name: the dome seen from below, projected from the nadir, so that the
  // zenith is the picture's middle, the horizon its inscribed circle, +Z up the picture and
  // +X to its right) drawn behind everything instead of the clear colour; "" for none.
  std::string skybox;
  // Distance fog: what lies `fog_distance` units away is half hidden in `fog_color`
  // (exponential-squared falloff); 0 for none.
  float fog_distance = 0;
  Color fog_color{0.72f, 0.77f, 0.82f, 1};
  // Layers the window never draws through this camera, whatever the culling mask says: the
  // viewer's own body in a first-person view (its gun on another layer stays). 0 for none.
  int hidden_layers = 0;
  // Whether the window draws objects on `layer` through this camera.
  bool shows_layer(int layer) const { return draws_layer(layer) && !((hidden_layers >> layer) & 1); }

  // The enabled camera on an active object tagged "MainCamera" (the first in scene order),
  // or null. Cameras keep a list of themselves while switched on, so this is cheap.
  static Camera* main();

  Vec3 forward() const;
  // Width over height of the screen.
  float aspect() const;
  // The ray from the near plane through a screen pixel.
  CameraRay screen_point_to_ray(Vec2 pixel) const;
  // Pixel x, y of a world point, and z its distance in front of the camera (negative
  // behind it).
  Vec3 world_to_screen_point(Vec3 world) const;
  // The world point at pixel (x, y) and distance z in front of the camera.
  Vec3 screen_to_world_point(Vec3 screen) const;
  // Whether objects on `layer` are drawn.
  bool draws_layer(int layer) const { return layer >= 0 && layer < 32 && (culling_mask >> layer) & 1; }

  void on_enable() override;
  void on_disable() override;
};

}  // namespace kx
