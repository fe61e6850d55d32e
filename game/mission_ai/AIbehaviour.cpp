/*
 * Drives one enemy soldier as a state machine stepped once per frame in on_late_update.
 * CurrentAIplayerStatus is the single point of control: the state methods, the delayed Changestate
 * routine, the animation callbacks and CheckDamage only write it, and the next late update notices
 * the difference from Previousstate and runs the new state's entry work through entering(). Alerts
 * spread through the static AlerteveryAI, which each living soldier polls. Death ends the
 * stepping: CheckDamage hands the body to the ragdoll, reports the kill and removes the soldier
 * from the mission's list.
 */
#include "game/mission_ai/AIbehaviour.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/queries.h"
#include "game/mission/Hitbox.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/Poolmanager.h"
#include "game/mission/UIcontrol.h"
#include "game/mission/Wavemanager.h"
#include "game/progress/Counters.h"
#include "game/shared/Peers.h"

using State = AIbehaviour::AIplayerstatus;

// Prepares the soldier before its first step. The order matters in places: the configured timers
// are copied before any state can overwrite them, and the mission's health is set before it is
// copied as the full value of the health bar.
void AIbehaviour::on_start() {
  kx::Random& rnd = kx::random();
  if (Pathcontainer) {
    for (kx::Transform* child : Pathcontainer->transform().children())
      Patrolpath.emplace_back(&child->object());
    // The soldier keeps its configured state for 3 to 5 seconds before it starts walking; without
    // a path container no patrol is queued at all.
    start_change_state(State::Patrol, static_cast<float>(rnd.range(3, 5)));
  }
  // Both lookups write Playerobj, and the sniper player comes second so that it wins when both
  // exist.
  if (kx::Component* tps = Peers::instance("TPS_Controls", "Obj")) Playerobj = &tps->object();
  if (Playercontrol* p = Playercontrol::Obj.get()) Playerobj = &p->object();
  CheckRagdollstatus(false);
  // attack_state and hide_state recompute their durations from these copies at each entry. Adding
  // the random part to the live values instead would let the durations drift from cycle to cycle.
  Initialshooottimervalue = Shoottimervalue;
  Initialhidetimervalue = Hidetimervalue;
  if (Currentaudiosource) Currentaudiosource->clip = Fireclip;
  if (UIcontrol* ui = UIcontrol::Obj.get()) {
    // CheckDamage takes this entry out again when the soldier dies.
    ui->AllAIagents.emplace_back(this);
    Healthvalue = mission_health();
  }
  Initialhealthvalue = Healthvalue;
  if (Characterbody && !Charactertexturematerials.empty()) {
    int pick = rnd.range(0, static_cast<int>(Charactertexturematerials.size()) - 1);
    // The random look goes into the second material slot, so the list is first grown to two
    // entries; slot 0 is left as it is.
    auto& slots = Characterbody->materials;
    if (slots.size() < 2) slots.resize(2);
    slots[1] = Charactertexturematerials[static_cast<size_t>(pick)];
  }
}

// Looks up the soldier health for the selected mission. Without a mission controller, or with a
// mission number outside the table, it returns the current Healthvalue, so assigning the result
// then changes nothing.
float AIbehaviour::mission_health() const {
  UIcontrol* ui = UIcontrol::Obj.get();
  if (!ui) return Healthvalue;
  int m = UIcontrol::Levelselected;
  if (m < 0 || m >= static_cast<int>(ui->LevelHealthvalues.size())) {
    kx::log_error(ui->object().path() + ":UIcontrol.LevelHealthvalues has no soldier health for mission " +
                  std::to_string(m) + "; the soldier keeps " + std::to_string(Healthvalue));
    return Healthvalue;
  }
  return static_cast<float>(ui->LevelHealthvalues[static_cast<size_t>(m)]);
}

// Without a player it gives a point just ahead of the soldier, so the callers still get a usable
// direction and the soldier keeps its heading.
kx::Vec3 AIbehaviour::Playerposition() const {
  return Playerobj ? Playerobj->transform().position() : transform().position() + transform().forward();
}

