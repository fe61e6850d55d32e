/*
 * Runs the player's soldier: button handlers change state flags, and on_late_update turns the
 * flags into aim, body heading, field of view and shots. Idlenow and Crouchnow share
 * set_stance_pieces, and set_zoom brings scope, crosshair and camera mask into line with IsZoom.
 * Firenow just raises IsFireing; the late update does the shooting while it is set. Reloads and
 * throws end in delayed calls, which look at Isdead again because the soldier may have died
 * meanwhile. A move between posts goes from go_to_post through Runnow to the arrival test in
 * on_late_update.
 */
#include "game/mission/Playercontrol.h"

#include <exception>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/store.h"
#include "game/mission/MouseOrbitImproved.h"
#include "game/mission/UIcontrol.h"
#include "game/mission/WeaponManger.h"
#include "game/progress/Counters.h"
#include "game/progress/Upgradepage.h"

// Turns a bone to look at `at`, then by the extra Euler rotation `extra`.
void aim_bone(const kx::Handle<kx::Object>& bone, kx::Vec3 at, kx::Vec3 extra) {
  if (bone) aim_bone(bone, at, kx::Quat::euler(extra));
}

// For a caller that already has the extra turn as a quaternion, as on_late_update does.
void aim_bone(const kx::Handle<kx::Object>& bone, kx::Vec3 at, kx::Quat extra) {
  if (!bone) return;
  kx::Transform& t = bone->transform();
  t.look_at(at);
  // Multiplied on the right, the extra turn is made about the bone's own axes after the look-at;
  // on the left it would be made about the world axes.
  t.set_rotation(t.rotation() * extra);
}

void Playercontrol::on_create() {
  Obj = this;
  // The camera starts at the body's yaw: the orbit script takes its x from it at start, and
  // on_late_update turns the body to the camera's heading.
  if (_mouseorbitref) {
    kx::Transform& cam = _mouseorbitref->transform();
    kx::Vec3 e = cam.euler_angles();
    cam.set_euler_angles({e.x, transform().euler_angles().y, e.z});
  }
}

void Playercontrol::on_start() {
  if (_Anim) {
    if (kx::Transform* b = _Anim->bone("Spine")) Chest = &b->object();
    if (kx::Transform* b = _Anim->bone("Head")) head = &b->object();
  }
  // Must be read before Idlenow, which moves the camera target back to Initialpos.
  if (Cameratarget) Initialpos = Cameratarget->transform().local_position();
  if (_mouseorbitref) {
    // The body turns after the camera's heading in on_late_update; a camera that stayed a child of
    // the body would be turned along with it, each driving the other.
    _mouseorbitref->transform().set_parent(nullptr, true);
    _mouseorbitref->Isfollownow = true;
  }
  Idlenow();

  // All guns go off first, so a bad index leaves none on and a good one leaves the chosen gun on,
  // whatever the scene had.
  for (auto& g : Allguns)
    if (g) g->set_active(false);
  int gun = Upgradepage::Gunindexvalue;
  if (gun < 0 || gun >= static_cast<int>(Allguns.size()) || !Allguns[static_cast<size_t>(gun)]) {
    kx::log_error(object().path() + ":Playercontrol.Allguns has no gun " + std::to_string(gun) + " (" +
                  std::to_string(Allguns.size()) + " guns)");
    return;
  }
  kx::Object& chosen = *Allguns[static_cast<size_t>(gun)];
  chosen.set_active(true);
  if (WeaponManger* w = chosen.get_component_in_children<WeaponManger>()) {
    // The damage table runs parallel to Allguns. If it is too short, the weapon keeps the damage
    // it has and the gap is logged.
    if (gun < static_cast<int>(Weapondamagevalues.size())) {
      w->Applydamagevalue = Weapondamagevalues[static_cast<size_t>(gun)];
      Gundamagevalue = w->Applydamagevalue;
    } else {
      kx::log_error(object().path() + ":Playercontrol.Weapondamagevalues has no damage for gun " +
                    std::to_string(gun));
    }
  }
}

void Playercontrol::Idlenow() {
  if (_Anim) {
    _Anim->set_trigger("Idle");
    _Anim->set_layer_weight(1, 0);
  }
  IsRunning = false;
  IsCrouching = false;
  // Reads IsCrouching, so it has to follow the change of the flag.
  set_stance_pieces();
  if (Cameratarget) Cameratarget->transform().set_local_position(Initialpos);
  if (_mouseorbitref) _mouseorbitref->Isfollownow = true;
}

