// Dummy: a keyboard-driven stand-in for the sniper player, with the same body and camera
// handling, for trying a mission layout without the on-screen controls.
//
// Keys: C crouch, V stand, R run to Reachtarget, F one shot, G reload (3 s). It has no
// health, zoom, posts or grenades, never detaches the camera and never touches the guns.
#pragma once
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/navigation/nav_mesh_agent.h"

class MouseOrbitImproved;

class Dummy : public kx::Component {
 public:
  static constexpr float kReloadSeconds = 3.0f;

  static inline kx::Handle<Dummy> Obj;

  kx::Handle<kx::Animator> _Anim;
  kx::Handle<kx::Object> Chest, head;
  kx::Handle<kx::Object> Target;
  kx::Vec3 offset, Headoffset;
  kx::Handle<kx::NavMeshAgent> _Agent;
  kx::Handle<kx::Object> Reachtarget;
  kx::Handle<kx::Object> Cameratarget;
  bool IsRunning = false, IsCrouching = false, IsReloading = false;
  kx::Vec3 Initialpos;
  kx::Handle<MouseOrbitImproved> _mouseorbitref;

  void Runnow();
  void Idlenow();
  void Crouchnow();
  void CheckCrouch();
  void Firenow();
  void Reloadnow();
  void Refillmagazine();
  void Throwgrenade();

  void on_create() override;
  void on_start() override;
  void on_late_update() override;
};
