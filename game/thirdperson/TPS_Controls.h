// TPS_Controls: the player's soldier in a third-person level. Each frame it reads the
// movement input (the keyboard axes "Horizontal" and "Vertical" on the desktop, the
// on-screen movement joystick on phones), moves Character, keeps PlayerState and drives
// the soldier's animator. It vaults over "Vault_Front" obstacles, takes cover at
// "CrouchPoint"s, mounts a vulcan gun, fires, reloads, throws, enters the sniper view,
// plays hit and death reactions, runs by itself to the next position (GotoNextWave, the
// developer test key M) and moves the camera: field-of-view changes by value tween and a camera pivot that
// follows the stand and crouch heights.
//
// Input thresholds (x sideways, y forward, each -1 to 1):
//   y <= 0.1          the animator's magnitude and sideways floats go to 0
//   0 < y < 0.9       walk forward          y > 0.9   run forward (0.9 itself neither)
//   y < -0.00001      walk backward at half speed
//   x = y = 0         Idle, unless firing, reloading, in cover or vaulting
// Sideways input alone moves nothing. In cover the stick leaves cover only after the first
// second, with 0.4 < y < 0.9 (forward) or y < -0.00001 (backward); full forward stays.
//
// Vault: a contact with a "Vault_Front" obstacle while pushing forward (y > 0.25) or back
// (y < -0.25) vaults over it for 1.1 s; during the vault the input reads zero and the
// soldier is carried over at 0.45 x MoveSpeed x 0.5 (the body collider rides on the spine
// bone, which the soldier's pose lifts). Cover: standing in a "CrouchPoint" trigger with
// the stick released takes cover there; leaving the trigger leaves cover. One vulcan mount
// per level.
//
// The throw managers, the sniper manager and the vulcan guns belong to other subsystems;
// their calls are made by name and skipped while they are absent.
//
// Choice where the rules leave it open: HitCall_IN (the hit reactions) has no caller among
// the level's rules; PlayerManager's damage does not call it either, so the reactions
// play only when a scene or an enemy asks for them.
#pragma once
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/input/touch_controls.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/scene/camera.h"

class FreeCameraLook;
struct Collision;

class TPS_Controls : public kx::Component {
 public:
  enum class PlayerStates : int {
    Idle = 0,
    Walking = 1,
    Running = 2,
    Firing = 3,
    CrouchFiring = 4,
    CrouchReloading = 5,
    Jumping = 6,
    Crouch = 7,
    GrenadeThorwing = 8,
    Reloading = 9,
    Hit = 10,
    Dead = 11,
  };
  enum class ControlsType : int { PC = 0, Mobile = 1 };

  // Seconds of the timed actions.
  static constexpr float kVaultSeconds = 1.1f;
  static constexpr float kCoverLockSeconds = 1.0f;
  static constexpr float kVulcanLockSeconds = 1.0f;
  static constexpr float kReloadSeconds = 1.0f;
  static constexpr float kThrowSeconds = 1.25f;
  static constexpr float kCoverThrowSeconds = 1.0f;
  static constexpr float kHitSeconds = 0.5f;
  static constexpr float kRunArrival = 1.0f;  // units from the run's target that count as there
  // Camera pivot targets: standing and crouched heights, and the depth while moving on.
  static constexpr float kStandHeight = 1.91f;
  static constexpr float kCrouchHeight = 1.65f;
  static constexpr float kForwardDepth = 0.555f;

  static inline kx::Handle<TPS_Controls> Obj;

  // ---- state read by others ----
  PlayerStates PlayerState = PlayerStates::Idle;
  ControlsType Controls = ControlsType::PC;

  // ---- scene values ----
  kx::Handle<kx::NavMeshAgent> m_Agent;
  kx::Handle<kx::Object> Character, CharCollider, SpineBone, CameraPivot;
  kx::Handle<kx::Camera> PlayerCamera;
  kx::Handle<kx::Animator> CharacterAnim;
  kx::Handle<kx::Joystick> Move_JoyStick, Fire_JoyStick;
  kx::Handle<kx::Touchpad> SwipeJoyStick;
  float MoveSpeed = 4;
  std::vector<kx::Handle<kx::Object>> PlayerMesh;
  int SelectedWeaponType = 1;
  int SelectedGunType = 1;
  std::vector<kx::Handle<kx::Object>> Guns;
  kx::Handle<kx::Object> Playercolliderobj;
  kx::Handle<kx::Object> _tRunPos;
  std::string Value_InputMagnitude = "InputMagnitude", Value_Input_H = "Input_H", Value_Input_V = "Input_V",
              Value_AimInput_H = "AimInput_H", Value_AimInput_V = "AimInput_V",
              Value_WeaponNumber = "WeaponNumber";
  std::string IsVault = "IsVault", IsVault_Back = "IsVault_Back", Is_Crouch = "Is_Crouch",
              Is_Grenade = "Is_Grenade", Is_Shoot = "Is_Shoot", Is_Reload = "Is_Reload", Is_Hit1 = "Is_Hit1",
              Is_Hit2 = "Is_Hit2", Is_Dead = "Is_Dead";

  // ---- working state ----
  kx::Vec3 MoveDirInput;
  kx::Vec3 MoveDir;
  float MoveDirValue = 0;
  float CameraEffectValue_Y = 0, CameraEffectValue_Z = 0;
  bool Is_ValutMoveUp = false;
  bool Is_AbleToCrouch = true;
  bool Is_AbleToVulcanGun = true;
  bool Is_CanMoveFromCrouch = false;
  bool Is_CanMoveFromValcunGun = false;
  kx::Handle<kx::Object> TempVulcanGun;
  int RaloadFrom = 0;
  bool mb_CanAutoMove = false;

  void GotoNextWave();
  void CrouchCall_In();
  void CrouchCall_Out();
  void VulcanGunCall_In();
  void VulcanGunCall_Out();
  void PlayerFireCall_In();
  void PlayerFireCall_Out();
  void ReloadCall_In(int Value);
  void GrenadeCall_In(int Value);
  void SniperCall_In();
  void SniperCall_Out();
  void ZoomInCam();
  void ZoomOutCam();
  void HitCall_IN(int HitValue);
  void DeadCall_In();
  void PlayerCamFOV(float Value);
  void AimAngleSet(float Value);
  void MakeVaultTrue();
  void MakeVaultFalse();
  void MakeTrueMoveFromCrouch();
  void MakeTrueMoveFromVulcanGun();
  void GrenadeCall_Out1();
  void GrenadeCall_Out2();
  void ReloadCall_Out();
  void HitCall_OUT();
  void WalkForward();
  void WalkBackward();
  void RunForward();
  void AutoMove();
  void VaultMoveUP();

  // The weapon of the carried gun (Guns element SelectedGunType - 1), or null.
  class WeaponManger* carried_weapon() const;

  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_collision_enter(const kx::Collision& c) override;
  void on_collision_stay(const kx::Collision& c) override;
  void on_trigger_stay(kx::Collider& other) override;
  void on_trigger_exit(kx::Collider& other) override;

 private:
  void fov(float target, float seconds, const char* ease);
  void set_float(const std::string& name, float v);
  void set_bool(const std::string& name, bool v);
  bool get_bool(const std::string& name) const;
  void Move(kx::Vec3 local, float speed_factor);
  void check_vault(const kx::Collision& c);
  void state_frame();
  bool zoomed() const;
};