void AIbehaviour::Trigger(const char* name) {
  if (Playeranim) Playeranim->set_trigger(name);
}

void AIbehaviour::set_fire_effects(bool on) {
  if (Fireeffects) Fireeffects->set_active(on);
}

// Turns part of the way toward the point; factor is the fraction of the remaining angle covered in
// this call. Callers pass a rate times dt, so the turn starts fast and eases out. A point closer
// than 0.0001 units (squared 1e-8) gives no direction to look along and is ignored.
void AIbehaviour::turn_toward(kx::Vec3 point, float factor) {
  kx::Vec3 d = point - transform().position();
  if (d.sqr_length() < 1e-8f) return;
  transform().set_rotation(kx::slerp(transform().rotation(), turn_look_(d, kx::Vec3::up()), factor));
}

// Latch for one-time entry work. on_late_update clears StateChanged when the state differs from
// Previousstate, and the first call afterwards sets it again. Writing the state the soldier is
// already in therefore does not repeat its entry work.
bool AIbehaviour::entering() {
  if (StateChanged) return false;
  StateChanged = true;
  return true;
}

void AIbehaviour::start_change_state(State to, float seconds) {
  start_routine(Changestate(to, seconds), "Changestate");
}

// Writes the state after the wait without looking at what the soldier is doing by then. Whoever
// takes over control must therefore stop pending routines, as CheckAlertnow and Runstate do, or an
// old patrol order would pull the soldier out of the fight.
kx::Routine AIbehaviour::Changestate(State _Changestate, float timervalue) {
  co_await kx::wait_seconds(timervalue);
  CurrentAIplayerStatus = _Changestate;
}

// The order within a frame is alert, change detection, state step. An alert picked up here thus
// enters Run in the same frame, while a state written inside the switch gets its entry work on the
// next one.
void AIbehaviour::on_late_update() {
  if (IsDead || UIcontrol::IsgamePaused) return;
  float dt = kx::delta_time();
  if (kx::input().test_key_down("t")) {
    Targetpoint = Nextpoint;
    CurrentAIplayerStatus = State::Run;
  }
  // Polling the shared flag passes one soldier's alert on to the others. It can be called every
  // frame because CheckAlertnow returns at once for a soldier already alerted.
  if (AlerteveryAI) CheckAlertnow();
  if (CurrentAIplayerStatus != Previousstate) {
    StateChanged = false;
    Previousstate = CurrentAIplayerStatus;
  }
  switch (CurrentAIplayerStatus) {
    case State::Idle:
      Idlestate();
      break;
    case State::Patrol:
      patrol_state(dt);
      break;
    case State::Run:
      Runstate(dt);
      break;
    case State::Attack:
      attack_state(dt);
      break;
    case State::Hide:
      hide_state(dt);
      break;
    // Reload and Throwgrenade have no timer. The soldier stays in them until the animation calls
    // Attackstatenow or Restorepreviousstate, so an animation without that call would leave it
    // there.
    case State::Reload:
      if (entering()) Trigger("Reload");
      break;
    case State::Throwgrenade:
      if (entering()) Trigger("Throwgrenade");
      break;
    case State::Hurt:
    case State::Dead:
      break;
  }
  // Runs after the state step, so the bar is turned from the position and rotation that step left
  // behind.
  if (Healthbarset) {
    kx::Transform& bar = Healthbarset->transform();
    kx::Vec3 look = Playerposition() - transform().position();
    if (look.sqr_length() > 1e-8f)
      bar.set_rotation(kx::slerp(bar.rotation(), bar_look_(look, kx::Vec3::up()), 5 * dt));
  }
}

void AIbehaviour::Idlestate() {
  if (entering()) Trigger("Idle1");
}

