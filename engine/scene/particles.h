// Particle systems and trails as scene data. Headless runs keep their play state and
// timing (on game time) so that game code and scenarios can rely on it; the window front
// end draws them.
#pragma once
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace kx {

// How the window draws a particle system (the headless state is the same for all):
//   Puff    soft round puffs of the start colour growing and fading (the default)
//   Flash   a muzzle flash: a bright star of light that lasts a moment
//   Fire    a fireball: a burst of flame, then rising smoke and falling debris
//   Smoke   dark smoke rising and spreading
//   Blood   a spray of dark red drops and a puff
//   Dust    an impact: a puff of dust and a few sparks
enum class ParticleLook { Puff, Flash, Fire, Smoke, Blood, Dust };

// Plays for `duration` seconds of game time, then stops unless it loops. With
// `play_on_awake` it starts each time it is switched on; switching it off stops it.
class ParticleSystem : public Component {
 public:
  ParticleLook look = ParticleLook::Puff;
  float start_size = 1;
  Color start_color = Color::white();
  float duration = 5;
  bool loop = true;
  bool play_on_awake = true;

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  // Seconds into the current cycle.
  float time() const { return time_; }

  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  bool playing_ = false;
  float time_ = 0;
};

// A trail left behind a moving object: points live `time` seconds; `emitting` false stops
// new points while the old ones fade.
class TrailRenderer : public Component {
 public:
  float time = 5;
  bool emitting = true;
  float start_width = 1;
  Color start_color = Color::white();
  // Drops every point (the front end draws none until the object moves again).
  void clear() { ++clears_; }
  int clear_count() const { return clears_; }

 private:
  int clears_ = 0;
};

}  // namespace kx
