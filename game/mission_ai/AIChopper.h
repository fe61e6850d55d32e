// AIChopper: the attack helicopter of a sniper mission, made by a spawn point from the
// template "Chopper" with its health and attack point.
//
// It attacks from its first frame: each burst it hovers 10 units above its attack point,
// offset diagonally by a new random amount, turns toward the player and fires gun rays
// every Shootiterationtime seconds (5 damage to the player each), with tracer bullets
// from its muzzles; between bursts it pauses Reloadtime seconds. The player's shots on
// any part tagged "Helicopter" cost it the player's gun damage; it smokes from half its
// health down, burns from a quarter down, and when destroyed falls, explodes, and
// completes the mission 5 s later. Obj is the helicopter created last.
//
// Test key (only with kx::Input::test_keys on): H forces a burst.
#pragma once
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

class Playercontrol;
class Poolmanager;

class AIChopper : public kx::Component {
 public:
  enum class Chopperstatus { Patrol = 0, Shoot = 1, Dead = 2, Refillmode = 3 };

  static constexpr float kRayRange = 1000.0f;
  static constexpr int kRayDamage = 5;
  static constexpr float kHoverHeight = 10.0f;  // above the attack point
  static constexpr float kAttackSpeed = 5.0f;   // units per second toward the hover spot
  static constexpr float kPatrolSpeed = 2.0f;
  static constexpr float kPointChange = 10.0f;    // seconds between patrol points
  static constexpr float kTracerInterval = 0.1f;  // seconds between tracers
  static constexpr int kTracers = 10;             // per gun ray
  static constexpr float kWreckSeconds = 5.0f;    // destruction to completion

  static inline kx::Handle<AIChopper> Obj;

  // ---- scene values ----
  int Health = 100;
  int Reducehealth = 5;
  float Shootiterationtime = 0.5f;
  float Shoottimer = 0;
  float Reloadtime = 0;
  kx::Handle<kx::Object> Movepointscontainer;
  kx::Handle<kx::Object> Reachtargetpoint;
  kx::Handle<kx::Object> _Shootdirectonobj;
  std::vector<kx::Handle<kx::Object>> _Guneffects;
  kx::Handle<kx::Object> _Lookset1, _Lookset2;
  std::vector<kx::Handle<kx::Object>> _Shootparticles;
  kx::Handle<kx::Object> _smokeobj, _Fireobj, _Explosionobj;
  kx::Handle<kx::Animator> _Thisanimator;
  kx::Handle<kx::AudioSource> _Thisaudio;
  std::vector<const kx::AudioClip*> _clips;
  kx::Handle<kx::AudioSource> Gunfiresource;

  // ---- state ----
  Chopperstatus _state = Chopperstatus::Patrol;
  int Initialhealth = 100;
  bool Isdead = false, Isshooting = false;
  float Checkshoottimer = 0, checkreloadtime = 0;
  float offsetX = 0;
  std::vector<kx::Handle<kx::Object>> _Allpoints;
  kx::Handle<kx::Object> Movepos;
  int Layermaskval = -1;
  kx::Handle<kx::Object> _playerobj;
  kx::Handle<Playercontrol> _Playercontrollerref;
  kx::Handle<Poolmanager> _Poolmanagerref;
  kx::Vec3 Newdir, currentrot, currentpos;

  // ---- operations ----
  void CheckHealth();
  void Aletchopper();
  void Changepoint();
  void Patroling();
  void Movetopos(kx::Handle<kx::Object> obj, float speed);
  void Shootnow();
  void Refillingstate();
  void Shootraycastnow();
  kx::Routine Enablebulleteffects();
  void Shootparticlestatus(bool _Status);
  void Playsound(int count);
  void Disbaleeffects();

  void on_start() override;
  void on_update() override;

 private:
  void aim_barrel(const kx::Handle<kx::Object>& barrel, float pitch_error);
};