// Walks the path points in order. After the last one it starts over at point 0 and queues two
// changes: Idle after 0.1 s and Patrol again after 5 to 7 s, which makes a rest of roughly 5 to 7
// s at the end of each round.
void AIbehaviour::patrol_state(float dt) {
  if (entering()) {
    Trigger("Walk");
    if (_Agent) _Agent->speed = Walkspeed;
  }
  if (Patrolpath.empty()) return;
  // Waypointnumber is a registered field and can come in with any value, so an index outside the
  // path restarts at the first point.
  if (Waypointnumber < 0 || Waypointnumber >= static_cast<int>(Patrolpath.size())) Waypointnumber = 0;
  kx::Object* point = Patrolpath[static_cast<size_t>(Waypointnumber)].get();
  if (!point) return;
  kx::Vec3 at = point->transform().position();
  // The destination is handed over only when it differs, which avoids asking the agent for the
  // same path every frame.
  if (_Agent && _Agent->destination() != at) _Agent->set_destination(at);
  if (kx::distance(transform().position(), at) < kReachDistance) {
    if (Waypointnumber < static_cast<int>(Patrolpath.size()) - 1) {
      ++Waypointnumber;
    } else {
      Waypointnumber = 0;
      start_change_state(State::Idle, 0.1f);
      start_change_state(State::Patrol, static_cast<float>(kx::random().range(5, 7)));
    }
  }
  turn_toward(at, dt);
}

// Runs to Targetpoint, then hides. With no target the soldier attacks from where it stands.
void AIbehaviour::Runstate(float dt) {
  if (!Targetpoint) {
    CurrentAIplayerStatus = State::Attack;
    return;
  }
  if (entering()) {
    Trigger("Run");
    // Drops patrol changes still waiting, which would otherwise overwrite Run in the middle of the
    // way.
    stop_all_routines();
    if (_Agent) {
      // attack_state switches the agent off, so it has to be on again before it is given a
      // destination below.
      _Agent->set_enabled(true);
      _Agent->speed = Runspeed;
    }
  }
  kx::Vec3 at = Targetpoint->transform().position();
  if (_Agent && _Agent->destination() != at) _Agent->set_destination(at);
  turn_toward(at, 5 * dt);
  if (kx::distance(transform().position(), at) < kReachDistance) start_change_state(State::Hide, 0);
  // Sets health back to the mission's value on each running frame, so damage taken on the way does
  // not add up from frame to frame.
  if (UIcontrol::Obj) Healthvalue = mission_health();
}

// Fires at the player for a random time, then picks the next move. Turning and bullets are handled
// every frame, independent of the phase timer.
void AIbehaviour::attack_state(float dt) {
  kx::Random& rnd = kx::random();
  if (entering()) {
    Trigger("Attack");
    set_fire_effects(true);
    // The random part is kept in a field because hide_state adds the same amount to its own time:
    // with both base times at 3, a draw of 4 gives 7 s of attack and 7 s of hiding, and a draw of
    // -2 gives 1 s of each.
    Addetimervalue = static_cast<float>(rnd.range(-2, 4));
    Shoottimervalue = Initialshooottimervalue + Addetimervalue;
    Showbulleteffectsnow = true;
    // Keeps the soldier in place while it shoots; Runstate turns the agent on again.
    if (_Agent) _Agent->set_enabled(false);
  }
  Updateshoottimervalue += dt;
  if (Updateshoottimervalue >= Shoottimervalue) {
    // Out of 100 draws, 75 lead to Hide. The other 25 change cover: with countvlaue at 0 the
    // current point is remembered and Nextpoint becomes the target, with 1 the soldier goes back
    // to the remembered point. countvlaue thus tells which of the two points it holds.
    int r = rnd.range(0, 99);
    if (r >= 25) {
      CurrentAIplayerStatus = State::Hide;
    } else if (Nextpoint && countvlaue == 0) {
      PreviousReachpoint = Targetpoint;
      Targetpoint = Nextpoint;
      countvlaue = 1;
      CurrentAIplayerStatus = State::Run;
    } else {
      Targetpoint = PreviousReachpoint;
      countvlaue = 0;
      CurrentAIplayerStatus = State::Run;
    }
    Updateshoottimervalue = 0;
    set_fire_effects(false);
    if (Currentaudiosource) Currentaudiosource->stop();
  }
  dir = Playerposition() - transform().position();
  turn_toward(Playerposition(), 10 * dt);
  if (Bulletpos) {
    // The bullet's direction is the muzzle's own angles plus a fresh random error, up to 1.25
    // degrees in pitch and 0.75 in heading. The muzzle itself is not turned.
    temp = Bulletpos->transform().euler_angles();
    temp.x += rnd.range(-kPitchSpread, kPitchSpread);
    temp.y += rnd.range(-kHeadingSpread, kHeadingSpread);
  }
  if (Showbulleteffectsnow) {
    // Counts down to the next bullet and then restarts at the full interval, so a long frame
    // yields one bullet, not several. The timer restarts even when the pool has no bullet to give.
    Bulletfiretimer -= dt;
    if (Bulletfiretimer <= 0) {
      if (Poolmanager* pool = Poolmanager::Obj.get(); pool && Bulletpos)
        if (kx::Object* b = pool->GetPoolobject(Poolmanager::kEnemyBullet).get())
          b->transform().set_position_and_rotation(Bulletpos->transform().position(), kx::Quat::euler(temp));
      Bulletfiretimer = kBulletInterval;
    }
  }
  // Restarts the clip whenever it has run out, with a newly drawn pitch each time.
  if (Currentaudiosource && !Currentaudiosource->is_playing()) {
    Currentaudiosource->pitch = 0.98f + 0.1f * rnd.value();
    Currentaudiosource->play();
  }
}

