// Playercontrol: the player's soldier in a sniper mission.
//
// It runs on its navigation agent from one firing post to the next when the wave director
// or the post buttons send it, and otherwise stands or crouches at its post. At a post its
// chest and head turn toward Target, its body turns with the orbit camera, and it zooms,
// fires through the active gun's WeaponManger, reloads (2.5 s) and throws grenades (the
// throw leaves 0.5 s after the press). It holds the player's health (0 to 100) and asks
// the mission controller for the revive offer on the first and second death and for the
// failure on the third.
//
// Animator (graph Playersoldier): triggers Idle, Run, Crouch, Idlefire, Crouchfire,
// Idlereload, Crouchreload, Idlethrowgrenade, Crouchthrowgrenade; bool IsSniper; layer 1,
// the crouching upper body, weighs 1 only while crouching. The camera's animator (graph
// Cameraholder) has the recoil bool IsFiring.
//
// The animator is rebound when a run starts; IsSniper is set again right after, so the
// soldier keeps the pose of the gun it carries.
//
// Where this game mends faults of the soldier's rules as first written:
// - Dead (from the death until a revive) he does nothing: no firing (a held fire button
//   lets go), throwing (a throw on its way stays in the hand), reloading, zooming,
//   crouching or post changes.
// - Every change of IsZoom goes through Checkscopeimagestatus, which keeps the mission
//   controller's Enablezoom in step; the collider's centre and the controller's
//   CheckCrouch follow the stance in Idlenow and Crouchnow, so the arrival after a run
//   stands both up again.
// - A run also drops the zoom saved by a reload, so a refill that lands during the run
//   does not put the scope back on; a reload press during a reload does nothing (it would
//   save the zoom the reload already took away).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/camera.h"
#include "game/mission/RotationMemo.h"

class MouseOrbitImproved;

// Turns a bone to look at `at`, then by the extra Euler rotation `extra` (the sniper
// player's and its keyboard twin's aim).
void aim_bone(const kx::Handle<kx::Object>& bone, kx::Vec3 at, kx::Vec3 extra);
// The same with the extra rotation already made (Quat::euler(extra)).
void aim_bone(const kx::Handle<kx::Object>& bone, kx::Vec3 at, kx::Quat extra);

class Playercontrol : public kx::Component {
 public:
  static constexpr float kReloadSeconds = 2.5f;
  static constexpr float kThrowDelay = 0.5f;
  static constexpr float kArrivalDistance = 1.0f;  // a run ends within this of the post
  static constexpr float kTurnDistance = 5.0f;     // the soldier turns to the post within this
  static constexpr float kCrouchDrop = 0.25f;      // how far Cameratarget sinks when crouching
  static constexpr float kThrowImpulse = 15.0f;    // times the grenade's mass
  static constexpr float kStandCentre = 0.75f;     // collider centre height when standing
  static constexpr float kCrouchCentre = 0.25f;    // and when crouching

  static inline kx::Handle<Playercontrol> Obj;

  // ---- scene values ----
  kx::Handle<kx::Animator> _Anim;
  kx::Handle<kx::Object> Target;
  kx::Vec3 offset, Headoffset;
  kx::Handle<kx::NavMeshAgent> _Agent;
  kx::Handle<kx::Object> Cameratarget;
  kx::Handle<MouseOrbitImproved> _mouseorbitref;
  std::vector<kx::Handle<kx::Object>> Allguns;
  std::vector<int> Weapondamagevalues;
  kx::Handle<kx::CapsuleCollider> Playercollider;
  int Normalcammask = -1;
  int Zoomcameramask = -1;
  std::string grenade_template;  // the grenade's template
  kx::Handle<kx::Object> Granadepos;

  // ---- state ----
  kx::Handle<kx::Object> Chest, head;
  kx::Vec3 Initialpos;
  bool IsRunning = false, IsCrouching = false, IsReloading = false;
  bool IsFireing = false;
  bool IsZoom = false;
  bool Savezoomstatus = false;
  bool Issnipergun = false;
  int Zoomfieldofviewvalue = 25;
  int Gundamagevalue = 0;
  std::vector<kx::Handle<kx::Object>> Movepoints;
  int indexvalue = 0;
  kx::Handle<kx::Object> Reachtarget;
  float Health = 100;
  bool Isdead = false;
  int Nooftimesdead = 0;

  // ---- operations ----
  void Runnow();
  void Idlenow();
  void Crouchnow();
  void CheckCrouch();
  void Firenow();
  void Stopfire();
  void Firebulletsnow();
  void Reloadnow();
  void Refillmagazine();
  void Zoombuttonclicked();
  void Checkscopeimagestatus();
  void Leftbuttonclicked();
  void Rightbuttonclicked();
  void Throwgrenade();
  void Throwgrenadenow();
  void Checkhealth(int damage);
  void SetPlayeranim();
  void SetCamShootanimnow();
  void SetIdlecamanim();

  void on_create() override;
  void on_start() override;
  void on_late_update() override;

 private:
  void set_cam_recoil(bool on);
  // The animator at or above the orbit camera, looked for again only when the camera or
  // its hierarchy (objects, components) changed.
  kx::Animator* cam_recoil_animator(kx::Camera& cam);
  kx::Camera* recoil_cam_ = nullptr;
  uint64_t recoil_epoch_ = 0;
  kx::Animator* recoil_animator_ = nullptr;
  void set_cam_target_side();
  void go_to_post(int index);
  void set_zoom(bool on);
  void set_stance_pieces();
  // The rotations of the aim offsets and of the body's heading, kept while their angles
  // stay the same from frame to frame.
  EulerMemo chest_turn_, head_turn_, heading_turn_;
};