void Playercontrol::Crouchnow() {
  if (_Anim) {
    _Anim->set_trigger("Crouch");
    _Anim->set_layer_weight(1, 1);
  }
  IsRunning = false;
  IsCrouching = true;
  set_stance_pieces();
  // Measured from the standing height, so a second crouch press does not sink it further.
  if (Cameratarget) {
    kx::Vec3 p = Cameratarget->transform().local_position();
    Cameratarget->transform().set_local_position({p.x, Initialpos.y - kCrouchDrop, p.z});
  }
}

// The collider and the controller's crouch flag follow the stance on every path into it,
// the arrival after a run included, so neither stays crouched under a standing soldier.
void Playercontrol::set_stance_pieces() {
  if (Playercollider) Playercollider->set_center({0, IsCrouching ? kCrouchCentre : kStandCentre, 0});
  // CheckCrouch here is a static flag of UIcontrol, not the method of the same name in this class.
  if (UIcontrol::Obj) UIcontrol::CheckCrouch = IsCrouching;
}

void Playercontrol::CheckCrouch() {
  if (IsRunning || Isdead) return;
  if (IsCrouching)
    Idlenow();
  else
    Crouchnow();
}

// The flag is set before the refresh because Checkscopeimagestatus reads IsZoom and hands it on to
// the controller.
void Playercontrol::set_zoom(bool on) {
  IsZoom = on;
  Checkscopeimagestatus();
}

void Playercontrol::Runnow() {
  if (_Anim) {
    _Anim->rebind();
    // Sets IsSniper on the rebound animator before the Run trigger is given.
    SetPlayeranim();
  }
  IsZoom = false;
  // A reload that ends during or after the run does not bring back the zoom the run ended.
  Savezoomstatus = false;
  if (_Agent && Reachtarget)
    _Agent->set_destination(Reachtarget->transform().position());
  else
    kx::log_warning(object().path() + ":Playercontrol.Runnow without an agent or a post to run to");
  if (_Anim) {
    _Anim->set_trigger("Run");
    _Anim->set_layer_weight(1, 0);
  }
  IsRunning = true;
  if (_mouseorbitref) {
    _mouseorbitref->Isfollownow = false;
    _mouseorbitref->Islooknow = true;
  }
  // Stopfire ignores a release during a run, so the flag is cleared here; otherwise a finger
  // lifted on the way would leave the gun firing on arrival.
  IsFireing = false;
  set_zoom(false);
}

void Playercontrol::Firenow() {
  if (!IsRunning && !Isdead) IsFireing = true;
}

void Playercontrol::Stopfire() {
  if (!IsRunning) IsFireing = false;
}

void Playercontrol::Firebulletsnow() {
  if (Isdead) return;
  IsRunning = false;
  if (IsReloading) return;
  if (_Anim) _Anim->set_trigger(IsCrouching ? "Crouchfire" : "Idlefire");
  // This method sets no pace of its own: while IsFireing is set, on_late_update calls it once a
  // frame.
  if (WeaponManger* w = WeaponManger::myScript.get()) w->Call_Fire();
}

void Playercontrol::Reloadnow() {
  // A press during a reload would save the zoom the reload has already taken away.
  if (Isdead || IsReloading) return;
  if (_Anim) {
    // A fire trigger that is still waiting could otherwise start the fire animation during the
    // reload.
    _Anim->reset_trigger("Crouchfire");
    _Anim->reset_trigger("Idlefire");
    _Anim->set_trigger(IsCrouching ? "Crouchreload" : "Idlereload");
  }
  invoke("Refillmagazine", kReloadSeconds);
  IsReloading = true;
  // Has to be saved before set_zoom(false) clears IsZoom; Refillmagazine restores the zoom from
  // it.
  Savezoomstatus = IsZoom;
  set_zoom(false);
}

void Playercontrol::Refillmagazine() {
  if (WeaponManger* w = WeaponManger::myScript.get()) w->MagazineFill();
  // Death does not cancel the refill as it cancels a throw. The flag must be cleared in any case,
  // since Reloadnow and Firebulletsnow do nothing while it is set.
  IsReloading = false;
  set_zoom(Savezoomstatus && !Isdead);
}

void Playercontrol::Zoombuttonclicked() {
  if (Isdead) return;
  set_zoom(!IsZoom);
}

