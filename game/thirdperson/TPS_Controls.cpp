/*
 * Turns player input, physics contacts and timers into movement, animator values and camera
 * changes for one soldier. on_update first settles MoveDirInput, then lets VaultMoveUP carry a
 * running vault, and only then calls state_frame, which picks a walk, run or cover exit from
 * PlayerState. Collision and trigger callbacks start vaults, cover and gun mounts, while fire,
 * reload, throw and hit calls come from outside. Timed actions work in pairs: the starting call
 * sets the animator flags and queues its ending by name with invoke. Camera changes go through fov
 * tweens or through the CameraEffectValue targets that on_update eases towards.
 */
#include "game/thirdperson/TPS_Controls.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/platform/platform.h"
#include "engine/scene/renderer.h"
#include "engine/tween/tween.h"
#include "game/mission/WeaponManger.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/FreeCameraLook.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/PlayAreaManager.h"

namespace {

using State = TPS_Controls::PlayerStates;

constexpr float kSpringSeconds = 0.5f;
constexpr float kZoomSeconds = 0.25f;
constexpr float kVaultPush = 0.25f;     // stick beyond this into an obstacle vaults
constexpr float kRunFrom = 0.9f;        // forward input above this runs
constexpr float kBackFrom = -0.00001f;  // input below this walks backward
constexpr float kCoverLeaveFrom = 0.4f;
constexpr float kCoverAim = 45;  // the animator's aim float in cover

void show(const kx::Handle<kx::Object>& o, bool on) {
  kx::set_active(o, on);
}
// Component handles switch the object that carries the component, and an empty handle is skipped,
// so the screen controls passed in on_start and the sniper calls may be left unassigned.
template <class T>
void show(const kx::Handle<T>& c, bool on) {
  if (c) c->object().set_active(on);
}

// Without a GameManager the game counts as still running, so a scene that lacks one can be played.
bool game_over() {
  GameManager* gm = GameManager::myScript.get();
  return gm && (gm->CurrentGameState == GameManager::GameStates::At_LC ||
                gm->CurrentGameState == GameManager::GameStates::At_LF);
}

// The vulcan gun's manager on the parent of a mount point.
kx::Component* vulcan_of(const kx::Handle<kx::Object>& point) {
  // The gun's manager sits one level above the trigger point, so a point without a parent gives
  // null just as an empty handle does.
  kx::Object* parent = point ? point->parent_object() : nullptr;
  return parent ? parent->get_component("VulcanManager") : nullptr;
}

// A value that is not a Bool reads as false, so a field of another kind never counts as set.
bool flag(kx::Component* c, const char* field) {
  kx::Value v = Peers::get(c, field);
  return v.kind == kx::Value::Kind::Bool && v.boolean;
}

}  // namespace

WeaponManger* TPS_Controls::carried_weapon() const {
  // SelectedGunType counts from 1: gun 1 is Guns[0], and 0 gives -1, which the range test rejects
  // before the cast to size_t could turn it into a huge index.
  const int at = SelectedGunType - 1;
  if (at < 0 || at >= static_cast<int>(Guns.size()) || !Guns[static_cast<size_t>(at)]) return nullptr;
  return Guns[static_cast<size_t>(at)]->get_component<WeaponManger>();
}

void TPS_Controls::set_float(const std::string& name, float v) {
  if (CharacterAnim) CharacterAnim->set_float(name, v);
}
void TPS_Controls::set_bool(const std::string& name, bool v) {
  if (CharacterAnim) CharacterAnim->set_bool(name, v);
}
// Reads false when there is no animator. The vault flags are kept only in the animator, so
// on_update and check_vault depend on this answer.
bool TPS_Controls::get_bool(const std::string& name) const {
  return CharacterAnim && CharacterAnim->get_bool(name);
}

bool TPS_Controls::zoomed() const {
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  return area && area->_zoomStatus;
}

// Starts from the present field of view, so a change that comes in the middle of another one goes
// on from where the camera is. The tween writes each step through PlayerCamFOV, found by name.
// With no camera it runs from target to target.
void TPS_Controls::fov(float target, float seconds, const char* ease) {
  float from = PlayerCamera ? PlayerCamera->field_of_view : target;
  kx::Tween::value_to(object(), from, target, seconds, {.ease = ease, .on_update = "PlayerCamFOV"});
}

// Publishes this soldier for code such as TargetDummy, which reaches Character and PlayerState
// through Obj. A second instance would replace the first.
void TPS_Controls::on_create() {
  Obj = this;
}

