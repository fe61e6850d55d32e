/*
 * Drives a soldier from key presses: keys change the stance or start a run, a shot or a reload,
 * and each late update turns the bones and the body. Idlenow, Crouchnow and Runnow keep the
 * animator, the stance flags and the camera target or mode in step. A run ends in on_late_update,
 * which calls Idlenow once the body is near Reachtarget. Shots and refills go to the weapon that
 * WeaponManger::myScript refers to.
 */
#include "game/mission/Dummy.h"

#include "engine/input/input.h"
#include "game/mission/MouseOrbitImproved.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/WeaponManger.h"

void Dummy::on_create() {
  Obj = this;
  // The camera takes just the yaw of the body and keeps its own pitch and roll.
  if (_mouseorbitref) {
    kx::Transform& cam = _mouseorbitref->transform();
    kx::Vec3 e = cam.euler_angles();
    cam.set_euler_angles({e.x, transform().euler_angles().y, e.z});
  }
}

void Dummy::on_start() {
  if (_Anim) {
    if (kx::Transform* b = _Anim->bone("Spine")) Chest = &b->object();
    if (kx::Transform* b = _Anim->bone("Head")) head = &b->object();
  }
  // Must come before Idlenow, which writes Initialpos back to the camera target.
  if (Cameratarget) Initialpos = Cameratarget->transform().local_position();
  if (_mouseorbitref) _mouseorbitref->Isfollownow = true;
  Idlenow();
}

void Dummy::Idlenow() {
  if (_Anim) {
    _Anim->set_trigger("Idle");
    _Anim->set_layer_weight(1, 0);
  }
  IsRunning = false;
  IsCrouching = false;
  if (Cameratarget) Cameratarget->transform().set_local_position(Initialpos);
  if (_mouseorbitref) _mouseorbitref->Isfollownow = true;
}

void Dummy::Crouchnow() {
  if (_Anim) {
    _Anim->set_trigger("Crouch");
    _Anim->set_layer_weight(1, 1);
  }
  IsRunning = false;
  IsCrouching = true;
  if (Cameratarget) {
    kx::Vec3 p = Cameratarget->transform().local_position();
    // The drop is taken from Initialpos, not from the current height, so pressing crouch twice
    // lowers the target once.
    Cameratarget->transform().set_local_position({p.x, Initialpos.y - Playercontrol::kCrouchDrop, p.z});
  }
}

void Dummy::CheckCrouch() {
  if (IsRunning) return;
  if (IsCrouching)
    Idlenow();
  else
    Crouchnow();
}

void Dummy::Runnow() {
  if (_Agent && Reachtarget) _Agent->set_destination(Reachtarget->transform().position());
  if (_Anim) {
    _Anim->set_trigger("Run");
    _Anim->set_layer_weight(1, 0);
  }
  IsRunning = true;
  if (_mouseorbitref) _mouseorbitref->Isfollownow = false;
}

void Dummy::Firenow() {
  IsRunning = false;
  if (IsReloading) return;
  if (_Anim) _Anim->set_trigger(IsCrouching ? "Crouchfire" : "Idlefire");
  if (WeaponManger* w = WeaponManger::myScript.get()) w->Call_Fire();
}

void Dummy::Reloadnow() {
  if (_Anim) _Anim->set_trigger(IsCrouching ? "Crouchreload" : "Idlereload");
  // IsReloading stays set until the delayed Refillmagazine clears it; until then Firenow returns
  // before the shot.
  invoke("Refillmagazine", kReloadSeconds);
  IsReloading = true;
}

void Dummy::Refillmagazine() {
  if (WeaponManger* w = WeaponManger::myScript.get()) w->MagazineFill();
  IsReloading = false;
}

void Dummy::Throwgrenade() {
  if (_Anim) _Anim->set_trigger(IsCrouching ? "Crouchthrowgrenade" : "Idlethrowgrenade");
}

void Dummy::on_late_update() {
  kx::Transform& me = transform();
  if (!IsRunning && Target) {
    kx::Vec3 at = Target->transform().position();
    aim_bone(Chest, at, offset);
    aim_bone(head, at, Headoffset);
  }
  const kx::Input& in = kx::input();
  if (in.key_down("c")) Crouchnow();
  if (in.key_down("v")) Idlenow();
  if (in.key_down("r")) Runnow();
  if (in.key_down("f")) Firenow();
  if (in.key_down("g")) Reloadnow();
  // The branch is chosen before Idlenow can clear IsRunning, so on the frame of arrival the body
  // is not yet turned to the camera's yaw; that starts with the next frame.
  if (IsRunning) {
    if (Reachtarget &&
        kx::distance(me.position(), Reachtarget->transform().position()) < Playercontrol::kArrivalDistance)
      Idlenow();
  } else if (_mouseorbitref) {
    kx::Vec3 e = me.euler_angles();
    me.set_euler_angles({e.x, _mouseorbitref->transform().euler_angles().y, e.z});
  }
}

KX_COMPONENT(Dummy) {
  t.static_field("Obj", &Dummy::Obj);
  t.field("_Anim", &Dummy::_Anim);
  t.field("Chest", &Dummy::Chest);
  t.field("head", &Dummy::head);
  t.field("Target", &Dummy::Target);
  t.field("offset", &Dummy::offset);
  t.field("Headoffset", &Dummy::Headoffset);
  t.field("_Agent", &Dummy::_Agent);
  t.field("Reachtarget", &Dummy::Reachtarget);
  t.field("Cameratarget", &Dummy::Cameratarget);
  t.field("IsRunning", &Dummy::IsRunning);
  t.field("IsCrouching", &Dummy::IsCrouching);
  t.field("IsReloading", &Dummy::IsReloading);
  t.field("Initialpos", &Dummy::Initialpos);
  t.field("_mouseorbitref", &Dummy::_mouseorbitref);
  t.op("Runnow", &Dummy::Runnow);
  t.op("Idlenow", &Dummy::Idlenow);
  t.op("Crouchnow", &Dummy::Crouchnow);
  t.op("CheckCrouch", &Dummy::CheckCrouch);
  t.op("Firenow", &Dummy::Firenow);
  t.op("Reloadnow", &Dummy::Reloadnow);
  t.op("Refillmagazine", &Dummy::Refillmagazine);
  t.op("Throwgrenade", &Dummy::Throwgrenade);
}
