// AutopilotSoldier: the built-in player of third-person levels. Like the sniper missions'
// AutopilotPlayer it plays through the inputs a person uses and nothing else: it moves the
// soldier with the keyboard axes (on the desktop) or a finger on the movement stick (on a
// phone), looks around by dragging a finger over the touchpad, holds the fire stick, and
// taps the offers' and the revive panel's accept buttons. It reads the scene as a player's
// eyes would: the enemies of the current wave it can see from the camera (their head zone
// first), the crouch points near the way, the tutorial's hints, and the walkable ground
// (the navigation mesh) to find its way to the enemies.
//
// One fight: walk toward the nearest enemy of the wave until one is in sight; take cover
// at a crouch point close by when there is one; turn until the crosshair is on the
// enemy's head and hold fire until it falls or the view is lost; then on to the next.
// A cover from which no enemy shows (they took cover too) is left and not taken again
// until the next kill, so the soldier works its way forward instead of going back and forth.
// In a level played with a scoped gun it taps the sniper button to fire from the scope view
// and taps it again to look for the next enemy.
// With the crosshair on an enemy who stands with others, or by an explosive barrel, and a
// grenade in the store, it taps the grenade button instead, keeps the aim until the
// grenade has left the hand and holds fire until it has blown up.
// Tanks and gun trucks take no harm from bullets: one of the wave in reach and in sight gets
// a fire bottle, or a grenade when the bottles are gone (autopilot_vehicles.cpp).
//
// It lives on the same kept object as AutopilotPlayer (the scenario command `autopilot
// on`) and acts only while a third-person level is live.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class AutopilotSoldier : public kx::Component {
 public:
  static constexpr int kLookFinger = 11;
  static constexpr int kMoveFinger = 12;
  static constexpr int kFireFinger = 13;
  static constexpr int kTapFinger = 14;
  static constexpr float kFightRange = 32;     // units: an enemy this near and in sight is fought
  static constexpr float kCoverReach = 9;      // units: crouch points this near are worth taking
  static constexpr float kAimDegrees = 0.25f;  // the crosshair this near the aim: fire
  static constexpr float kStuckSeconds = 3;
  static constexpr float kReplanSeconds = 0.3f;
  static constexpr float kCoverCommitSeconds = 3;  // a chosen cover is gone on to this long
  static constexpr float kGroupReach = 6;          // units: enemies this near each other are a group
  static constexpr float kBarrelReach = 5;         // units: a barrel this near the target is worth a grenade
  static constexpr float kThrowNearest = 8;        // units: no grenade at enemies nearer than this
  static constexpr float kThrowFarthest = 34;      // units: nor farther (the levels' grenades reach 35)
  static constexpr float kThrowAimSeconds = 0.7f;  // the aim held after the tap (released at 0.6 s)

  static inline kx::Handle<AutopilotSoldier> current;

  // What it is doing, for scenarios and logs: "waiting", "tutorial", "moving", "covering",
  // "aiming", "firing", "throwing", "accepting", "done".
  std::string activity = "waiting";
  int covers_taken = 0;
  int grenades_thrown = 0;
  int bottles_thrown = 0;

  void on_create() override;
  void on_update() override;
  void on_disable() override;

 private:
  struct Target {
    kx::Object* zone = nullptr;  // the collider a shot must meet
    kx::Object* enemy = nullptr;
    kx::Vec3 point;
  };
  bool choose_target(Target& out) const;
  // An enemy's zones: the first object at or below it with each zone tag (its head, its
  // body, an aircraft's part), or null; kept while its hierarchy keeps its shape and tags
  // (Object::hierarchy_epoch).
  using Zones = std::array<kx::Object*, 3>;
  const Zones& zones_of(kx::Object& enemy) const;
  struct KeptZones {
    uint64_t epoch = 0;
    Zones zones{};
  };
  bool visible(kx::Vec3 point, const kx::Object* zone) const;
  bool tutorial();
  // Throws a grenade at `t` when it is worth one, or keeps the aim of one just thrown.
  bool throw_grenade(const Target& t);
  bool grenade_in_flight() const;
  // Throws at a vehicle of the wave in reach and in sight, or keeps the aim of the throw.
  bool fight_vehicle();
  bool accept_offers();
  // A level whose scoped gun is the one that fires (a sniper-type level).
  bool scoped_level() const;
  // Taps the sniper button when the scope view is not as wanted; true when it tapped.
  bool scope(bool on);
  // Turns the view so that the crosshair's ray passes through `point`; true once it does.
  bool aim_at(kx::Vec3 point);
  // Turns toward a heading (degrees) with the view level; true when there.
  bool turn_to(float heading, float tilt);
  void look(float yaw_degrees, float tilt_degrees);
  void lift_look();
  // Walks toward `goal` along the walkable ground; true when within `near`.
  bool walk_to(kx::Vec3 goal, float near, float speed = 1);
  void push(float forward);
  void hold_fire(bool on);
  bool tap(const char* component, const char* op);
  // Whether tap() would find the control free to tap now.
  bool can_tap(const char* component, const char* op) const;
  std::optional<kx::Vec3> cover_near(const Target& t) const;
  // The scene's crouch points (active ones), looked for again at the start of a frame when
  // the world changed shape (Object::structure_epoch).
  void refresh_scene_lists();
  bool in_cover() const;

  bool looking_ = false;
  kx::Vec2 look_at_;
  uint64_t look_frame_ = 0;
  bool moving_finger_ = false;
  kx::Vec2 move_origin_;
  float pushed_ = 0;
  bool firing_ = false;
  kx::Handle<kx::Object> cover_target_;  // the enemy a cover was chosen against
  std::optional<kx::Vec3> cover_;
  double cover_until_ = 0;  // game time: the cover is kept this long with the enemy out of sight
  double moved_check_ = 0;
  kx::Vec3 moved_from_;
  double unstick_until_ = 0;
  double swipe_turned_ = 0;
  uint64_t lists_epoch_ = ~uint64_t(0);
  std::vector<kx::Handle<kx::Object>> crouch_points_;
  // Crouch points left because no enemy showed from them, and the wave's size then.
  std::vector<kx::Vec3> spent_covers_;
  size_t spent_for_enemies_ = 0;
  // The way to the last goal, planned again every kReplanSeconds or for a new goal.
  std::vector<kx::Vec3> path_;
  kx::Vec3 path_goal_;
  double path_until_ = 0;
  size_t path_next_ = 1;
  bool was_in_cover_ = false;
  mutable std::unordered_map<const kx::Object*, KeptZones> zones_;
  double throw_until_ = 0;
  kx::Vec3 throw_at_;
};

// Plays ground mission `mission` in its third-person level scene `scene` with the
// autopilot, on the running engine or a new one, and prints the outcome to stdout:
//   mission 5 (1_AbandonedCity, level 1): won, kills 11, head-shots 9, accuracy 32%,
//   medals 2, coins 1400, level time 48.3 s
//   store: missions unlocked 6, third-person levels unlocked 2, medals 2, coins 1400, stars 1 "101"
// The store defaults are written first, as the menu would, and the menu's choice of mission
// is set as the menu sets it. Returns 0 for a win, 1 for a failed level, 2 when the level
// could not be played (the reason is printed to stderr).
int run_autopilot_ground_mission(int mission, const std::string& scene, uint64_t seed = 1);