// Waits out the hiding time, then goes to Reload in 51 of 100 draws (0 to 50) and straight back to
// Attack in the other 49.
void AIbehaviour::hide_state(float dt) {
  if (entering()) {
    Trigger("Hide");
    Hidetimervalue = Initialhidetimervalue + Addetimervalue;
  }
  UpdateHidetimervalue += dt;
  if (UpdateHidetimervalue >= Hidetimervalue) {
    int r = kx::random().range(0, 99);
    CurrentAIplayerStatus = r <= 50 ? State::Reload : State::Attack;
    UpdateHidetimervalue = 0;
  }
}

void AIbehaviour::Attackstatenow() {
  int r = kx::random().range(0, 99);
  CurrentAIplayerStatus = r <= 50 ? State::Throwgrenade : State::Attack;
}

// Releases the grenade and leaves the throwing state. A template that cannot be created is logged
// and the throw skipped; the state change below still happens, so the soldier does not remain
// stuck in the throw.
void AIbehaviour::Restorepreviousstate() {
  kx::Vec3 from = Granadepos ? Granadepos->transform().position() : transform().position();
  kx::Object* g = nullptr;
  if (!grenade_template.empty()) {
    try {
      g = kx::engine().instantiate_template(grenade_template, from, kx::Quat::identity());
    } catch (const std::exception& e) {
      kx::log_error(object().path() + ":AIbehaviour.grenade_template: " + e.what());
    }
  }
  if (g) {
    kx::Vec3 target = Playerposition();
    kx::Vec3 gp = g->transform().position();
    float d = std::hypot(target.x - gp.x, target.z - gp.z);
    float h = target.y - gp.y;
    // Flight time of a 45 degree throw: from h = d - g/2 * t * t follows t = sqrt((d - h) /
    // (g/2)). With d = 20, h = 0 and gravity -9.81, t is about 2.02 s. The absolute value keeps
    // the root real when the target is higher than it is far.
    float t = std::sqrt(std::fabs((h - d) / (-0.5f * kx::physics::gravity().y)));
    kx::Rigidbody* rb = g->get_component<kx::Rigidbody>();
    float mass = rb ? rb->mass() : 1.0f;
    // d / t is the horizontal speed, and 1.414 (root of 2) turns it into the speed along the 45
    // degree slope; times mass it is an impulse. The example above gives 9.9 * 1.414, about 14 per
    // unit of mass. The check on t avoids dividing by zero when h equals d.
    float throwForce = t > 0 ? d / t * 1.414f * mass : 0.0f;
    g->transform().look_at(target);
    g->transform().rotate({-45, 0, 0});
    if (rb) rb->add_force(g->transform().forward() * throwForce, kx::ForceMode::Impulse);
  }
  int r = kx::random().range(0, 99);
  CurrentAIplayerStatus = r <= 50 ? State::Hide : State::Attack;
  if (UIcontrol* ui = UIcontrol::Obj.get())
    if (ui->Grenadealertmsg) ui->Grenadealertmsg->set_active(true);
}

