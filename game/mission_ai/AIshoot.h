// AIshoot: the roaming gunman, an enemy apart from the waves. It idles, walks and runs
// between random points of its own area (the children of _Pointscontainer) and, once it
// has taken a hit, alternates shooting at the player by ray casts with running to a new
// point. It is not counted by the mission controller and has no body zones.
//
// Its behaviour advances only in UpdateMe, which its owner calls once per frame (in this
// game GunmanOwner, on the gunman's object). A shot ray that meets the player or a
// vehicle sends "Checkhealth" upward from the root of what it hit, carrying kShotDamage,
// so the sniper player's Checkhealth(int) takes it.
//
// Sounds (_sounds): 0 walking (looped), 1 shot, 2 death, 3 silence.
// Test key (only with kx::Input::test_keys on): holding H forces the shooting state.
#pragma once
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"

class AIshoot : public kx::Component {
 public:
  enum class Enemystate { Idle = 0, Walk = 1, Run = 2, Shoot = 3, Dead = 4, Hurt = 5 };

  static constexpr float kRayRange = 100.0f;
  static constexpr int kShotDamage = 5;
  static constexpr float kFlashInterval = 0.1f;
  static constexpr int kFlashes = 4;
  static constexpr float kDisappearDelay = 5.0f;

  int Healthvalue = 100;
  int Damagevalue = 5;
  float Idletiemr = 3, Walktimer = 3;
  float Runtimer = 3;
  float Shoottimer = 3;
  float Shootiterationtime = 0.5f;
  kx::Handle<kx::Animator> _Thisanim;
  kx::Handle<kx::Object> _Shootparticle;
  std::vector<kx::Handle<kx::Object>> _Guneffects;
  kx::Handle<kx::Object> _Playerobj;
  kx::Handle<kx::Object> _Pointscontainer;
  kx::Handle<kx::Object> _Shootdiretionobj;
  std::vector<kx::Handle<kx::Rigidbody>> Allragdolls;
  kx::Handle<kx::AudioSource> _Thisaudio;
  std::vector<const kx::AudioClip*> _sounds;

  Enemystate _enemystate = Enemystate::Idle;
  float _calculateidletime = 0, _calculatewalktime = 0, _calculateruntimer = 0, _calculateshoottime = 0;
  bool IsShooting = false, Isdead = false, Ishurt = false, IsdestroyedbyVehicle = false;
  int Initialthealth = 100;
  std::vector<kx::Handle<kx::Object>> _Allpoints;
  kx::Handle<kx::Object> _Movepos;
  int Layermaskval = -1;

  void UpdateMe();
  void Reducehealth();
  void Destroyimmediatly();
  void Enableshootnow();
  void Normalmode();
  void Hurtstate();
  void Recoverfromhurt();
  void Deadstate();
  void DestroyedbyVehicle();
  void Idlestate();
  void walkstate();
  void Runstate();
  void Shootstate();
  void Movetopos(kx::Handle<kx::Object> obj, float speed);
  void Changepoints();
  void Shootraycastnow();
  void Playsoundnow(int count);
  void Ragdollstatus(bool status);
  void Rebindeanimator();
  void Idleanimations();
  void Walknow();
  void Rundanimation();
  void Shootnow();
  void Hurtnowanimation();
  void Disableit();
  kx::Routine gun_flashes();

  void on_start() override;
};

// GunmanOwner: drives the gunman on its object, one UpdateMe per frame.
class GunmanOwner : public kx::Component {
 public:
  kx::Handle<AIshoot> gunman;

  void on_update() override;
};