void TPS_Controls::on_start() {
  Controls = kx::platform_kind() == kx::PlatformKind::Android ? ControlsType::Mobile : ControlsType::PC;
  // Takes the pivot's placed height and depth as the first targets. Left at their default of 0,
  // the easing in on_update would pull the camera down until some action set new values.
  if (CameraPivot) {
    kx::Vec3 p = CameraPivot->transform().local_position();
    CameraEffectValue_Y = p.y;
    CameraEffectValue_Z = p.z;
  }
  // Every gun is hidden first, so exactly the selected one is visible whatever the scene had
  // switched on.
  for (auto& gun : Guns) show(gun, false);
  const int at = SelectedGunType - 1;
  if (at >= 0 && at < static_cast<int>(Guns.size()))
    show(Guns[static_cast<size_t>(at)], true);
  else
    kx::log_error(object().path() + ":TPS_Controls.Guns has no gun " + std::to_string(SelectedGunType) +
                  " (" + std::to_string(Guns.size()) + " guns)");
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  if (SelectedWeaponType == 2) {
    if (area) {
      show(area->Btn_Sniper, true);
      show(area->Btn_AssaultZoom, false);
      show(area->SniperScope, false);
      show(area->Btn_Reload, false);
      show(area->JoyStick_Fire, false);
    }
    kx::Tween::value_to(object(), 0, 1, 0, {.on_update = "LoadRing"});
  } else if (SelectedWeaponType == 1 && area) {
    show(area->Btn_Sniper, false);
    show(area->SniperScope, false);
  }
}

void TPS_Controls::on_update() {
  // A missing or disabled agent freezes the whole frame: input, auto run, vault movement and
  // camera easing all stop.
  if (!m_Agent || !m_Agent->enabled()) return;
  if (game_over()) {
    // Clearing the input matters beyond this frame, because the collision and trigger callbacks
    // read MoveDirInput too and would otherwise act on the last stick position.
    MoveDirInput = {};
    return;
  }
  if (kx::input().test_key_down("m")) GotoNextWave();
  // The automatic run comes before the input is read, so state_frame still runs afterwards in the
  // same frame and may replace the Running state that AutoMove sets.
  if (mb_CanAutoMove) {
    AutoMove();
    if (PlayAreaManager* area = PlayAreaManager::myScript.get()) area->Call_PlayArea(false);
    if (Character && _tRunPos &&
        kx::distance(Character->transform().position(), _tRunPos->transform().position()) <= kRunArrival) {
      kx::log_info("---- Reached Point");
      if (PlayAreaManager* area = PlayAreaManager::myScript.get()) area->Call_PlayArea(true);
      // Ends the run: AutoMove is no longer called, and GotoNextWave accepts a new request again.
      mb_CanAutoMove = false;
      if (CharacterAnim) CharacterAnim->set_trigger("Idle");
      // AutoMove holds this float at 1, and state_frame does not reset it when the stick is
      // centred, so it has to be cleared here or the run value would stay.
      set_float(Value_Input_V, 0);
      if (FreeCameraLook* rig = FreeCameraLook::instance.get()) rig->Enablecamnow = true;
    }
  }
  // Input is held at zero for the length of a vault, so state_frame cannot start a walk on top of
  // the movement made by VaultMoveUP.
  if (get_bool(IsVault) || get_bool(IsVault_Back)) {
    MoveDirInput = {};
  } else if (Controls == ControlsType::PC) {
    MoveDirInput = {kx::input().axis("Horizontal"), kx::input().axis("Vertical"), 0};
  } else {
    MoveDirInput = Move_JoyStick ? kx::Vec3{Move_JoyStick->x, Move_JoyStick->y, 0} : kx::Vec3{};
  }
  VaultMoveUP();
  state_frame();
  if (PlayerCamera)
    if (FreeCameraLook* rig = PlayerCamera->object().get_component_in_parent<FreeCameraLook>())
      set_float(Value_AimInput_V, -rig->tiltAngle);
  // Closes a share of the remaining gap each frame, so the pivot slows as it nears the target. At
  // 60 frames a second the share is 2/60, about 3%. The present x is passed as its own target, so
  // sideways placement is kept.
  if (CameraPivot) {
    kx::Transform& p = CameraPivot->transform();
    kx::Vec3 at = p.local_position();
    p.set_local_position(
        kx::lerp(at, {at.x, CameraEffectValue_Y, CameraEffectValue_Z}, 2 * kx::delta_time()));
  }
}

