/*
 * Flies an attack helicopter that fires at the player in bursts until it is shot down. on_start
 * gathers its references and raises the alert, and on_update then runs one step of the current
 * state each frame. Shootnow and Refillingstate hand over to each other through two timers, and a
 * burst's first frame starts Shootraycastnow, which reschedules itself and restarts the tracer
 * routine. CheckHealth, called by the gun for each hit, ends it all by setting Isdead and
 * scheduling the mission's completion. It relies on on_start having run, because the damage
 * thresholds are measured against Initialhealth.
 */
#include "game/mission_ai/AIChopper.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/renderer.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/mission/UIcontrol.h"

using Status = AIChopper::Chopperstatus;

void AIChopper::on_start() {
  Obj = this;
  if (Playercontrol* p = Playercontrol::Obj.get()) {
    _playerobj = &p->object();
    _Playercontrollerref = p;
    // The loss per hit is read once from the player's gun value; without a player the component's
    // own value stands.
    Reducehealth = p->Gundamagevalue;
  }
  Initialhealth = Health;
  _Allpoints.clear();
  if (Movepointscontainer) {
    for (kx::Transform* child : Movepointscontainer->transform().children()) {
      _Allpoints.emplace_back(&child->object());
      if (auto* r = child->object().get_component<kx::Renderer>()) r->set_enabled(false);
    }
    // Cut loose from its parent, so that patrol points placed under the helicopter do not travel
    // along with it. The same holds for Reachtargetpoint below.
    Movepointscontainer->transform().set_parent(nullptr, true);
  }
  if (Reachtargetpoint) Reachtargetpoint->transform().set_parent(nullptr, true);
  // As a bit mask, -2 has every bit set except bit 0, so the helicopter's ray ignores layer 0.
  Layermaskval = -2;
  cancel_invoke("Shootraycastnow");
  Changepoint();
  // Patrol lasts only until Aletchopper at the end of this method, which switches to Shoot unless
  // Isshooting is already set.
  _state = Status::Patrol;
  invoke_repeating("Changepoint", 1, kPointChange);
  set_active(_smokeobj, false);
  set_active(_Fireobj, false);
  set_active(_Explosionobj, false);
  Shootparticlestatus(false);
  if (kx::AudioSource* a = _Thisaudio.get()) {
    a->spatial_blend = 1;
    a->doppler_level = 0;
    a->min_distance = 15;
    a->max_distance = 20;
    a->play_on_awake = false;
  }
  Playsound(0);
  set_active(_Lookset1, false);
  set_active(_Lookset2, false);
  Aletchopper();
  _Poolmanagerref = Poolmanager::Obj;
}

void AIChopper::on_update() {
  // A pause stops both movement and the burst and refill timers, since they advance only from
  // here.
  if (Isdead || UIcontrol::IsgamePaused) return;
  if (kx::input().test_key_down("h")) {
    _state = Status::Shoot;
    Isshooting = true;
    return;
  }
  switch (_state) {
    case Status::Patrol:
      Movetopos(Movepos, kPatrolSpeed);
      break;
    case Status::Shoot:
      Shootnow();
      break;
    case Status::Refillmode:
      Refillingstate();
      break;
    case Status::Dead:
      break;
  }
}

// No method here clears Isshooting again, so only the first alert changes the state. Later calls,
// one for each hit, return early and do not cut a refill short.
void AIChopper::Aletchopper() {
  if (Isshooting) return;
  Isshooting = true;
  _state = Status::Shoot;
  set_active(_Lookset1, true);
  set_active(_Lookset2, true);
}

void AIChopper::Changepoint() {
  if (_Allpoints.empty()) return;
  // Both ends of the range are included, hence the size minus 1. The same point may be drawn twice
  // in a row.
  Movepos = _Allpoints[static_cast<size_t>(kx::random().range(0, static_cast<int>(_Allpoints.size()) - 1))];
}

void AIChopper::Patroling() {
  _state = Status::Patrol;
  Movetopos(Movepos, kPatrolSpeed);
}