void Playercontrol::Checkscopeimagestatus() {
  UIcontrol* ui = UIcontrol::Obj.get();
  // Without a controller nothing below is refreshed, the camera mask included.
  if (!ui) return;
  // One truth for "zoomed": the controller's flag and crosshair follow this soldier's.
  if (UIcontrol::Enablezoom != IsZoom) ui->set_zoom_status(IsZoom);
  // Other guns stop here: they get no scope and no change of camera mask, though on_late_update
  // still eases their field of view.
  if (!Issnipergun) return;
  if (ui->Crosshair) ui->Crosshair->object().set_active(false);
  if (ui->Sniperscope) ui->Sniperscope->object().set_active(false);
  if (IsZoom) {
    if (ui->Sniperscope) ui->Sniperscope->object().set_active(true);
  } else {
    if (ui->Crosshair) ui->Crosshair->object().set_active(true);
  }
  if (_mouseorbitref && _mouseorbitref->_Cam)
    _mouseorbitref->_Cam->culling_mask = IsZoom ? Zoomcameramask : Normalcammask;
}

// The index must be a valid place in Movepoints; both buttons check it before the call.
// Reachtarget has to be set before Runnow, which gives its position to the agent.
void Playercontrol::go_to_post(int index) {
  indexvalue = index;
  Reachtarget = Movepoints[static_cast<size_t>(indexvalue)];
  Runnow();
  set_zoom(false);
}

void Playercontrol::Leftbuttonclicked() {
  // A press during a run is accepted and counts from the post being run to, because indexvalue
  // already names that one.
  if (Isdead || indexvalue <= 0) return;
  go_to_post(indexvalue - 1);
}

void Playercontrol::Rightbuttonclicked() {
  // With 4 posts the last index is 3, and a press there does nothing. The cast to int matters for
  // an empty list: 0 - 1 gives -1 and the press is refused, where an unsigned size would wrap to a
  // huge number.
  if (Isdead || indexvalue >= static_cast<int>(Movepoints.size()) - 1) return;
  go_to_post(indexvalue + 1);
}

void Playercontrol::Throwgrenade() {
  if (IsRunning || Isdead) return;
  // Only a check; the count is lowered in Throwgrenadenow, so a throw cut off by death costs no
  // grenade.
  if (kx::prefs().get_int(Upgradepage::Grenadesavailable) <= 0) return;
  if (_Anim) _Anim->set_trigger(IsCrouching ? "Crouchthrowgrenade" : "Idlethrowgrenade");
  invoke("Throwgrenadenow", kThrowDelay);
}

void Playercontrol::Throwgrenadenow() {
  if (Isdead) return;  // the grenade stays in the hand of a soldier who died meanwhile
  kx::Vec3 from = Granadepos ? Granadepos->transform().position() : transform().position();
  try {
    kx::Object* g = kx::engine().instantiate_template(grenade_template, from, kx::Quat::identity());
    if (kx::Rigidbody* rb = g ? g->get_component<kx::Rigidbody>() : nullptr) {
      kx::Vec3 fwd = _mouseorbitref ? _mouseorbitref->transform().forward() : transform().forward();
      // An impulse is divided by the mass, so the factor mass() gives a light and a heavy grenade
      // the same change of speed, kThrowImpulse along the view.
      rb->add_force(fwd * rb->mass() * kThrowImpulse, kx::ForceMode::Impulse);
    }
  } catch (const std::exception& e) {
    kx::log_error(object().path() + ":Playercontrol.grenade_template: " + e.what());
  }
  kx::Store& s = kx::prefs();
  kx::Transaction thrown(s);
  // The count is read again rather than carried over from Throwgrenade, as it may have changed
  // during the delay.
  s.set_int(Upgradepage::Grenadesavailable,
            Counters::add(s.get_int(Upgradepage::Grenadesavailable), -1, "grenades"));
  thrown.commit();
  if (UIcontrol* ui = UIcontrol::Obj.get()) ui->Showavailablegrenadesnow();
}

