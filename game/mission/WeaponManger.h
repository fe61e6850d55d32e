// WeaponManger: the firing component of every gun, in both kinds of mission.
//
// One shot is one ray cast, up to 1000 units, from Camerobj straight ahead. What it meets
// decides the effect:
//   "Hitbox"      the zone's Hitbox takes Applydamagevalue; a body-hit effect (pool entry 0)
//   "Neckhead"    the same, and one head-shot more (UIcontrol::Noofheadshots), unless the
//                 zone's soldier was already dead before the shot
// A zone without a Hitbox belongs to a third-person enemy: the enemy that owns it (the
// first component on the zone or above it offering ApplyDamage(amount, ValueFrom), as
// EnemyStatus does) takes Applydamagevalue with ValueFrom 0 on the body and 1 on the head
// zone ("Neckhead"), so that head-shots count in third-person levels too.
//   "Helicopter"  the attack helicopter's own damage (AIChopper.CheckHealth); without one
//                 (a third-person level) the aircraft the part belongs to, the first
//                 component on it or above it offering ApplyDamage(amount), takes
//                 Applydamagevalue
//   "Untagged"    a surface impact (pool entry 1), its up along the surface normal
// Each shot also counts the magazine (the owning player is asked to reload when it is used
// up), plays the shot sound at a pitch of 0.98 to 1.08 and shows the muzzle flash until
// the gun is ready again (FiringTrue, BulletDelay after the shot).
//
// Call_Fire limits the rate: shots are at least sendRate apart on average and never catch
// up in a burst after a pause. myScript is the weapon manager created last: in a sniper
// mission the chosen gun's, since every other gun starts switched off.
#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

class Poolmanager;

class WeaponManger : public kx::Component {
 public:
  static constexpr float kRange = 1000.0f;
  static constexpr float kCrouchFireDelay = 0.25f;  // third-person crouched shots leave later
  static constexpr float kRefillReady = 1.0f;       // seconds from a new magazine to ready

  // Third-person player states (TPS_Controls.PlayerState) the gun looks at.
  enum class TpsState { Firing = 3, CrouchFiring = 4, CrouchReloading = 5, Crouch = 7, Reloading = 9 };

  static inline kx::Handle<WeaponManger> myScript;

  // ---- scene values ----
  int MagazineSize = 0;
  float BulletDelay = 0;
  float sendRate = 0.1f;
  int Applydamagevalue = 10;
  bool Is_Sniper = false;
  int Fieldofviewvalue = 60;
  int Scopeindexvalue = 0;
  float WeaponType = 0;
  kx::Handle<kx::Object> Camerobj;
  kx::Handle<kx::Object> Muzzleflareobj;
  const kx::AudioClip* fireSound = nullptr;
  kx::Handle<kx::AudioSource> fireAudioSource;
  std::string BulletLine;  // the tracer's template

  // ---- state ----
  bool Is_ReadyToFire = false;
  int FiredBullets = 0;
  // Game time of the next allowed shot; kept in double like the game clock, so that shots
  // exactly sendRate apart are not pushed a frame late by rounding.
  double nextTime = 0;
  bool Ismuzzleflareshown = false;
  kx::Handle<Poolmanager> _Poolmanagerobj;

  void Firing();
  void Call_Fire();
  void Firenow();
  void FiringTrue();
  void MagazineFill();

  void on_create() override;
  void on_start() override;

 private:
  // Asks the third-person player to reload, unless it is already reloading (and, from
  // Firing, firing).
  void ask_third_person_reload(bool skip_when_firing);
  void place_pool_effect(int entry, kx::Vec3 at, const kx::Quat* rotation);
};
