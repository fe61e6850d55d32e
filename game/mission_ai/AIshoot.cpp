/*
 * Runs a gunman as a state machine that moves only when UpdateMe is called, which GunmanOwner does
 * each frame. Undisturbed, it alternates between Idle and Walk; a hit or Enableshootnow moves it
 * to Shoot, and from there it alternates between Shoot and Run. Each timed state uses its own
 * elapsed time, with zero meaning that the entry work is due. Shots are a separate chain:
 * Shootraycastnow reschedules itself by name until an animation change, Normalmode or death ends
 * it.
 */
#include "game/mission_ai/AIshoot.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/queries.h"
#include "engine/scene/renderer.h"

using St = AIshoot::Enemystate;

// Resets the gunman to Idle and gathers its walking points. The points must be collected before
// Changepoints can pick one, and their renderers are switched off because they are only markers.
void AIshoot::on_start() {
  kx::Random& rnd = kx::random();
  Initialthealth = Healthvalue;
  _enemystate = St::Idle;
  _Allpoints.clear();
  if (_Pointscontainer)
    for (kx::Transform* child : _Pointscontainer->transform().children()) {
      _Allpoints.emplace_back(&child->object());
      if (auto* r = child->object().get_component<kx::Renderer>()) r->set_enabled(false);
    }
  Changepoints();
  set_active(_Shootparticle, false);
  for (auto& g : _Guneffects) set_active(g, false);
  Ragdollstatus(false);
  // The lengths of the shooting and running phases are drawn once here and replace the configured
  // values, so each gunman keeps its own rhythm.
  Shoottimer = rnd.range(2.5f, 3.5f);
  Runtimer = rnd.range(1.0f, 1.5f);
  // As a bit mask, -2 has every bit set except the lowest.
  Layermaskval = -2;
  // Uses the assigned source, else one already on the object, else a new one set up as a silent,
  // non-looping 3D source without Doppler effect.
  if (!_Thisaudio) {
    _Thisaudio = object().get_component<kx::AudioSource>();
    if (!_Thisaudio) {
      kx::AudioSource* a = object().add_component<kx::AudioSource>();
      a->play_on_awake = false;
      a->loop = false;
      a->spatial_blend = 1;
      a->doppler_level = 0;
      a->stop();
      _Thisaudio = a;
    }
  }
}

// Advances the current state by one frame. Dead and Hurt do nothing here, so they last until other
// code writes the state.
void AIshoot::UpdateMe() {
  if (kx::input().test_key("h")) _enemystate = St::Shoot;
  switch (_enemystate) {
    case St::Idle:
      Idlestate();
      break;
    case St::Walk:
      walkstate();
      break;
    case St::Run:
      Runstate();
      break;
    case St::Shoot:
      Shootstate();
      break;
    case St::Dead:
    case St::Hurt:
      break;
  }
}

// Stands for Idletiemr seconds, then walks. The elapsed time doubles as the entry marker: it has
// to go back to exactly 0 on leaving, or the next visit would start without its animation.
void AIshoot::Idlestate() {
  if (_calculateidletime == 0) Idleanimations();
  _calculateidletime += kx::delta_time();
  Playsoundnow(3);
  if (_calculateidletime >= Idletiemr) {
    _calculateidletime = 0;
    _enemystate = St::Walk;
  }
}

// Each walk picks a random point and heads for it at 1 unit per second. The walk ends by time,
// whether or not the point was reached.
void AIshoot::walkstate() {
  if (_calculatewalktime == 0) {
    Walknow();
    Changepoints();
  }
  _calculatewalktime += kx::delta_time();
  Movetopos(_Movepos, 1);
  Playsoundnow(0);
  if (_calculatewalktime >= Walktimer) {
    _calculatewalktime = 0;
    _enemystate = St::Idle;
  }
}

// Changes position between bursts at 5 units per second. With Runtimer between 1 and 1.5 s that
// covers about 5 to 7.5 units at most before shooting resumes.
void AIshoot::Runstate() {
  if (_calculateruntimer == 0) {
    Rundanimation();
    Changepoints();
  }
  _calculateruntimer += kx::delta_time();
  Movetopos(_Movepos, 5);
  if (_calculateruntimer >= Runtimer) {
    _calculateruntimer = 0;
    _enemystate = St::Shoot;
  }
}