void Playercontrol::Checkhealth(int damage) {
  // Further hits after the fatal one stop here, so one death is not counted twice.
  if (Isdead) return;
  Health -= static_cast<float>(damage);
  UIcontrol* ui = UIcontrol::Obj.get();
  if (Health <= 0) {
    // Dead: the finger on the fire button and a throw on its way go no further.
    Isdead = true;
    IsFireing = false;
    cancel_invoke("Throwgrenadenow");
    ++Nooftimesdead;
    if (ui) {
      // The count has already been raised: the first and second death make it 1 and 2 and offer
      // the resume page, the third makes it 3 and fails the level.
      if (Nooftimesdead > 2) {
        ui->ShowLevelFail();
      } else {
        if (ui->Resumetypetext) ui->Resumetypetext->text = "GET 50% HEALTH NOW!";
        ui->ShowResuemPage();
      }
    }
  }
  if (ui) ui->CheckHealth();
}

void Playercontrol::SetPlayeranim() {
  if (_Anim) _Anim->set_bool("IsSniper", Issnipergun);
}

// Keeps the result of the search through the parents and repeats it only when the camera or the
// epoch number differs from the last call. A null result is kept as well, so a camera without an
// animator is not searched every frame.
kx::Animator* Playercontrol::cam_recoil_animator(kx::Camera& cam) {
  uint64_t epoch = cam.object().hierarchy_epoch();
  if (&cam != recoil_cam_ || epoch != recoil_epoch_) {
    recoil_cam_ = &cam;
    recoil_epoch_ = epoch;
    recoil_animator_ = cam.object().get_component_in_parent<kx::Animator>();
  }
  return recoil_animator_;
}

void Playercontrol::set_cam_recoil(bool on) {
  if (!_mouseorbitref || !_mouseorbitref->_Cam) return;
  if (kx::Animator* a = cam_recoil_animator(*_mouseorbitref->_Cam)) a->set_bool("IsFiring", on);
}

void Playercontrol::SetCamShootanimnow() {
  set_cam_recoil(true);
}
void Playercontrol::SetIdlecamanim() {
  set_cam_recoil(false);
}

void Playercontrol::set_cam_target_side() {
  if (!_mouseorbitref || !_mouseorbitref->target) return;
  kx::Transform& t = _mouseorbitref->target->transform();
  kx::Vec3 p = t.local_position();
  // Only x is fixed; y and z are written back as read, so a height set elsewhere survives.
  t.set_local_position({0.5f, p.y, p.z});
}

void Playercontrol::on_late_update() {
  float dt = kx::delta_time();
  kx::Transform& me = transform();
  if (!IsRunning && Target) {
    kx::Vec3 at = Target->transform().position();
    // The chest comes before the head: turning the spine carries the bones above it along, so the
    // head has to be aimed last.
    if (Chest) aim_bone(Chest, at, chest_turn_(offset));
    if (head) aim_bone(head, at, head_turn_(Headoffset));
  }
  if (IsRunning && Reachtarget) {
    kx::Vec3 post = Reachtarget->transform().position();
    float d = kx::distance(me.position(), post);
    if (d < kArrivalDistance) {
      // Idlenow clears IsRunning, so the heading block further down already runs in this frame.
      // Drags during the run may have moved the orbit's x; setting it to the body's yaw brings the
      // camera in behind the soldier.
      Idlenow();
      if (_mouseorbitref) _mouseorbitref->x = me.euler_angles().y;
    }
    if (d < kTurnDistance) {
      kx::Vec3 dir = post - me.position();
      // The height difference is dropped so that the body turns without tilting; a length near
      // zero gives no direction and leaves the rotation alone.
      dir.y = 0;
      if (dir.sqr_length() > 1e-8f)
        me.set_rotation(kx::nlerp(me.rotation(), kx::Quat::look_rotation(dir), 2 * dt));
    }
  }
  if (!IsRunning && _mouseorbitref) {
    kx::Vec3 e = me.euler_angles();
    float heading = _mouseorbitref->transform().euler_angles().y;
    // Just the yaw heads for a new value, since e.x and e.z are the body's own. At dt 0.02 the
    // step is 0.3 of the way.
    me.set_rotation(kx::nlerp(me.rotation(), heading_turn_(e.x, heading, e.z), 15 * dt));
  }
  if (_mouseorbitref && _mouseorbitref->_Cam) {
    kx::Camera& cam = *_mouseorbitref->_Cam;
    float want = IsZoom ? static_cast<float>(Zoomfieldofviewvalue) : 60.0f;
    // At dt 0.02 a tenth of the gap closes per frame: from 60 toward 20 it goes 56, then 52.4.
    cam.field_of_view = kx::lerp(cam.field_of_view, want, 5 * dt);
  }
  if (IsZoom && !Issnipergun) set_cam_target_side();
  if (IsFireing) {
    Firebulletsnow();
    // Tested after the shot, so a reload begun during that call counts too. While reloading, the
    // recoil is switched off even though the fire button is held.
    if (!IsReloading) {
      SetCamShootanimnow();
      return;
    }
    SetIdlecamanim();
  } else {
    if (!IsZoom) set_cam_target_side();
    SetIdlecamanim();
  }
}