// Takes one hit. hitobj is the body that was struck and dirnew the push it gets if the hit kills;
// calls after death are ignored, so a kill counts once.
void AIbehaviour::CheckDamage(int applydamagevalue, kx::Vec3 dirnew, kx::Handle<kx::Rigidbody> hitobj) {
  if (IsDead) return;
  Healthvalue -= static_cast<float>(applydamagevalue);
  if (kx::random().range(0, 99) <= 24) Trigger("Hit");
  // The strip's x scale is the share of health left, for example 75 of 100 gives 0.75. A full
  // value of zero would divide by zero and is skipped.
  if (Healthbarstrip && Initialhealthvalue != 0) {
    kx::Transform& strip = Healthbarstrip->transform();
    kx::Vec3 s = strip.local_scale();
    strip.set_local_scale({Healthvalue / Initialhealthvalue, s.y, s.z});
  }
  // Must come before the death part: it sets the state to Run, which Dead then overwrites. A first
  // hit that kills at once therefore still alerts the others.
  CheckAlertnow();
  if (Healthvalue > 0) return;

  if (Healthbarset) Healthbarset->set_active(false);
  IsDead = true;
  CurrentAIplayerStatus = State::Dead;
  // The animator goes off before the bones are released, so that it no longer poses them against
  // the physics.
  if (Playeranim) Playeranim->set_enabled(false);
  CheckRagdollstatus(true);
  // The push comes after the bones are released, since a kinematic body does not react to forces.
  // The routine is started on the hit zone's own component.
  if (kx::Rigidbody* body = hitobj.get())
    if (Hitbox* zone = body->object().get_component<Hitbox>())
      zone->start_routine(zone->AddForceVector(dirnew), "AddForceVector");
  set_fire_effects(false);
  UIcontrol::Noofenemieskilled =
      Counters::add(UIcontrol::Noofenemieskilled, 1, "UIcontrol.Noofenemieskilled");
  if (Wavemanager* w = Wavemanager::Obj.get()) w->invoke("CheckWavenow", kDeathCheckDelay);
  if (_Agent) _Agent->set_enabled(false);
  // Removes this soldier and, in the same pass, list entries whose object is already gone.
  if (UIcontrol* ui = UIcontrol::Obj.get())
    std::erase_if(ui->AllAIagents,
                  [this](const kx::Handle<kx::Component>& h) { return h.get() == this || !h; });
}

// Switches this soldier to combat once. Waiting patrol and idle changes are stopped so they cannot
// undo Run, and the shared flag alerts the rest, including soldiers created while it is set.
void AIbehaviour::CheckAlertnow() {
  if (IsAlerted) return;
  IsAlerted = true;
  stop_all_routines();
  CurrentAIplayerStatus = State::Run;
  AlerteveryAI = true;
}

// True hands the bones to physics at death, false leaves them kinematic while the animation moves
// the body. Empty bone handles are skipped.
void AIbehaviour::CheckRagdollstatus(bool status) {
  // The bones of one ragdoll overlap and have no joints: colliding with each other they
  // would tumble for ever.
  for (auto& bone : Ragdollobjects)
    if (kx::Rigidbody* rb = bone.get()) {
      rb->set_collision_group(status ? &object() : nullptr);
      rb->set_kinematic(!status);
    }
}

// Pauses only the bullets and the muzzle effect; the attack phase keeps counting, and so do aiming
// and sound.
void AIbehaviour::Stopshooteffects() {
  set_fire_effects(false);
  Showbulleteffectsnow = false;
}

void AIbehaviour::Showbullereffects() {
  set_fire_effects(true);
  Showbulleteffectsnow = true;
}

// The names stand in the order of the enum's values 0 to 8, so a new state needs the same position
// in both lists.
KX_ENUM(AIbehaviour::AIplayerstatus, "Idle", "Patrol", "Hide", "Run", "Attack", "Reload", "Hurt",
        "Throwgrenade", "Dead");