void AIshoot::Shootstate() {
  // Shootnow has to come first: it goes through Rebindeanimator, which cancels a scheduled
  // Shootraycastnow and would otherwise cancel the chain just started.
  if (_calculateshoottime == 0) {
    Shootnow();
    Shootraycastnow();
  }
  float dt = kx::delta_time();
  _calculateshoottime += dt;
  if (_Playerobj) {
    kx::Vec3 d = _Playerobj->transform().position() - transform().position();
    // Dropping the height difference keeps the body upright when the player stands higher or
    // lower.
    d.y = 0;
    if (d.sqr_length() > 1e-8f)
      transform().set_rotation(kx::slerp(transform().rotation(), kx::Quat::look_rotation(d), 10 * dt));
  }
  if (_calculateshoottime >= Shoottimer) {
    _calculateshoottime = 0;
    _enemystate = St::Run;
    // Starting the run animation also ends the burst, because Rebindeanimator cancels the next
    // shot and switches the muzzle particle off.
    Rundanimation();
  }
}

// Moves straight toward the object without passing it and turns to face it. The direction is taken
// after the step; on arrival it is zero and the last heading stays.
void AIshoot::Movetopos(kx::Handle<kx::Object> obj, float speed) {
  if (!obj) return;
  float dt = kx::delta_time();
  kx::Transform& t = transform();
  kx::Vec3 at = obj->transform().position();
  t.set_position(kx::move_towards(t.position(), at, speed * dt));
  kx::Vec3 d = at - t.position();
  if (d.sqr_length() > 1e-8f) t.set_rotation(kx::slerp(t.rotation(), kx::Quat::look_rotation(d), 10 * dt));
}

// Picks any of the points, possibly the current one again. With no points _Movepos is left alone,
// and Movetopos does nothing while that is empty.
void AIshoot::Changepoints() {
  if (_Allpoints.empty()) return;
  _Movepos = _Allpoints[static_cast<size_t>(kx::random().range(0, static_cast<int>(_Allpoints.size()) - 1))];
}

// Fires one shot and schedules the next. The ray starts at the aiming object turned straight at
// the player, and only a first hit tagged Player or Vehicle takes damage, so anything else in the
// way absorbs the shot.
void AIshoot::Shootraycastnow() {
  if (Isdead) return;
  if (_Shootdiretionobj && _Playerobj) {
    kx::Transform& eye = _Shootdiretionobj->transform();
    eye.look_at(_Playerobj->transform().position());
    kx::RaycastHit hit;
    if (kx::physics::raycast(eye.position(), eye.forward(), hit, kRayRange, Layermaskval) && hit.object &&
        (hit.object->compare_tag("Player") || hit.object->compare_tag("Vehicle")))
      hit.object->transform().root().object().send_message_upwards("Checkhealth", kx::Value::of(kShotDamage),
                                                                   false);
  }
  // Rescheduled on a miss or without a player too, so the rhythm holds. Death breaks the chain at
  // the check on top; other endings cancel the invoke.
  invoke("Shootraycastnow", Shootiterationtime);
  // Stops flashes left from the previous shot, which would overlap with the new ones when shots
  // follow each other faster than a flash series lasts.
  stop_routine("gun_flashes");
  start_routine(gun_flashes(), "gun_flashes");
  Playsoundnow(1);
}

// Spreads the flashes over time, each one switching on a randomly chosen effect. Nothing in this
// routine switches them off again.
kx::Routine AIshoot::gun_flashes() {
  for (int i = 0; i < kFlashes; ++i) {
    co_await kx::wait_seconds(kFlashInterval);
    if (_Guneffects.empty()) continue;
    set_active(
        _Guneffects[static_cast<size_t>(kx::random().range(0, static_cast<int>(_Guneffects.size()) - 1))],
        true);
  }
}

// Plays a sound by slot: 0 loops while walking, 1 is the shot, 2 the death, 3 silences the source
// for idling. Numbers outside 0 to 3 are ignored, and a slot without a clip gives a null clip.
void AIshoot::Playsoundnow(int count) {
  kx::AudioSource* a = _Thisaudio.get();
  if (!a || count > 3 || count < 0) return;
  const kx::AudioClip* clip =
      count < static_cast<int>(_sounds.size()) ? _sounds[static_cast<size_t>(count)] : nullptr;
  switch (count) {
    case 0:
      // Called every walking frame: restarting the loop each frame would stutter.
      if (a->is_playing() && a->clip == clip && a->loop) return;
      a->loop = true;
      a->clip = clip;
      a->volume = 1;
      a->play();
      break;
    case 1:
    case 2:
      a->loop = false;
      a->clip = clip;
      a->volume = 1;
      a->play();
      break;
    // Only mutes and sets the clip without starting it, which is why the other cases put the
    // volume back to 1.
    case 3:
      a->volume = 0;
      a->loop = false;
      a->clip = clip;
      break;
  }
}