void TPS_Controls::state_frame() {
  const float x = MoveDirInput.x, y = MoveDirInput.y;
  switch (PlayerState) {
    case State::CrouchFiring:
    case State::CrouchReloading:
    case State::Crouch:
      // This flag opens when the cover lock runs out. After that only plain Crouch can leave: a
      // soldier who is firing or reloading in cover stays until PlayerFireCall_Out or
      // ReloadCall_Out restores Crouch.
      if (Is_CanMoveFromCrouch) {
        if (PlayerState != State::Crouch) break;
        if (y > kCoverLeaveFrom && y < kRunFrom) {
          // CrouchCall_Out undoes the pose, collider and camera but leaves PlayerState alone.
          // WalkForward then sets Walking, which is what takes the next frame out of this case.
          CrouchCall_Out();
          WalkForward();
        }
        if (y < kBackFrom) {
          WalkBackward();
          CrouchCall_Out();
        }
      } else if (Is_CanMoveFromValcunGun && PlayerState == State::Crouch) {
        // The mounted gun is found by name, and the stick is ignored until the gun reports itself
        // active, so a gun that is not in use cannot be left.
        kx::Component* gun = Peers::instance("VulcanManager", "myScript");
        if (!flag(gun, "Is_VulcanActive")) break;
        if (y > kCoverLeaveFrom && y < kRunFrom) {
          VulcanGunCall_Out();
          WalkForward();
        }
        if (y < kBackFrom) {
          VulcanGunCall_Out();
          CrouchCall_Out();
        }
      }
      break;
    // Throwing roots the soldier: no movement or Idle change happens here until one of the
    // GrenadeCall_Out methods sets another state.
    case State::GrenadeThorwing:
      break;
    default:
      // For a light push the walk below overwrites this zero in the same frame: y = 0.05 writes
      // magnitude 0 here and then 0.6 in WalkForward. The zero lasts only when neither walk nor
      // run follows.
      if (y <= 0.1f) {
        set_float(Value_InputMagnitude, 0);
        set_float(Value_Input_H, 0);
      }
      if (y > 0 && y < kRunFrom) WalkForward();
      if (y < kBackFrom) WalkBackward();
      if (y > kRunFrom) RunForward();
      // Firing and Reloading survive a centred stick because their own ending calls leave them.
      // Is_ValutMoveUp is tested because input reads zero during a vault, which would otherwise
      // turn Jumping into Idle.
      if (x == 0 && y == 0 && !Is_ValutMoveUp && PlayerState != State::Firing &&
          PlayerState != State::CrouchFiring && PlayerState != State::CrouchReloading &&
          PlayerState != State::Crouch && PlayerState != State::Reloading) {
        PlayerState = State::Idle;
        CameraEffectValue_Z = kForwardDepth;
      }
      break;
  }
}

// Turns a direction from the soldier's own axes into world space and steps the position by frame
// time. Speed grows with stick travel, as the input is not normalised: y = 0.5 with MoveSpeed 4
// gives 2 units a second. MoveDir is stored without speed_factor.
void TPS_Controls::Move(kx::Vec3 local, float speed_factor) {
  if (!Character) return;
  kx::Transform& t = Character->transform();
  kx::Vec3 turned = t.rotation() * local;
  t.set_position(t.position() + turned * (MoveSpeed * speed_factor) * kx::delta_time());
  MoveDir = turned * MoveSpeed;
}

void TPS_Controls::WalkForward() {
  PlayerState = State::Walking;
  Move({MoveDirInput.x, 0, MoveDirInput.y}, 1);
  set_float(Value_InputMagnitude, 0.6f);
  set_float(Value_Input_H, MoveDirInput.x);
  set_float(Value_Input_V, MoveDirInput.y);
  set_float(Value_AimInput_H, 0);
  CameraEffectValue_Z = kForwardDepth;
}

// The input is negated and then multiplied by -0.5, so the two signs cancel and half speed
// remains. With y = -1 and MoveSpeed 4, local z is 1 and the step is 1 x 4 x -0.5 = -2 units a
// second, which is backward.
void TPS_Controls::WalkBackward() {
  PlayerState = State::Walking;
  Move({-MoveDirInput.x, 0, -MoveDirInput.y}, -0.5f);
  set_float(Value_InputMagnitude, 0.6f);
  set_float(Value_Input_H, MoveDirInput.x);
  set_float(Value_Input_V, MoveDirInput.y);
  set_float(Value_AimInput_H, 0);
  CameraEffectValue_Z = 0;
}

// Uses the same speed factor as WalkForward. The soldier is faster only because the stick is
// pushed further, and the animator is told apart by magnitude 0.8 instead of 0.6.
void TPS_Controls::RunForward() {
  PlayerState = State::Running;
  Move({MoveDirInput.x, 0, MoveDirInput.y}, 1);
  set_float(Value_InputMagnitude, 0.8f);
  set_float(Value_Input_H, MoveDirInput.x);
  set_float(Value_Input_V, MoveDirInput.y);
  set_float(Value_AimInput_H, 0);
  CameraEffectValue_Z = kForwardDepth;
}

