// AIbehaviour: the enemy soldier of the sniper missions.
//
// A spawn point (CreteAIplayer) creates it with up to two cover points and a patrol path.
// Until alerted it patrols or stands; the first alert anywhere alerts every soldier of the
// mission by the next frame (AlerteveryAI). Alerted, it runs to its cover point and then
// cycles through attacking, hiding, reloading, throwing grenades and switching between
// its two cover points, with randomised phase lengths. It takes damage through its body
// zones (Hitbox) and from explosions, shows a health bar that faces the player, and dies
// into a ragdoll, reporting the kill to the mission controller and the wave director.
//
// Animator vocabulary (graph "AISoldier"): triggers Idle1, Walk, Run, Attack, Hide, Reload,
// Throwgrenade, Dead, Hit. The reload animation calls Attackstatenow at its end, the throw
// animation Restorepreviousstate at its release point, and the attack animation may call
// Stopshooteffects and Showbullereffects to pause and resume the bullets.
//
// The target is the sniper player when there is one, otherwise the third-person player.
// Test key (only with kx::Input::test_keys on): T sends the soldier running to its second
// cover point.
#pragma once
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/renderer.h"
#include "game/mission/RotationMemo.h"

class AIbehaviour : public kx::Component {
 public:
  enum class AIplayerstatus {
    Idle = 0,
    Patrol = 1,
    Hide = 2,
    Run = 3,
    Attack = 4,
    Reload = 5,
    Hurt = 6,
    Throwgrenade = 7,
    Dead = 8
  };

  static constexpr float kReachDistance = 1.0f;    // a patrol or cover point is reached within this
  static constexpr float kBulletInterval = 0.15f;  // seconds between bullets while attacking
  static constexpr float kDeathCheckDelay = 3.0f;  // from the death to the wave check
  static constexpr float kPitchSpread = 1.25f;     // degrees of random bullet pitch, either way
  static constexpr float kHeadingSpread = 0.75f;   // degrees of random bullet heading, either way

  static inline bool AlerteveryAI = false;

  // ---- scene values ----
  AIplayerstatus CurrentAIplayerStatus = AIplayerstatus::Idle;
  float Healthvalue = 100;
  float Walkspeed = 3, Runspeed = 6;
  float Shoottimervalue = 3;
  float Hidetimervalue = 3;
  float Bulletfiretimer = kBulletInterval;
  kx::Handle<kx::NavMeshAgent> _Agent;
  kx::Handle<kx::Animator> Playeranim;
  std::vector<kx::Handle<kx::Rigidbody>> Ragdollobjects;
  kx::Handle<kx::Object> Healthbarset, Healthbarstrip;
  kx::Handle<kx::Object> Fireeffects;
  kx::Handle<kx::Object> Bulletpos;
  std::string grenade_template;  // the grenade's template
  kx::Handle<kx::Object> Granadepos;
  kx::Handle<kx::AudioSource> Currentaudiosource;
  const kx::AudioClip* Fireclip = nullptr;
  kx::Handle<kx::Renderer> Characterbody;
  std::vector<kx::Material> Charactertexturematerials;

  // ---- set by the spawn point ----
  kx::Handle<kx::Object> Targetpoint, Nextpoint, Pathcontainer;

  // ---- state ----
  AIplayerstatus Previousstate = AIplayerstatus::Idle;
  bool StateChanged = false;
  std::vector<kx::Handle<kx::Object>> Patrolpath;
  int Waypointnumber = 0;
  kx::Handle<kx::Object> PreviousReachpoint;
  int countvlaue = 0;
  float Initialhealthvalue = 100;
  float Initialshooottimervalue = 3, Initialhidetimervalue = 3;
  float Addetimervalue = 0;
  float Updateshoottimervalue = 0, UpdateHidetimervalue = 0;
  bool Showbulleteffectsnow = false;
  bool IsAlerted = false, IsDead = false;
  kx::Handle<kx::Object> Playerobj;
  kx::Vec3 dir, temp;

  // ---- operations ----
  void CheckDamage(int applydamagevalue, kx::Vec3 dirnew, kx::Handle<kx::Rigidbody> hitobj);
  void CheckAlertnow();
  kx::Routine Changestate(AIplayerstatus _Changestate, float timervalue);
  void CheckRagdollstatus(bool status);
  void Attackstatenow();
  void Restorepreviousstate();
  void Stopshooteffects();
  void Showbullereffects();

  void on_start() override;
  void on_late_update() override;

 private:
  void Idlestate();
  void patrol_state(float dt);
  void Runstate(float dt);
  void attack_state(float dt);
  void hide_state(float dt);
  void Trigger(const char* name);
  void set_fire_effects(bool on);
  void turn_toward(kx::Vec3 point, float factor);
  bool entering();  // true once per state, on its first frame
  void start_change_state(AIplayerstatus to, float seconds);
  float mission_health() const;
  kx::Vec3 Playerposition() const;
  // The rotations toward the point it turns to and toward the player for the health bar,
  // kept while the soldier and what it looks at stand still.
  LookRotationMemo turn_look_, bar_look_;
};