// Takes one hit of Damagevalue. The first hit on a calm gunman also makes it start shooting; at
// zero or below the death part follows, once.
void AIshoot::Reducehealth() {
  if (Isdead) return;
  if (Healthvalue >= 0) {
    Healthvalue -= Damagevalue;
    if (!IsShooting) {
      IsShooting = true;
      _enemystate = St::Shoot;
    }
  }
  if (Healthvalue > 0) return;
  // Also ends the shot chain: a Shootraycastnow still waiting returns at once when it sees this
  // flag.
  Isdead = true;
  set_active(_Shootparticle, false);
  // Has to follow the hit handling above, which may just have set Shoot.
  _enemystate = St::Dead;
  if (_Thisanim) _Thisanim->set_enabled(false);
  Ragdollstatus(false);
  invoke("Disableit", kDisappearDelay);
  Playsoundnow(2);
}

// Takes off the full starting health and lets Reducehealth do the dying. With 60 of 100 left,
// health becomes -40, the normal damage is skipped and the death part runs.
void AIshoot::Destroyimmediatly() {
  Healthvalue -= Initialthealth;
  Reducehealth();
}

// Works once per alarm: IsShooting blocks repeats, so a running Shoot and Run cycle is not
// restarted, until Normalmode clears it.
void AIshoot::Enableshootnow() {
  if (IsShooting) return;
  IsShooting = true;
  _enemystate = St::Shoot;
}

// Calls off the fight. The waiting shot must be cancelled here, because the chain runs on its own
// schedule and not through the state.
void AIshoot::Normalmode() {
  cancel_invoke("Shootraycastnow");
  IsShooting = false;
  _enemystate = St::Idle;
}

void AIshoot::Hurtstate() {
  _enemystate = St::Hurt;
}

void AIshoot::Recoverfromhurt() {
  Ishurt = false;
  _enemystate = St::Shoot;
}

// Only halts the state machine; the full death with its sound and disappearance is in
// Reducehealth.
void AIshoot::Deadstate() {
  _enemystate = St::Dead;
}
void AIshoot::DestroyedbyVehicle() {
  IsdestroyedbyVehicle = true;
}

// The flag goes directly to set_kinematic, the reverse of AIbehaviour::CheckRagdollstatus: true
// holds the bones, false leaves them to physics.
void AIshoot::Ragdollstatus(bool status) {
  for (auto& bone : Allragdolls)
    if (kx::Rigidbody* rb = bone.get()) rb->set_kinematic(status);
}

// Common first step of the animation starters below. It ends the shot chain and the muzzle
// particle and rebinds the animator, so whatever should stay on has to be started after this call.
void AIshoot::Rebindeanimator() {
  cancel_invoke("Shootraycastnow");
  set_active(_Shootparticle, false);
  if (_Thisanim) _Thisanim->rebind();
}

// Chooses among the triggers Idle1, Idle2 and Idle3.
void AIshoot::Idleanimations() {
  Rebindeanimator();
  if (_Thisanim) _Thisanim->set_trigger("Idle" + std::to_string(kx::random().range(1, 3)));
}

void AIshoot::Walknow() {
  Rebindeanimator();
  if (_Thisanim) _Thisanim->set_trigger("Walk");
}

void AIshoot::Rundanimation() {
  Rebindeanimator();
  if (_Thisanim) _Thisanim->set_trigger("Run");
}

// The particle is switched on last because Rebindeanimator has just switched it off.
void AIshoot::Shootnow() {
  Rebindeanimator();
  if (_Thisanim) _Thisanim->set_trigger("Shoot");
  set_active(_Shootparticle, true);
}

void AIshoot::Hurtnowanimation() {
  Rebindeanimator();
  if (_Thisanim) _Thisanim->set_trigger("Hurt");
}

// Called by name from Reducehealth after the delay; the object is deactivated, not destroyed.
void AIshoot::Disableit() {
  object().set_active(false);
}

