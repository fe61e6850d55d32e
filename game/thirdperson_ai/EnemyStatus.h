// EnemyStatus: an enemy soldier's health, its state variable, its reaction to damage, its
// death, the fade-out and the kill counters. Every enemy soldier of a third-person level
// carries three components that share one state variable, CurrentEnemyState: this one,
// EnemyPatrol (the route and the navigation agent) and EnemyShooting (the per-frame driver:
// sight, firing, reloading, the entry actions of each state and the animator's "AnimCount").
// Any of them, and the wave list's alert (Level_Info.MakingAlertEnemy), may overwrite it.
//
// The state numbers are fixed: the animator graph selects the animation by number.
//   0 IdleWalk  1 Alert  2 Run  3 RunandFire  4 StandandFire  5 Idle  6 Crouch  7 CrouchFire
//   8 StandReload  9 CrouchReload  10 Hurt  11 NormalDeath  12 HeadshotDeath
//   13 CrouchHeadshot  14 RunReload  15 FiretoRun  16 StandReloadforFR  17 StandFireforFR
//   18 G_Run  19 G_StndFire  20 G_Throw  21 CrouchHit  22 CrouchDeath
// EnemyState (CurrentEnemyState), PrevState, NextState and TmpState have these members with
// these values; values are copied between them as plain numbers.
//
// Damage arrives only through ApplyDamage(amount, ValueFrom): the player's gunfire (1 on the
// head zone, 0 on the body) and blasts (0). While the soldier lives, a hit takes health and
// runs EnemyHurt:
//   StandReload, CrouchReload, Hurt, StandReloadforFR, G_Throw, CrouchHit  state kept
//   CrouchFire                                                              CrouchHit
//   anything else                                                           Hurt, agent halted
// and 0.8 s later CheckPrvStateFromHurt (one delayed call per hit) returns the soldier to the
// state it had before the latest change (TempState); a soldier hit while walking or idle
// alerts its whole wave instead. The killing hit leaves health at or below 0 and sets a
// death state: CrouchHeadshot or HeadshotDeath for a head-shot, CrouchDeath or NormalDeath
// otherwise, the crouch forms when the state after the hurt step is CrouchFire,
// CrouchReload, CrouchHeadshot, CrouchHit or CrouchDeath (Crouch itself does not count).
// A hit on a dead soldier sets health to 0 and runs the death handling again.
//
// At death the soldier shows model variant 2 of EnemyMeshs (the fallen body) and hides the
// others, leaves the minimap, leaves Level_Info.Enemies_in_Wave, counts one kill in GameManager.TotalKills
// (and one head-shot in GameManager.HeadShotCount, each at most once per soldier), and fades out from 3 s
// to 3.5 s after death, when it is destroyed. EnemyShooting then keeps it inert.
//
// Choices of this game:
// - Health is full from the soldier's creation, so a blast that reaches a soldier of a wave
//   that has just come into play, before its first frame, hurts it instead of killing it.
// - The fade changes the alpha of the fallen body's materials and keeps their colours: this
//   game's materials carry their colour in the tint, which white would bleach. There is one
//   fade for the whole body, started whether or not the body has materials, so every dead
//   soldier is removed.
// - A soldier with fewer than three model variants is reported at creation; it dies all the
//   same, without a change of model.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

class EnemyPatrol;
class EnemyShooting;

// The members of the four state enumerations, in value order (value = position).
// clang-format off
#define KX_ENEMY_STATES(X) \
  X(IdleWalk) X(Alert) X(Run) X(RunandFire) X(StandandFire) X(Idle) \
  X(Crouch) X(CrouchFire) X(StandReload) X(CrouchReload) X(Hurt) X(NormalDeath) \
  X(HeadshotDeath) X(CrouchHeadshot) X(RunReload) X(FiretoRun) X(StandReloadforFR) X(StandFireforFR) \
  X(G_Run) X(G_StndFire) X(G_Throw) X(CrouchHit) X(CrouchDeath)
// clang-format on
#define KX_ENEMY_STATE_MEMBER(name) name,

class EnemyStatus : public kx::Component {
 public:
  enum class EnemyState : int { KX_ENEMY_STATES(KX_ENEMY_STATE_MEMBER) };
  enum class PrevState : int { KX_ENEMY_STATES(KX_ENEMY_STATE_MEMBER) };
  enum class NextState : int { KX_ENEMY_STATES(KX_ENEMY_STATE_MEMBER) };
  enum class TmpState : int { KX_ENEMY_STATES(KX_ENEMY_STATE_MEMBER) };
  enum class ET : int { NormalEnemy = 0, HardEnemy = 1, MediumEnemy = 2, Boss = 3 };

  static constexpr int kStateCount = static_cast<int>(EnemyState::CrouchDeath) + 1;
  static constexpr float kHurtSeconds = 0.8f;  // from a hit to CheckPrvStateFromHurt
  static constexpr float kFadeDelay = 3.0f;    // from death to the start of the fade
  static constexpr float kFadeSeconds = 0.5f;  // the fade itself; the soldier goes at its end
  static constexpr int kDeadMesh = 2;          // the model variant shown after death
  static constexpr float kMaxHealthDefault = 100;

  static inline kx::Handle<EnemyStatus> myScript;
  static inline bool IsAlerted = true;

  // ---- scene values and state, in the game's order ----
  kx::Handle<kx::Object> Player;
  float MaxHealth = kMaxHealthDefault;
  float currentHealth = 0;
  EnemyState CurrentEnemyState = EnemyState::IdleWalk;
  PrevState PreviousEnemyState = PrevState::IdleWalk;
  NextState NextEnemyState = NextState::IdleWalk;
  TmpState TempState = TmpState::IdleWalk;
  ET EnemyTypes = ET::NormalEnemy;
  std::string EnemyName;
  int No_of_Bullets = 10;
  int BulletDamagePower = 0;
  bool With_Grenade = false;
  bool With_PetrolBomb = false;
  kx::Handle<EnemyPatrol> EnemyPatrol_Script;
  kx::Handle<EnemyShooting> EnemyShoot_Script;
  std::vector<kx::Handle<kx::Object>> EnemyMeshs;
  kx::Handle<kx::Object> EnemyGun;
  bool Is_OneTime = false;
  bool Is_OnlyOnce = false;

  float CurrentHealth() const { return currentHealth; }
  void set_CurrentHealth(float v) { currentHealth = v; }

  void ApplyDamage(float amount, int ValueFrom);
  void EnemyHurt();
  void CheckPrvStateFromHurt();
  void EnemyDeadEffect();
  void ChangeMeshTo(int Value);
  void SetTotalKills();
  void AlphaShaderValue(float Value);
  void DestroyEnemy();

  // The state as its number, and whether it is one of the four death states / counts as
  // crouched when the death state is chosen.
  int state() const { return static_cast<int>(CurrentEnemyState); }
  void set_state(EnemyState s) { CurrentEnemyState = s; }
  bool is_dead() const { return is_death_state(state()); }
  static bool is_death_state(int s);
  static bool is_crouched_state(int s);
  static bool is_state(int s) { return s >= 0 && s < kStateCount; }
  static const char* state_name(int s);

  void on_create() override;
  void on_start() override;

 private:
  void find_siblings();
  void halt_agent(bool halt);
};