// Registers fields and operations under the names by which scenes, spawn points and animations
// reach them; a changed string breaks those links even though the code still compiles.
KX_COMPONENT(AIbehaviour) {
  t.static_field("AlerteveryAI", &AIbehaviour::AlerteveryAI, false);
  t.field("CurrentAIplayerStatus", &AIbehaviour::CurrentAIplayerStatus);
  t.field("Healthvalue", &AIbehaviour::Healthvalue);
  t.field("Walkspeed", &AIbehaviour::Walkspeed);
  t.field("Runspeed", &AIbehaviour::Runspeed);
  t.field("Shoottimervalue", &AIbehaviour::Shoottimervalue);
  t.field("Hidetimervalue", &AIbehaviour::Hidetimervalue);
  t.field("Bulletfiretimer", &AIbehaviour::Bulletfiretimer);
  t.field("_Agent", &AIbehaviour::_Agent);
  t.field("Playeranim", &AIbehaviour::Playeranim);
  t.field("Ragdollobjects", &AIbehaviour::Ragdollobjects);
  t.field("Healthbarset", &AIbehaviour::Healthbarset);
  t.field("Healthbarstrip", &AIbehaviour::Healthbarstrip);
  t.field("Fireeffects", &AIbehaviour::Fireeffects);
  t.field("Bulletpos", &AIbehaviour::Bulletpos);
  t.field("grenade_template", &AIbehaviour::grenade_template);
  t.field("Granadepos", &AIbehaviour::Granadepos);
  t.field("Currentaudiosource", &AIbehaviour::Currentaudiosource);
  t.field("Fireclip", &AIbehaviour::Fireclip);
  t.field("Characterbody", &AIbehaviour::Characterbody);
  t.field("Charactertexturematerials", &AIbehaviour::Charactertexturematerials);
  t.field("Targetpoint", &AIbehaviour::Targetpoint);
  t.field("Nextpoint", &AIbehaviour::Nextpoint);
  t.field("Pathcontainer", &AIbehaviour::Pathcontainer);
  t.field("Previousstate", &AIbehaviour::Previousstate);
  t.field("StateChanged", &AIbehaviour::StateChanged);
  t.field("Patrolpath", &AIbehaviour::Patrolpath);
  t.field("Waypointnumber", &AIbehaviour::Waypointnumber);
  t.field("PreviousReachpoint", &AIbehaviour::PreviousReachpoint);
  t.field("countvlaue", &AIbehaviour::countvlaue);
  t.field("Initialhealthvalue", &AIbehaviour::Initialhealthvalue);
  t.field("Initialshooottimervalue", &AIbehaviour::Initialshooottimervalue);
  t.field("Initialhidetimervalue", &AIbehaviour::Initialhidetimervalue);
  t.field("Addetimervalue", &AIbehaviour::Addetimervalue);
  t.field("Updateshoottimervalue", &AIbehaviour::Updateshoottimervalue);
  t.field("UpdateHidetimervalue", &AIbehaviour::UpdateHidetimervalue);
  t.field("Showbulleteffectsnow", &AIbehaviour::Showbulleteffectsnow);
  t.field("IsAlerted", &AIbehaviour::IsAlerted);
  t.field("IsDead", &AIbehaviour::IsDead);
  t.field("Playerobj", &AIbehaviour::Playerobj);
  t.field("dir", &AIbehaviour::dir);
  t.field("temp", &AIbehaviour::temp);
  t.op("CheckDamage", &AIbehaviour::CheckDamage);
  t.op("CheckAlertnow", &AIbehaviour::CheckAlertnow);
  t.routine("Changestate", &AIbehaviour::Changestate);
  t.op("CheckRagdollstatus", &AIbehaviour::CheckRagdollstatus);
  t.op("Attackstatenow", &AIbehaviour::Attackstatenow);
  t.op("Restorepreviousstate", &AIbehaviour::Restorepreviousstate);
  t.op("Stopshooteffects", &AIbehaviour::Stopshooteffects);
  t.op("Showbullereffects", &AIbehaviour::Showbullereffects);
}