// Runs each frame from the start of a vault until MakeVaultFalse. The sign of MoveDirValue selects
// the way over. With MoveSpeed 4 the pace is 0.45 x 4 x 0.5 = 0.9 units a second, so a vault of
// 1.1 seconds covers about 1 unit.
void TPS_Controls::VaultMoveUP() {
  if (!Is_ValutMoveUp || !Character) return;
  PlayerState = State::Jumping;
  kx::Transform& t = Character->transform();
  MoveDir = t.rotation() * kx::Vec3{0, 0, 0.45f} * MoveSpeed;
  t.set_position(t.position() + MoveDir * MoveDirValue * kx::delta_time());
}

// Hands the route to the agent and sets the flag that makes on_update call AutoMove. A request
// during a run is ignored, so the destination and the trigger are not sent twice. Enablecamnow is
// switched back on at arrival.
void TPS_Controls::GotoNextWave() {
  if (mb_CanAutoMove) return;
  if (FreeCameraLook* rig = FreeCameraLook::instance.get()) rig->Enablecamnow = false;
  if (m_Agent && _tRunPos) m_Agent->set_destination(_tRunPos->transform().position());
  if (Character && _tRunPos) {
    kx::Vec3 d = _tRunPos->transform().position() - Character->transform().position();
    // The height difference is dropped so that the soldier turns but does not lean towards a
    // higher or lower target. The length test below avoids normalising a zero vector when he
    // already stands there.
    d.y = 0;
    if (d.sqr_length() > 1e-8f) Character->transform().set_rotation(kx::Quat::look_rotation(d.normalized()));
  }
  mb_CanAutoMove = true;
  if (CharacterAnim) CharacterAnim->set_trigger("RunTrigger");
}

// Called each frame of the run. It repeats the sniper exit every time while a SniperManager
// exists, so the sniper view cannot stay open, and it only turns the body: the position is not
// changed here.
void TPS_Controls::AutoMove() {
  if (kx::Component* sniper = Peers::instance("SniperManager", "myScript")) {
    Peers::set(sniper, "Is_SniperFire", kx::Value::of(true));
    SniperCall_Out();
    if (PlayAreaManager* area = PlayAreaManager::myScript.get()) area->Is_AtSniperMode = false;
  }
  PlayerState = State::Running;
  set_float(Value_Input_V, 1);
  if (CharacterAnim && _tRunPos) {
    kx::Transform& body = CharacterAnim->transform();
    kx::Vec3 d = _tRunPos->transform().position() - body.position();
    // Turns by a share equal to the frame time, about 1/60 of the way per frame at 60 frames a
    // second, so the body swings round gradually. Here the direction keeps its height part.
    if (d.sqr_length() > 1e-8f)
      body.set_rotation(
          kx::nlerp(body.rotation(), kx::Quat::look_rotation(d.normalized()), kx::delta_time()));
  }
}

// Called for both enter and stay contacts, because the player may touch the obstacle first and
// push the stick later. The animator flag in each test stops a vault from being started again in
// the same direction while it runs.
void TPS_Controls::check_vault(const kx::Collision& c) {
  if (!c.object || !c.object->compare_tag("Vault_Front")) return;
  const float y = MoveDirInput.y;
  bool started = false;
  if (y > kVaultPush && !get_bool(IsVault)) {
    kx::log_info("This is Jump Front Obstlce");
    set_bool(IsVault, true);
    if (CharCollider && SpineBone) CharCollider->transform().set_parent(&SpineBone->transform(), true);
    Is_ValutMoveUp = true;
    MoveDirValue = 0.5f;
    started = true;
  } else if (y < -kVaultPush && !get_bool(IsVault_Back)) {
    kx::log_info("This is Jump Back Obstlce");
    set_bool(IsVault_Back, true);
    Is_ValutMoveUp = true;
    if (CharCollider && SpineBone) CharCollider->transform().set_parent(&SpineBone->transform(), true);
    MoveDirValue = -0.5f;
    started = true;
  }
  if (!started) return;
  MakeVaultTrue();
  // One ending serves both directions. It must run, as it is what frees the input and returns the
  // collider.
  invoke("MakeVaultFalse", kVaultSeconds);
}

void TPS_Controls::on_collision_enter(const kx::Collision& c) {
  check_vault(c);
}

void TPS_Controls::on_collision_stay(const kx::Collision& c) {
  check_vault(c);
}

void TPS_Controls::MakeVaultTrue() {
  Is_ValutMoveUp = true;
}

// Puts the body collider back under Character with no offset or rotation, so nothing the spine did
// to it during the vault remains. Both flags are cleared because the timer does not know which
// direction was used.
void TPS_Controls::MakeVaultFalse() {
  Is_ValutMoveUp = false;
  if (CharCollider && Character) {
    kx::Transform& t = CharCollider->transform();
    t.set_parent(&Character->transform(), false);
    t.set_local_position({});
    t.set_local_rotation(kx::Quat::identity());
  }
  set_bool(IsVault, false);
  set_bool(IsVault_Back, false);
}