// Gives the gunman its frame step; an empty or expired handle is skipped.
void GunmanOwner::on_update() {
  if (AIshoot* g = gunman.get()) g->UpdateMe();
}

KX_ENUM(AIshoot::Enemystate, "Idle", "Walk", "Run", "Shoot", "Dead", "Hurt");

// The invoke and cancel_invoke calls above use the names Shootraycastnow and Disableit, so those
// strings must match the ones registered here.
KX_COMPONENT(AIshoot) {
  t.field("Healthvalue", &AIshoot::Healthvalue);
  t.field("Damagevalue", &AIshoot::Damagevalue);
  t.field("Idletiemr", &AIshoot::Idletiemr);
  t.field("Walktimer", &AIshoot::Walktimer);
  t.field("Runtimer", &AIshoot::Runtimer);
  t.field("Shoottimer", &AIshoot::Shoottimer);
  t.field("Shootiterationtime", &AIshoot::Shootiterationtime);
  t.field("_Thisanim", &AIshoot::_Thisanim);
  t.field("_Shootparticle", &AIshoot::_Shootparticle);
  t.field("_Guneffects", &AIshoot::_Guneffects);
  t.field("_Playerobj", &AIshoot::_Playerobj);
  t.field("_Pointscontainer", &AIshoot::_Pointscontainer);
  t.field("_Shootdiretionobj", &AIshoot::_Shootdiretionobj);
  t.field("Allragdolls", &AIshoot::Allragdolls);
  t.field("_Thisaudio", &AIshoot::_Thisaudio);
  t.field("_sounds", &AIshoot::_sounds);
  t.field("_enemystate", &AIshoot::_enemystate);
  t.field("_calculateidletime", &AIshoot::_calculateidletime);
  t.field("_calculatewalktime", &AIshoot::_calculatewalktime);
  t.field("_calculateruntimer", &AIshoot::_calculateruntimer);
  t.field("_calculateshoottime", &AIshoot::_calculateshoottime);
  t.field("IsShooting", &AIshoot::IsShooting);
  t.field("Isdead", &AIshoot::Isdead);
  t.field("Ishurt", &AIshoot::Ishurt);
  t.field("IsdestroyedbyVehicle", &AIshoot::IsdestroyedbyVehicle);
  t.field("Initialthealth", &AIshoot::Initialthealth);
  t.field("_Allpoints", &AIshoot::_Allpoints);
  t.field("_Movepos", &AIshoot::_Movepos);
  t.field("Layermaskval", &AIshoot::Layermaskval);
  t.op("UpdateMe", &AIshoot::UpdateMe);
  t.op("Reducehealth", &AIshoot::Reducehealth);
  t.op("Destroyimmediatly", &AIshoot::Destroyimmediatly);
  t.op("Enableshootnow", &AIshoot::Enableshootnow);
  t.op("Normalmode", &AIshoot::Normalmode);
  t.op("Hurtstate", &AIshoot::Hurtstate);
  t.op("Recoverfromhurt", &AIshoot::Recoverfromhurt);
  t.op("Deadstate", &AIshoot::Deadstate);
  t.op("DestroyedbyVehicle", &AIshoot::DestroyedbyVehicle);
  t.op("Idlestate", &AIshoot::Idlestate);
  t.op("walkstate", &AIshoot::walkstate);
  t.op("Runstate", &AIshoot::Runstate);
  t.op("Shootstate", &AIshoot::Shootstate);
  t.op("Movetopos", &AIshoot::Movetopos);
  t.op("Changepoints", &AIshoot::Changepoints);
  t.op("Shootraycastnow", &AIshoot::Shootraycastnow);
  t.op("Playsoundnow", &AIshoot::Playsoundnow);
  t.op("Ragdollstatus", &AIshoot::Ragdollstatus);
  t.op("Rebindeanimator", &AIshoot::Rebindeanimator);
  t.op("Idleanimations", &AIshoot::Idleanimations);
  t.op("Walknow", &AIshoot::Walknow);
  t.op("Rundanimation", &AIshoot::Rundanimation);
  t.op("Shootnow", &AIshoot::Shootnow);
  t.op("Hurtnowanimation", &AIshoot::Hurtnowanimation);
  t.op("Disableit", &AIshoot::Disableit);
}

KX_COMPONENT(GunmanOwner) {
  t.field("gunman", &GunmanOwner::gunman);
}