void AIChopper::Movetopos(kx::Handle<kx::Object> obj, float speed) {
  if (!obj) return;
  float dt = kx::delta_time();
  kx::Transform& t = transform();
  kx::Vec3 at = obj->transform().position();
  t.set_position(kx::move_towards(t.position(), at, speed * dt));
  kx::Vec3 d = at - t.position();
  // While attacking, the heading belongs to Shootnow, so only a patrolling helicopter turns here.
  // The length test avoids a look rotation from a zero vector on arrival. At 60 frames a second,
  // 0.15 * dt closes 0.0025 of the remaining angle per frame.
  if (!Isshooting && d.sqr_length() > 1e-8f)
    t.set_rotation(kx::slerp(t.rotation(), kx::Quat::look_rotation(d, kx::Vec3::up()), 0.15f * dt));
}

void AIChopper::Shootnow() {
  float dt = kx::delta_time();
  _state = Status::Shoot;
  // The timer is zero only at the start of a burst. The cancel comes first because Shootraycastnow
  // schedules itself again, and a leftover call would make a second chain of shots.
  if (Checkshoottimer <= 0) {
    cancel_invoke("Shootraycastnow");
    Shootraycastnow();
    Shootparticlestatus(true);
    // Drawn once per burst, so the helicopter holds one hover point for the whole burst instead of
    // jittering.
    offsetX = static_cast<float>(kx::random().range(-50, 49));
  }
  Checkshoottimer += dt;
  if (Checkshoottimer >= Shoottimer) {
    Checkshoottimer = 0;
    _state = Status::Refillmode;
    cancel_invoke("Shootraycastnow");
    if (Gunfiresource) Gunfiresource->stop();
  }
  kx::Transform& t = transform();
  kx::Vec3 e = t.euler_angles();
  float heading = e.y;
  if (Isshooting && _playerobj) {
    Newdir = _playerobj->transform().position() - t.position();
    // Only the horizontal direction counts. With the player exactly above or below there is none,
    // and the present heading is kept.
    if (Newdir.x != 0 || Newdir.z != 0)
      heading = kx::Quat::look_rotation({Newdir.x, 0, Newdir.z}).euler_angles().y;
  }
  if (Reachtargetpoint) {
    kx::Vec3 a = Reachtargetpoint->transform().position();
    // The same offset is added to x and z, so hover points lie on a diagonal through the target:
    // with offsetX 20, a target at x 100 and z 200 gives x 120 and z 220.
    currentpos = {a.x + offsetX, a.y + kHoverHeight, a.z + offsetX};
  } else {
    currentpos = t.position();
  }
  currentrot = {e.x, heading, e.z};
  t.set_rotation(kx::slerp(t.rotation(), kx::Quat::euler(currentrot), dt));
  t.set_position(kx::move_towards(t.position(), currentpos, kAttackSpeed * dt));
}

// The helicopter does not move or turn in this state. Its first frame, with the timer still at
// zero, hides the shooting effects. With Shoottimer 4 and Reloadtime 2 the cycle is about 4
// seconds of fire and 2 of pause.
void AIChopper::Refillingstate() {
  _state = Status::Refillmode;
  if (checkreloadtime <= 0) Shootparticlestatus(false);
  checkreloadtime += kx::delta_time();
  if (checkreloadtime > Reloadtime) {
    checkreloadtime = 0;
    _state = Status::Shoot;
    Shootparticlestatus(true);
  }
}

void AIChopper::Shootraycastnow() {
  // Returning before the invoke below also ends the chain once the helicopter is dead.
  if (Isdead) return;
  if (_Shootdirectonobj && _playerobj) {
    kx::Transform& eye = _Shootdirectonobj->transform();
    eye.look_at(_playerobj->transform().position());
    kx::RaycastHit hit;
    // Only the first thing on the line to the player is looked at, so cover in between takes the
    // shot and the player loses no health.
    if (kx::physics::raycast(eye.position(), eye.forward(), hit, kRayRange, Layermaskval) && hit.object) {
      if (hit.object->compare_tag("Player")) {
        if (Playercontrol* p = _Playercontrollerref.get()) p->Checkhealth(kRayDamage);
      } else if (hit.object->compare_tag("Vehicle")) {
        hit.object->transform().root().object().send_message_upwards("Checkhealth", false);
      }
    }
  }
  invoke("Shootraycastnow", Shootiterationtime);
  // The earlier run is stopped first, so two tracer runs never overlap; tracers it had not yet
  // shown are dropped.
  stop_routine("Enablebulleteffects");
  start_routine(Enablebulleteffects(), "Enablebulleteffects");
  if (Gunfiresource) Gunfiresource->play();
}