// Asking for a released stick lets the player walk through a point without being caught by it. A
// vault is left alone, since snapping the position would break off its movement.
void TPS_Controls::on_trigger_stay(kx::Collider& other) {
  if (PlayerState == State::Jumping) return;
  kx::Object& point = other.object();
  const bool released = MoveDirInput.x == 0 && MoveDirInput.y == 0;
  if (point.compare_tag("CrouchPoint") && Is_AbleToCrouch && released) {
    // Cleared before entering, because this callback repeats while the soldier stays inside. It is
    // set again only in on_trigger_exit, so after walking out of cover he must leave the trigger
    // before he can take cover there again.
    Is_AbleToCrouch = false;
    if (Character) Character->transform().set_position(point.transform().position());
    CrouchCall_In();
  } else if (point.compare_tag("VulcanGun_Point") && Is_AbleToVulcanGun && released) {
    Is_AbleToVulcanGun = false;
    if (Character) Character->transform().set_position(point.transform().position());
    // Must be stored before VulcanGunCall_In, which finds the gun through this point, as does the
    // later VulcanGunCall_Out.
    TempVulcanGun = &point;
    VulcanGunCall_In();
  }
}

void TPS_Controls::on_trigger_exit(kx::Collider& other) {
  // A closed flag means cover was taken, so merely passing through changes nothing. If the stick
  // already ended the cover, CrouchCall_Out runs a second time here and sets the same standing
  // values.
  if (other.object().compare_tag("CrouchPoint") && !Is_AbleToCrouch) {
    Is_AbleToCrouch = true;
    CrouchCall_Out();
  }
}

// Closes the exit and lets the timer open it, so a stick pushed at once does not end the cover.
// The collider is scaled to half height to match the pose, and CrouchCall_Out has to restore it.
void TPS_Controls::CrouchCall_In() {
  PlayerState = State::Crouch;
  Is_CanMoveFromCrouch = false;
  invoke("MakeTrueMoveFromCrouch", kCoverLockSeconds);
  CameraEffectValue_Y = kCrouchHeight;
  CameraEffectValue_Z = 0;
  set_bool(Is_Crouch, true);
  set_float(Value_AimInput_H, kCoverAim);
  if (Playercolliderobj) Playercolliderobj->transform().set_local_scale({1, 0.5f, 1});
  fov(30, kSpringSeconds, "spring");
}

void TPS_Controls::CrouchCall_Out() {
  Is_CanMoveFromCrouch = false;
  CameraEffectValue_Y = kStandHeight;
  set_bool(Is_Crouch, false);
  set_float(Value_AimInput_H, 0);
  if (Playercolliderobj) Playercolliderobj->transform().set_local_scale({1, 1, 1});
  fov(45, kSpringSeconds, "spring");
}

void TPS_Controls::MakeTrueMoveFromCrouch() {
  Is_CanMoveFromCrouch = true;
}

// Replaces the soldier with the mounted gun by switching off his camera, weapon and renderers.
// Only the renderers of the body are disabled, so its objects stay active. PlayerState is not
// changed. VulcanGunCall_Out must mirror each step.
void TPS_Controls::VulcanGunCall_In() {
  Is_CanMoveFromValcunGun = false;
  invoke("MakeTrueMoveFromVulcanGun", kVulcanLockSeconds);
  if (PlayerCamera) PlayerCamera->set_enabled(false);
  Peers::call(vulcan_of(TempVulcanGun), "ActivateVulcan");
  if (WeaponManger* gun = carried_weapon()) gun->object().set_active(false);
  for (auto& part : PlayerMesh)
    if (part)
      for (kx::Renderer* r : part->get_components_in_children<kx::Renderer>(true)) r->set_enabled(false);
}

void TPS_Controls::VulcanGunCall_Out() {
  if (PlayerCamera) PlayerCamera->set_enabled(true);
  Peers::call(vulcan_of(TempVulcanGun), "DeactivateVulcan");
  if (WeaponManger* gun = carried_weapon()) gun->object().set_active(true);
  for (auto& part : PlayerMesh)
    if (part)
      for (kx::Renderer* r : part->get_components_in_children<kx::Renderer>(true)) r->set_enabled(true);
}

void TPS_Controls::MakeTrueMoveFromVulcanGun() {
  Is_CanMoveFromValcunGun = true;
}