// Refillmagazine and Throwgrenadenow are also written as strings in the invoke and cancel_invoke
// calls, so a rename has to change both places.
KX_COMPONENT(Playercontrol) {
  t.static_field("Obj", &Playercontrol::Obj);
  t.field("_Anim", &Playercontrol::_Anim);
  t.field("Target", &Playercontrol::Target);
  t.field("offset", &Playercontrol::offset);
  t.field("Headoffset", &Playercontrol::Headoffset);
  t.field("_Agent", &Playercontrol::_Agent);
  t.field("Cameratarget", &Playercontrol::Cameratarget);
  t.field("_mouseorbitref", &Playercontrol::_mouseorbitref);
  t.field("Allguns", &Playercontrol::Allguns);
  t.field("Weapondamagevalues", &Playercontrol::Weapondamagevalues);
  t.field("Playercollider", &Playercontrol::Playercollider);
  t.field("Normalcammask", &Playercontrol::Normalcammask);
  t.field("Zoomcameramask", &Playercontrol::Zoomcameramask);
  t.field("grenade_template", &Playercontrol::grenade_template);
  t.field("Granadepos", &Playercontrol::Granadepos);
  t.field("Chest", &Playercontrol::Chest);
  t.field("head", &Playercontrol::head);
  t.field("Initialpos", &Playercontrol::Initialpos);
  t.field("IsRunning", &Playercontrol::IsRunning);
  t.field("IsCrouching", &Playercontrol::IsCrouching);
  t.field("IsReloading", &Playercontrol::IsReloading);
  t.field("IsFireing", &Playercontrol::IsFireing);
  t.field("IsZoom", &Playercontrol::IsZoom);
  t.field("Savezoomstatus", &Playercontrol::Savezoomstatus);
  t.field("Issnipergun", &Playercontrol::Issnipergun);
  t.field("Zoomfieldofviewvalue", &Playercontrol::Zoomfieldofviewvalue);
  t.field("Gundamagevalue", &Playercontrol::Gundamagevalue);
  t.field("Movepoints", &Playercontrol::Movepoints);
  t.field("indexvalue", &Playercontrol::indexvalue);
  t.field("Reachtarget", &Playercontrol::Reachtarget);
  t.field("Health", &Playercontrol::Health);
  t.field("Isdead", &Playercontrol::Isdead);
  t.field("Nooftimesdead", &Playercontrol::Nooftimesdead);
  t.op("Runnow", &Playercontrol::Runnow);
  t.op("Idlenow", &Playercontrol::Idlenow);
  t.op("Crouchnow", &Playercontrol::Crouchnow);
  t.op("CheckCrouch", &Playercontrol::CheckCrouch);
  t.op("Firenow", &Playercontrol::Firenow);
  t.op("Stopfire", &Playercontrol::Stopfire);
  t.op("Firebulletsnow", &Playercontrol::Firebulletsnow);
  t.op("Reloadnow", &Playercontrol::Reloadnow);
  t.op("Refillmagazine", &Playercontrol::Refillmagazine);
  t.op("Zoombuttonclicked", &Playercontrol::Zoombuttonclicked);
  t.op("Checkscopeimagestatus", &Playercontrol::Checkscopeimagestatus);
  t.op("Leftbuttonclicked", &Playercontrol::Leftbuttonclicked);
  t.op("Rightbuttonclicked", &Playercontrol::Rightbuttonclicked);
  t.op("Throwgrenade", &Playercontrol::Throwgrenade);
  t.op("Throwgrenadenow", &Playercontrol::Throwgrenadenow);
  t.op("Checkhealth", &Playercontrol::Checkhealth);
  t.op("SetPlayeranim", &Playercontrol::SetPlayeranim);
  t.op("SetCamShootanimnow", &Playercontrol::SetCamShootanimnow);
  t.op("SetIdlecamanim", &Playercontrol::SetIdlecamanim);
}