void AIChopper::aim_barrel(const kx::Handle<kx::Object>& barrel, float pitch_error) {
  if (!barrel || !_playerobj) return;
  kx::Transform& t = barrel->transform();
  t.look_at(_playerobj->transform().position());
  // Multiplied on the right, the error tilts the barrel about its own x axis. look_at sets a fresh
  // aim each time, so errors do not add up.
  t.set_rotation(t.rotation() * kx::Quat::euler(pitch_error, 0, 0));
}

kx::Routine AIChopper::Enablebulleteffects() {
  for (int i = 0; i < kTracers; ++i) {
    co_await kx::wait_seconds(kTracerInterval);
    kx::Random& rnd = kx::random();
    if (!_Guneffects.empty()) {
      kx::Object* muzzle =
          _Guneffects[static_cast<size_t>(rnd.range(0, static_cast<int>(_Guneffects.size()) - 1))].get();
      if (muzzle) {
        // When the pool yields no bullet the tracer is left out, but the muzzle effect still
        // shows.
        if (Poolmanager* pool = _Poolmanagerref.get())
          if (kx::Object* b = pool->GetPoolobject(Poolmanager::kEnemyBullet).get())
            b->transform().set_position_and_rotation(muzzle->transform().position(),
                                                     muzzle->transform().rotation());
        muzzle->set_active(true);
      }
    }
    // The integer range gives whole errors from -2 to 1, the float range on the next line any
    // value between -2 and 2.
    aim_barrel(_Lookset1, static_cast<float>(rnd.range(-2, 1)));
    aim_barrel(_Lookset2, rnd.range(-2.0f, 2.0f));
  }
}

void AIChopper::Shootparticlestatus(bool _Status) {
  // An empty particle list leaves the two barrels untouched as well.
  if (_Shootparticles.empty()) return;
  for (auto& p : _Shootparticles) set_active(p, _Status);
  set_active(_Lookset1, _Status);
  set_active(_Lookset2, _Status);
}

void AIChopper::Playsound(int count) {
  kx::AudioSource* a = _Thisaudio.get();
  if (!a) return;
  if (count < 0 || count >= static_cast<int>(_clips.size())) {
    kx::log_error(object().path() + ":AIChopper._clips has no clip " + std::to_string(count));
    return;
  }
  a->clip = _clips[static_cast<size_t>(count)];
  // Only clip 0, started in on_start, loops; clip 1, played at death, sounds once.
  a->loop = count == 0;
  a->play();
}

void AIChopper::CheckHealth() {
  if (Isdead) return;
  Health -= Reducehealth;
  Aletchopper();
  // With Initialhealth 100 and Reducehealth 30, hits leave 70, 40, 10 and -20: smoke starts at 40
  // (50 or less), fire at 10 (25 or less), and the fourth hit destroys it.
  if (Initialhealth / 4 >= Health) set_active(_Fireobj, true);
  if (Initialhealth / 2 >= Health) set_active(_smokeobj, true);
  if (Health > 0) return;

  // Set before the rest, so that further hits, updates and a pending Shootraycastnow do nothing,
  // and the completion is scheduled once.
  Isdead = true;
  _state = Status::Dead;
  Playsound(1);
  // With a rigidbody, physics can act on the wreck; one that is already there is kept.
  if (!object().get_component<kx::Rigidbody>()) object().add_component<kx::Rigidbody>();
  set_active(_Shootdirectonobj, false);
  set_active(_Lookset1, false);
  set_active(_Lookset2, false);
  set_active(_Explosionobj, true);
  invoke("Disbaleeffects", kWreckSeconds);
  if (_Thisanimator) _Thisanimator->set_trigger("Fallnow");
  if (Gunfiresource) Gunfiresource->stop();
  if (UIcontrol* ui = UIcontrol::Obj.get()) ui->invoke("ShowLevelComplete", kWreckSeconds);
}

