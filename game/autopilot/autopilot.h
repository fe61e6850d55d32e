// The autopilot: a built-in player for sniper missions. It plays through the inputs a
// person uses and nothing else: it drags a finger over the screen to turn the orbit
// camera, holds the HUD's fire button, taps reload, grenade, post and tutorial buttons
// (found by the operations they are bound to, pressed at their screen centre). It reads
// the scene to choose where to look, as a player's eyes would: living soldiers whose head
// it can see (those in cover first, since a running soldier's wounds heal), and the
// attack helicopter before anything else. A grenade goes where three or more soldiers
// bunch up within reach of a throw.
//
// Everything it does follows from the scene and the frame count, so the same seed gives
// the same run. kx::Autopilot::set(true) (the scenario command `autopilot on`) puts one
// AutopilotPlayer in play; it lives across scene loads until switched off.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"

class AIbehaviour;

class AutopilotPlayer : public kx::Component {
 public:
  static constexpr int kDragFinger = 7;
  static constexpr int kButtonFinger = 8;
  static constexpr float kMaxDragPixels = 300;  // per frame, so the finger stays on screen
  static constexpr float kGiveUpSeconds = 4;    // firing at one target without a kill
  static constexpr float kPostSeconds = 5;      // nothing in sight before trying another post
  static constexpr float kBunchRadius = 5;      // soldiers this near their centre bunch up
  static constexpr int kBunchCount = 3;
  static constexpr float kThrowSpeed = 15;  // the sniper player's throw, units per second

  static inline kx::Handle<AutopilotPlayer> current;  // the one in play

  // What it is doing, for scenarios and logs: "waiting", "aiming", "firing", "throwing".
  std::string activity = "waiting";
  int shots_held = 0;  // frames the fire button has been held

  void on_create() override;
  void on_update() override;
  void on_disable() override;

 private:
  struct Aim {
    kx::Object* object = nullptr;  // the collider object a shot must meet
    kx::Vec3 point;
    bool chopper = false;
    bool heals = false;  // a running soldier: shots now are wasted
  };
  bool choose_target(Aim& out);
  bool visible(const Aim& a) const;
  bool bunched_soldiers(kx::Vec3& centre) const;
  // Drags toward the camera angles that put `point` (or, with `pitch_override`, the
  // heading toward it) in the middle of the screen; true when the camera is there.
  bool steer(kx::Vec3 point, const float* pitch_override);
  void drag(kx::Vec2 delta);
  void lift_drag();
  void hold_fire(bool on);
  bool tap(const char* component, const char* op);

  bool dragging_ = false;
  kx::Vec2 drag_at_;
  bool firing_ = false;
  kx::Handle<kx::Object> target_;
  double target_since_ = 0;
  kx::Handle<kx::Object> given_up_;
  double given_up_until_ = 0;
  double nothing_since_ = -1;
  double throw_until_ = 0;
  kx::Vec3 throw_at_;
  float throw_pitch_ = 0;
  uint64_t drag_frame_ = 0;
  double next_reload_ = 0;
  int post_direction_ = 1;
};

// Installs the autopilot's driver with kx::Autopilot (done at start-up; harmless to repeat).
void install_autopilot();

// Plays sniper mission `mission` with the autopilot, started as the command line starts a
// mission (UIcontrol::start_mission), on the running engine or a new one, and prints the
// outcome to stdout:
//   mission 2: won, kills 11, head-shots 9, reward 750, mission time 96.4 s
//   store: missions unlocked 3, coins 1250
// The store defaults are written first, as the menu would. Returns 0 for a win, 1 for a
// failed mission, 2 when the mission could not be played (the reason is printed to stderr).
int run_autopilot_mission(int mission, uint64_t seed = 1);