void TPS_Controls::PlayerFireCall_In() {
  set_bool(Is_Shoot, true);
  if (WeaponManger* shared = WeaponManger::myScript.get()) set_float(Value_WeaponNumber, shared->WeaponType);
  // Stops the first tween listed for this object, such as an earlier camera change or the aim
  // return from cover. This has to come before fov below, or the new tween could be the one that
  // is stopped.
  std::vector<kx::TweenHandle> running = kx::Tween::of(object());
  if (!running.empty()) kx::Tween::stop(running.front());
  if (PlayerState == State::Crouch || PlayerState == State::CrouchFiring) {
    PlayerState = State::CrouchFiring;
  } else {
    PlayerState = State::Firing;
    // Firing narrows the view by 5 from its resting value: 45 to 40, or 25 to 20 when zoomed.
    // PlayerFireCall_Out goes back to 45 or 25. In cover the view is not changed here.
    fov(zoomed() ? 20 : 40, kSpringSeconds, "spring");
  }
  set_float(Value_AimInput_H, 0);
}

// Acts by state: Firing returns to Idle and CrouchFiring to Crouch. If a reload or throw has
// already replaced the firing state, only the shoot flag is cleared and that action keeps its
// state.
void TPS_Controls::PlayerFireCall_Out() {
  set_bool(Is_Shoot, false);
  if (PlayerState == State::Firing) {
    kx::log_info(zoomed() ? "---- Fire Out in Zoom" : "---- Fire Out in ZoomOut");
    fov(zoomed() ? 25 : 45, kSpringSeconds, "spring");
    PlayerState = State::Idle;
  } else if (PlayerState == State::CrouchFiring) {
    PlayerState = State::Crouch;
    // PlayerFireCall_In set this float to 0, so an exact 0 shows that the cover aim still has to
    // be restored. Writing 0.01 at once makes it non-zero during the 0.25 second delay before the
    // tween climbs to 45.
    if (CharacterAnim && CharacterAnim->get_float(Value_AimInput_H) == 0) {
      set_float(Value_AimInput_H, 0.01f);
      kx::Tween::value_to(object(), 0.01f, kCoverAim, kSpringSeconds,
                          {.ease = "spring", .delay = 0.25f, .on_update = "AimAngleSet"});
    }
    fov(30, kSpringSeconds, "spring");
  }
}

// Value 2 reloads in cover and 1 reloads standing. It is kept in RaloadFrom because the timed
// ReloadCall_Out gets no argument. Any other value leaves PlayerState as it is, yet the timer
// still runs and ends as a standing reload.
void TPS_Controls::ReloadCall_In(int Value) {
  kx::log_info("Reload Here ");
  RaloadFrom = Value;
  set_bool(Is_Reload, true);
  // Firing is held off during the reload. ReloadCall_Out turns it on again only if the fire button
  // is still pressed.
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) area->Is_OnFireButton = false;
  set_bool(Is_Shoot, false);
  fov(45, kSpringSeconds, "spring");
  if (Value == 2) {
    kx::log_info("Am Here For-------CROUCH RELOADING");
    PlayerState = State::CrouchReloading;
  } else if (Value == 1) {
    kx::log_info("Am Here For-------RELOADING");
    PlayerState = State::Reloading;
  }
  invoke("ReloadCall_Out", kReloadSeconds);
}

void TPS_Controls::ReloadCall_Out() {
  // Walking is only a passing state: with a centred stick, the next state_frame turns it into
  // Idle.
  PlayerState = RaloadFrom == 2 ? State::Crouch : State::Walking;
  set_bool(Is_Reload, false);
  // The magazine is filled when the reload ends, not when it starts.
  if (WeaponManger* gun = carried_weapon()) gun->MagazineFill();
  if (PlayAreaManager* area = PlayAreaManager::myScript.get(); area && area->Is_FireBtnPressd)
    area->Is_OnFireButton = true;
}

void TPS_Controls::GrenadeCall_In(int Value) {
  // The state is read before GrenadeThorwing overwrites it, since the choice of ending is the only
  // record of whether the throw began in cover. A value other than 1 or 2 plays the animation
  // without activating a throw manager.
  if (PlayerState == State::Crouch) {
    set_float(Value_AimInput_H, 0);
    invoke("GrenadeCall_Out2", kCoverThrowSeconds);
  } else {
    invoke("GrenadeCall_Out1", kThrowSeconds);
  }
  set_bool(Is_Grenade, true);
  PlayerState = State::GrenadeThorwing;
  if (Value == 2)
    Peers::call(Peers::instance("FireBottleManager", "myScript"), "FireBottleActivate");
  else if (Value == 1)
    Peers::call(Peers::instance("GrenadeManager", "myScript"), "GrenadeActivate");
}

// Running hands control back to the default branch of state_frame, which replaces it according to
// the stick. GrenadeCall_Out2 restores Crouch and the cover aim instead.
void TPS_Controls::GrenadeCall_Out1() {
  set_bool(Is_Grenade, false);
  set_float(Value_AimInput_H, 0);
  PlayerState = State::Running;
}

void TPS_Controls::GrenadeCall_Out2() {
  set_bool(Is_Grenade, false);
  set_float(Value_AimInput_H, kCoverAim);
  PlayerState = State::Crouch;
}