void AIChopper::Disbaleeffects() {
  set_active(_smokeobj, false);
  set_active(_Fireobj, false);
  set_active(_Explosionobj, false);
}

KX_ENUM(AIChopper::Chopperstatus, "Patrol", "Shoot", "Dead", "Refillmode");

// Changepoint, Shootraycastnow, Disbaleeffects and Enablebulleteffects are also started by name
// above, so a rename has to change the string in both places.
KX_COMPONENT(AIChopper) {
  t.static_field("Obj", &AIChopper::Obj);
  t.field("Health", &AIChopper::Health);
  t.field("Reducehealth", &AIChopper::Reducehealth);
  t.field("Shootiterationtime", &AIChopper::Shootiterationtime);
  t.field("Shoottimer", &AIChopper::Shoottimer);
  t.field("Reloadtime", &AIChopper::Reloadtime);
  t.field("Movepointscontainer", &AIChopper::Movepointscontainer);
  t.field("Reachtargetpoint", &AIChopper::Reachtargetpoint);
  t.field("_Shootdirectonobj", &AIChopper::_Shootdirectonobj);
  t.field("_Guneffects", &AIChopper::_Guneffects);
  t.field("_Lookset1", &AIChopper::_Lookset1);
  t.field("_Lookset2", &AIChopper::_Lookset2);
  t.field("_Shootparticles", &AIChopper::_Shootparticles);
  t.field("_smokeobj", &AIChopper::_smokeobj);
  t.field("_Fireobj", &AIChopper::_Fireobj);
  t.field("_Explosionobj", &AIChopper::_Explosionobj);
  t.field("_Thisanimator", &AIChopper::_Thisanimator);
  t.field("_Thisaudio", &AIChopper::_Thisaudio);
  t.field("_clips", &AIChopper::_clips);
  t.field("Gunfiresource", &AIChopper::Gunfiresource);
  t.field("_state", &AIChopper::_state);
  t.field("Initialhealth", &AIChopper::Initialhealth);
  t.field("Isdead", &AIChopper::Isdead);
  t.field("Isshooting", &AIChopper::Isshooting);
  t.field("Checkshoottimer", &AIChopper::Checkshoottimer);
  t.field("checkreloadtime", &AIChopper::checkreloadtime);
  t.field("offsetX", &AIChopper::offsetX);
  t.field("_Allpoints", &AIChopper::_Allpoints);
  t.field("Movepos", &AIChopper::Movepos);
  t.field("Layermaskval", &AIChopper::Layermaskval);
  t.field("_playerobj", &AIChopper::_playerobj);
  t.field("_Playercontrollerref", &AIChopper::_Playercontrollerref);
  t.field("_Poolmanagerref", &AIChopper::_Poolmanagerref);
  t.field("Newdir", &AIChopper::Newdir);
  t.field("currentrot", &AIChopper::currentrot);
  t.field("currentpos", &AIChopper::currentpos);
  t.op("CheckHealth", &AIChopper::CheckHealth);
  t.op("Aletchopper", &AIChopper::Aletchopper);
  t.op("Changepoint", &AIChopper::Changepoint);
  t.op("Patroling", &AIChopper::Patroling);
  t.op("Movetopos", &AIChopper::Movetopos);
  t.op("Shootnow", &AIChopper::Shootnow);
  t.op("Refillingstate", &AIChopper::Refillingstate);
  t.op("Shootraycastnow", &AIChopper::Shootraycastnow);
  t.routine("Enablebulleteffects", &AIChopper::Enablebulleteffects);
  t.op("Shootparticlestatus", &AIChopper::Shootparticlestatus);
  t.op("Playsound", &AIChopper::Playsound);
  t.op("Disbaleeffects", &AIChopper::Disbaleeffects);
}