// Sets the view to 5 directly rather than by tween, so it changes in one step. Swipe sensitivity
// falls to 0.5, as the same turn looks much larger in so narrow a view; SniperCall_Out sets it to
// 2.
void TPS_Controls::SniperCall_In() {
  PlayerCamFOV(5);
  if (SwipeJoyStick) SwipeJoyStick->sensitivity = 0.5f;
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) {
    show(area->SniperScope, true);
    show(area->JoyStick_Fire, true);
    show(area->JoyStick_Movement, false);
    show(area->Btn_Grenade, false);
    show(area->Btn_FireBottle, false);
  }
}

void TPS_Controls::SniperCall_Out() {
  PlayerCamFOV(60);
  if (SwipeJoyStick) SwipeJoyStick->sensitivity = 2;
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) {
    show(area->SniperScope, false);
    show(area->JoyStick_Fire, false);
    show(area->Btn_Grenade, true);
    show(area->Btn_FireBottle, true);
  }
}

// 25 and 45 are also the values that PlayerFireCall_Out returns to, chosen by zoomed(), so these
// numbers need to be changed together.
void TPS_Controls::ZoomInCam() {
  fov(25, kZoomSeconds, "linear");
}

void TPS_Controls::ZoomOutCam() {
  fov(45, kZoomSeconds, "linear");
}

// Values other than 1 and 2 set no flag. HitCall_OUT clears both, so it need not know which
// reaction played. PlayerState is untouched, and movement goes on during a hit.
void TPS_Controls::HitCall_IN(int HitValue) {
  if (HitValue == 2)
    set_bool(Is_Hit2, true);
  else if (HitValue == 1)
    set_bool(Is_Hit1, true);
  invoke("HitCall_OUT", kHitSeconds);
}

void TPS_Controls::HitCall_OUT() {
  set_bool(Is_Hit1, false);
  set_bool(Is_Hit2, false);
}

void TPS_Controls::DeadCall_In() {
  PlayerState = State::Dead;
  set_bool(Is_Dead, true);
}

// The fov tweens and the sniper calls both write here, so while a tween runs the later call in a
// frame wins.
void TPS_Controls::PlayerCamFOV(float Value) {
  if (PlayerCamera) PlayerCamera->field_of_view = Value;
}

void TPS_Controls::AimAngleSet(float Value) {
  set_float(Value_AimInput_H, Value);
}

// The names stand in the order of the enum's numbers, from Idle at 0 to Dead at 11, so a new state
// needs its name at the matching place.
KX_ENUM(TPS_Controls::PlayerStates, "Idle", "Walking", "Running", "Firing", "CrouchFiring", "CrouchReloading",
        "Jumping", "Crouch", "GrenadeThorwing", "Reloading", "Hit", "Dead");
KX_ENUM(TPS_Controls::ControlsType, "PC", "Mobile");

KX_COMPONENT(TPS_Controls) {
  t.static_field("Obj", &TPS_Controls::Obj);
  t.field("PlayerState", &TPS_Controls::PlayerState);
  t.field("Controls", &TPS_Controls::Controls);
  t.field("m_Agent", &TPS_Controls::m_Agent);
  t.field("Character", &TPS_Controls::Character);
  t.field("CharCollider", &TPS_Controls::CharCollider);
  t.field("SpineBone", &TPS_Controls::SpineBone);
  t.field("CameraPivot", &TPS_Controls::CameraPivot);
  t.field("PlayerCamera", &TPS_Controls::PlayerCamera);
  t.field("CharacterAnim", &TPS_Controls::CharacterAnim);
  t.field("Move_JoyStick", &TPS_Controls::Move_JoyStick);
  t.field("Fire_JoyStick", &TPS_Controls::Fire_JoyStick);
  t.field("SwipeJoyStick", &TPS_Controls::SwipeJoyStick);
  t.field("MoveSpeed", &TPS_Controls::MoveSpeed);
  t.field("PlayerMesh", &TPS_Controls::PlayerMesh);
  t.field("SelectedWeaponType", &TPS_Controls::SelectedWeaponType);
  t.field("SelectedGunType", &TPS_Controls::SelectedGunType);
  t.field("Guns", &TPS_Controls::Guns);
  t.field("Playercolliderobj", &TPS_Controls::Playercolliderobj);
  t.field("_tRunPos", &TPS_Controls::_tRunPos);
  t.field("Value_InputMagnitude", &TPS_Controls::Value_InputMagnitude);
  t.field("Value_Input_H", &TPS_Controls::Value_Input_H);
  t.field("Value_Input_V", &TPS_Controls::Value_Input_V);
  t.field("Value_AimInput_H", &TPS_Controls::Value_AimInput_H);
  t.field("Value_AimInput_V", &TPS_Controls::Value_AimInput_V);
  t.field("Value_WeaponNumber", &TPS_Controls::Value_WeaponNumber);
  t.field("IsVault", &TPS_Controls::IsVault);
  t.field("IsVault_Back", &TPS_Controls::IsVault_Back);
  t.field("Is_Crouch", &TPS_Controls::Is_Crouch);
  t.field("Is_Grenade", &TPS_Controls::Is_Grenade);
  t.field("Is_Shoot", &TPS_Controls::Is_Shoot);
  t.field("Is_Reload", &TPS_Controls::Is_Reload);
  t.field("Is_Hit1", &TPS_Controls::Is_Hit1);
  t.field("Is_Hit2", &TPS_Controls::Is_Hit2);
  t.field("Is_Dead", &TPS_Controls::Is_Dead);
  t.field("MoveDirInput", &TPS_Controls::MoveDirInput);
  t.field("MoveDir", &TPS_Controls::MoveDir);
  t.field("MoveDirValue", &TPS_Controls::MoveDirValue);
  t.field("CameraEffectValue_Y", &TPS_Controls::CameraEffectValue_Y);
  t.field("CameraEffectValue_Z", &TPS_Controls::CameraEffectValue_Z);
  t.field("Is_ValutMoveUp", &TPS_Controls::Is_ValutMoveUp);
  t.field("Is_AbleToCrouch", &TPS_Controls::Is_AbleToCrouch);
  t.field("Is_AbleToVulcanGun", &TPS_Controls::Is_AbleToVulcanGun);
  t.field("Is_CanMoveFromCrouch", &TPS_Controls::Is_CanMoveFromCrouch);
  t.field("Is_CanMoveFromValcunGun", &TPS_Controls::Is_CanMoveFromValcunGun);
  t.field("TempVulcanGun", &TPS_Controls::TempVulcanGun);
  t.field("RaloadFrom", &TPS_Controls::RaloadFrom);
  t.field("mb_CanAutoMove", &TPS_Controls::mb_CanAutoMove);
  // invoke and the fov and aim tweens refer to methods by string, and those methods are registered
  // here under the same strings. Renaming one means changing both places.
  t.op("GotoNextWave", &TPS_Controls::GotoNextWave);
  t.op("CrouchCall_In", &TPS_Controls::CrouchCall_In);
  t.op("CrouchCall_Out", &TPS_Controls::CrouchCall_Out);
  t.op("VulcanGunCall_In", &TPS_Controls::VulcanGunCall_In);
  t.op("VulcanGunCall_Out", &TPS_Controls::VulcanGunCall_Out);
  t.op("PlayerFireCall_In", &TPS_Controls::PlayerFireCall_In);
  t.op("PlayerFireCall_Out", &TPS_Controls::PlayerFireCall_Out);
  t.op("ReloadCall_In", &TPS_Controls::ReloadCall_In);
  t.op("GrenadeCall_In", &TPS_Controls::GrenadeCall_In);
  t.op("SniperCall_In", &TPS_Controls::SniperCall_In);
  t.op("SniperCall_Out", &TPS_Controls::SniperCall_Out);
  t.op("ZoomInCam", &TPS_Controls::ZoomInCam);
  t.op("ZoomOutCam", &TPS_Controls::ZoomOutCam);
  t.op("HitCall_IN", &TPS_Controls::HitCall_IN);
  t.op("DeadCall_In", &TPS_Controls::DeadCall_In);
  t.op("PlayerCamFOV", &TPS_Controls::PlayerCamFOV);
  t.op("AimAngleSet", &TPS_Controls::AimAngleSet);
  t.op("MakeVaultTrue", &TPS_Controls::MakeVaultTrue);
  t.op("MakeVaultFalse", &TPS_Controls::MakeVaultFalse);
  t.op("MakeTrueMoveFromCrouch", &TPS_Controls::MakeTrueMoveFromCrouch);
  t.op("MakeTrueMoveFromVulcanGun", &TPS_Controls::MakeTrueMoveFromVulcanGun);
  t.op("GrenadeCall_Out1", &TPS_Controls::GrenadeCall_Out1);
  t.op("GrenadeCall_Out2", &TPS_Controls::GrenadeCall_Out2);
  t.op("ReloadCall_Out", &TPS_Controls::ReloadCall_Out);
  t.op("HitCall_OUT", &TPS_Controls::HitCall_OUT);
  t.op("WalkForward", &TPS_Controls::WalkForward);
  t.op("WalkBackward", &TPS_Controls::WalkBackward);
  t.op("RunForward", &TPS_Controls::RunForward);
  t.op("AutoMove", &TPS_Controls::AutoMove);
  t.op("VaultMoveUP", &TPS_Controls::VaultMoveUP);
}
