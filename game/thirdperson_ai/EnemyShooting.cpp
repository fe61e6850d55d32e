/*
 * Drives one enemy soldier: each frame it compares the soldier's state with the one handled last,
 * runs the new state's entry actions, and copies the state to the animator. Entry actions start
 * repeating calls (shots, cover checks) and timed routines (alert, throw). Shots can start a
 * reload, and these calls and routines write the next state back into EnemyStatus, where the
 * following frame step picks it up. State is therefore the link between the methods: whoever sets
 * it relies on on_update to start or stop firing. Movement goes through EnemyPatrol's agent
 * helpers, and death cancels everything pending.
 */
#include "game/thirdperson_ai/EnemyShooting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/layers.h"
#include "engine/physics/queries.h"
#include "engine/tween/tween.h"
#include "game/mission/WeaponManger.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson/TPS_Controls.h"
#include "game/thirdperson/Tween_VideoPopUp.h"
#include "game/thirdperson_ai/EnemyPatrol.h"
#include "game/thirdperson_ai/EnemyStatus.h"

using St = EnemyStatus::EnemyState;

namespace {

// ShootPlayer asks this on every tick, so a shot timer still running in another state fires
// nothing. CrouchHit is such a case: its entry actions start the timer, yet it is not listed here.
bool is_firing_state(St s) {
  return s == St::CrouchFire || s == St::StandandFire || s == St::StandFireforFR || s == St::G_StndFire;
}

// Wider than the firing states: Crouch and G_Throw keep the soldier turned to the player although
// no shot is fired in them.
bool faces_player(St s) {
  switch (s) {
    case St::StandandFire:
    case St::CrouchFire:
    case St::Crouch:
    case St::StandFireforFR:
    case St::G_StndFire:
    case St::G_Throw:
      return true;
    default:
      return false;
  }
}

}  // namespace

void EnemyShooting::on_create() {
  // The handle belongs to the class, so with several soldiers it names the one created last.
  myScript = this;
  player = kx::engine().find_with_tag("Player");
  EnemyAnimator = object().get_component_in_children<kx::Animator>(true);
  EnemyStatus_Script = object().get_component<EnemyStatus>();
  EnemyPatrol_Script = object().get_component<EnemyPatrol>();
  if (kx::Component* thrower = object().get_component("Enemy_GranedeManager")) EnemyG_Script = thrower;
  Layer_mask = kx::layer_mask({"Guns", "Enemy", "Barrier"});
  // Starting with the previous state equal to the current one means the first frame sees no
  // change, so the entry actions of the state set in the scene do not run by themselves.
  if (EnemyStatus* status = EnemyStatus_Script.get())
    status->PreviousEnemyState = static_cast<EnemyStatus::PrevState>(status->state());
  else
    kx::log_error(object().path() + ":EnemyShooting has no EnemyStatus beside it; the soldier does nothing");
  // Zero counts as not set, and each bound is replaced on its own: 0 and 20 become 10 and 20.
  if (Min_ThrowDist == 0) Min_ThrowDist = kDefaultMinThrow;
  if (Max_ThrowDist == 0) Max_ThrowDist = kDefaultMaxThrow;
  // Dropping the handle makes copy_anim_count skip the animator from here on, so the error is
  // logged once and not every frame.
  if (kx::Animator* anim = EnemyAnimator.get(); anim && !anim->has_parameter(kAnimCount)) {
    kx::log_error(object().path() + ":EnemyShooting: the animator's graph has no integer \"AnimCount\"");
    EnemyAnimator = {};
  }
}

// Without a player this gives the soldier's own position. The distance then comes out as 0, and
// Investigate and face_player return early because there is no direction to work with.
kx::Vec3 EnemyShooting::player_position() const {
  return player ? player->transform().position() : transform().position();
}

// Rays start inside the soldier's own body, so hits on its object or on anything beneath it in the
// transform tree must be skipped.
bool EnemyShooting::own_collider(const kx::Object* o) const {
  return o == &object() || o->transform().is_child_of(transform());
}

// Needs a valid EnemyStatus_Script, which on_update checks first. It runs ahead of the change
// check so that the replacement state gets its entry actions in the same frame.
void EnemyShooting::check_state_number() {
  EnemyStatus& status = *EnemyStatus_Script;
  if (EnemyStatus::is_state(status.state())) return;
  kx::log_error(object().path() + ":EnemyStatus.CurrentEnemyState is " + std::to_string(status.state()) +
                ", not a state (0 to " + std::to_string(EnemyStatus::kStateCount - 1) +
                "); the soldier stands and fights where it is");
  status.set_state(St::StandandFire);
}

void EnemyShooting::copy_anim_count() {
  if (kx::Animator* anim = EnemyAnimator.get()) anim->set_integer(kAnimCount, EnemyStatus_Script->state());
}

void EnemyShooting::on_update() {
  EnemyStatus* status = EnemyStatus_Script.get();
  EnemyPatrol* patrol = EnemyPatrol_Script.get();
  if (!status) return;
  check_state_number();

  // Dist_bw_Player still holds the previous frame's value here, as it is measured just below.
  // onceflag drops when this check starts a timer and comes back when a ChngetoG_Thow wait ends.
  if (status->CurrentEnemyState == St::G_StndFire && Dist_bw_Player > kThrowMinPlayerDistance && onceflag) {
    start_routine(ChngetoG_Thow(), "ChngetoG_Thow");
    onceflag = false;
  }
  Dist_bw_Player = kx::distance(player_position(), transform().position());

  // PreviousEnemyState is read from the status after entry_actions returns, so a state set
  // directly inside an entry action would count as already handled and get no entry actions of its
  // own.
  if (status->state() != static_cast<int>(status->PreviousEnemyState)) {
    status->TempState = static_cast<EnemyStatus::TmpState>(status->PreviousEnemyState);
    entry_actions(status->state());
    status->PreviousEnemyState = static_cast<EnemyStatus::PrevState>(status->state());
  }
  if (status->is_dead()) dead_step();
  copy_anim_count();
  const St now = status->CurrentEnemyState;
  if ((now == St::StandandFire || now == St::G_StndFire) && patrol) patrol->Cancel_Goto_Invoke();
  if (now == St::IdleWalk) Investigate();
  if (faces_player(now)) face_player();
}

void EnemyShooting::on_late_update() {
  // Whatever changed the state after this soldier's frame step (a delayed call, the
  // player's shot) reaches the animator before the frame ends.
  if (EnemyStatus_Script) copy_anim_count();
}

// Runs once per change that on_update notices. States without a case, such as Idle and the reload
// states, do nothing here, and timers started by an earlier state go on unless the new state's
// case cancels them.
void EnemyShooting::entry_actions(int state) {
  EnemyPatrol* patrol = EnemyPatrol_Script.get();
  auto halt = [patrol](bool stopped) {
    if (patrol) patrol->halt(stopped);
  };
  auto hold = [patrol] {
    if (patrol) patrol->hold_position();
  };
  switch (static_cast<St>(state)) {
    case St::NormalDeath:
    case St::HeadshotDeath:
    case St::CrouchDeath:
    case St::CrouchHeadshot:
      if (Level_Info* waves = Level_Info::myScript.get()) {
        // The soldier leaves the list first, so that checkEnemies sees the wave without it.
        std::erase_if(waves->Enemies_in_Wave,
                      [this](const kx::Handle<kx::Object>& h) { return h.get() == &object(); });
        waves->checkEnemies();
        // Copied: an alert changes the states the loop reads, never the list.
        const std::vector<kx::Handle<kx::Object>> wave = waves->Enemies_in_Wave;
        // Each soldier's state is read just before its turn, so those that an earlier alert has
        // already moved on cause no further call.
        for (const auto& h : wave)
          if (kx::Object* enemy = h.get())
            if (EnemyStatus* other = enemy->get_component<EnemyStatus>())
              if (other->CurrentEnemyState == St::Idle || other->CurrentEnemyState == St::IdleWalk)
                waves->MakingAlertEnemy();
      }
      break;
    case St::Alert:
      halt(true);
      start_routine(AlertWaitTime(), "AlertWaitTime");
      break;
    case St::StandandFire:
    case St::CrouchFire:
    case St::CrouchHit:
      hold();
      halt(true);
      start_firing();
      if (patrol) patrol->Cancel_Goto_Invoke();
      break;
    case St::G_Run:
      invoke_repeating("CheckCrouchpoints_for_G_Run", kCoverCheckSeconds, kCoverCheckSeconds);
      break;
    case St::G_StndFire:
      start_firing();
      start_routine(ChngetoG_Thow(), "ChngetoG_Thow");
      halt(true);
      hold();
      break;
    case St::StandFireforFR:
      // No halt here, because EnemyPatrol stops the agent itself when it makes this change at a
      // node.
      start_firing();
      break;
    case St::FiretoRun:
      CancelShootInvoke();
      break;
    case St::Run:
      CancelShootInvoke();
      // Cancelling first leaves one repeating check when the soldier enters Run again before
      // reaching cover; the reset to -1 makes the next check choose a point afresh.
      cancel_invoke("CheckCrouchpoints");
      crouch_point_choice = -1;
      invoke_repeating("CheckCrouchpoints", kCoverCheckSeconds, kCoverCheckSeconds);
      break;
    case St::G_Throw:
      halt(true);
      hold();
      CancelShootInvoke();
      start_routine(DelayForG_StndFire(), "DelayForG_StndFire");
      break;
    default:
      break;
  }
}

// Repeated every frame while the soldier is dead, so anything scheduled after the death is undone
// at the next frame step. The routines must end because ChngetoG_Thow and DelayForG_StndFire set a
// state once their wait is over. A pending Disable_ShootEffect is dropped too, but the muzzle copy
// still has its own destroy delay.
void EnemyShooting::dead_step() {
  EnemyPatrol* patrol = EnemyPatrol_Script.get();
  if (patrol) patrol->Cancel_Goto_Invoke();
  cancel_invoke();
  if (patrol) patrol->cancel_invoke();
  EnemyStatus_Script->cancel_invoke();
  if (patrol) {
    patrol->halt(true);
    patrol->hold_position();
  }
  CancelShootInvoke();
  stop_all_routines();
}

namespace {

// Bit for bit: -0 is not taken for +0.
template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void EnemyShooting::face_player() {
  kx::Transform& t = transform();
  const kx::Vec3 me = t.position();
  const kx::Vec3 p = player_position();
  // The target is taken at the soldier's own height so that it turns without tilting: from (0, 0,
  // 0) with the player at (3, 2, 4) it looks at (3, 0, 4).
  const kx::Vec3 at{p.x, me.y, p.z};
  // Within 0.0001 units across the ground there is no usable direction, so the present facing
  // stays.
  if ((at - me).sqr_length() <= 1e-8f) return;
  const kx::Quat parent = t.parent() ? t.parent()->rotation() : kx::Quat::identity();
  // The result is kept as a local rotation, so the parent's rotation is part of the key. Comparing
  // the present local rotation as well means that a soldier turned by something else is turned
  // back.
  if (have_faced_ && same_bits(me, faced_.from) && same_bits(at, faced_.at) &&
      same_bits(parent, faced_.parent) && same_bits(t.local_rotation(), faced_.result))
    return;
  t.look_at(at);
  faced_ = {me, at, parent, t.local_rotation()};
  have_faced_ = true;
}

// Cancelling first leaves a single series of shots. The interval is drawn once per series: with
// the default delay of 0.5 s and a draw of 1.0, shots fall at 0.5, 1.5 and 2.5 s.
void EnemyShooting::start_firing() {
  CancelShootInvoke();
  const float interval = kx::random().range(Time_Btwn_Shots_Minval, Time_Btwn_Shots_Maxval);
  invoke_repeating("ShootPlayer", ShootInitialDelay, interval);
}

void EnemyShooting::CancelShootInvoke() {
  cancel_invoke("ShootPlayer");
}

void EnemyShooting::Investigate() {
  const kx::Vec3 me = transform().position();
  const kx::Vec3 to = player_position() - me;
  const float dist = to.length();
  if (dist < 1e-6f) return;
  const kx::Vec3 d = to / dist;
  TargetDir = d;
  const kx::Vec3 facing = transform().forward();
  // A player level with or behind the soldier is never seen, so the cone ends at a right angle to
  // each side however large Enemy_DetectAngle is. Enemy_Player_Dist keeps its old value in that
  // case.
  if (kx::dot(d, facing) <= 0) return;
  Enemy_Player_Dist = dist;
  if (dist > Sight_Distance) return;
  Enemy_FOV_Angle = kx::angle_between(d, facing);
  if (Enemy_FOV_Angle >= Enemy_DetectAngle) return;
  const kx::Vec3 eye = me + kx::Vec3{0, Height_Damp, 0};
  const kx::Vec3 target = player_position() + kx::Vec3{0, Height_Damp, 0};
  const kx::Vec3 line = target - eye;
  const float length = line.length();
  if (length < 1e-6f) return;
  // The first hit that is not the soldier's own decides, which relies on hits coming nearest
  // first. Another soldier in between blocks the view. No hit at all alerts nobody, so the
  // player's collider must be on a layer in Layer_mask.
  for (const kx::RaycastHit& hit :
       kx::physics::raycast_all(eye, line / length, length, Layer_mask, kx::QueryTriggers::Ignore)) {
    if (!hit.object || own_collider(hit.object)) continue;
    if (hit.object->compare_tag("Player"))
      if (Level_Info* waves = Level_Info::myScript.get()) waves->MakingAlertEnemy();
    return;
  }
}

void EnemyShooting::ShootPlayer() {
  PlayerManager* target = PlayerManager::myScript.get();
  EnemyStatus* status = EnemyStatus_Script.get();
  // Returning here, or in a state that does not fire, uses no round and shows no effect; the timer
  // keeps ticking.
  if (!target || !status || target->PlayerHealth <= 0) return;
  const St state = status->CurrentEnemyState;
  if (!is_firing_state(state)) return;

  const kx::Vec3 me = transform().position();
  // Only the height comes from Bullet_Pos; the ray starts above the soldier's own position. With
  // the muzzle at 1.4 and both on level ground, the shot drops from 1.4 to 1.0 at the player.
  const float muzzle_height = Bullet_Pos ? Bullet_Pos->transform().position().y - me.y : 0.0f;
  const kx::Vec3 from = me + kx::Vec3{0, muzzle_height, 0};
  kx::Vec3 dir = player_position() + kx::Vec3{0, kAimHeight, 0} - from;
  dir = dir.sqr_length() > 1e-10f ? dir.normalized() : transform().forward();
  // The direction is fixed before the offset, so the ray is shifted and not turned. A draw of 0.4
  // on a shot along z passes 0.4 beside the aim point at any range, while on a shot along x it
  // causes no sideways miss.
  const kx::Vec3 origin = from + kx::Vec3{kx::random().range(-Player_Offset, Player_Offset), 0, 0};

  kx::Vec3 end = origin + dir * kRayLength;
  for (const kx::RaycastHit& hit : kx::physics::raycast_all(origin, dir, kRayLength, kx::kDefaultQueryLayers,
                                                            kx::QueryTriggers::Ignore)) {
    if (!hit.object || own_collider(hit.object)) continue;
    end = hit.point;
    if (hit.object->compare_tag("Player")) {
      const TPS_Controls* controls = TPS_Controls::Obj.get();
      // Without a TPS_Controls the player counts as not in cover. In cover the ray still ends at
      // the player, so the trail is drawn there but no health is lost.
      const bool in_cover = controls && controls->PlayerState == TPS_Controls::PlayerStates::Crouch;
      if (!in_cover) {
        // The comparison is strict: with the defaults a hit from 4.9 units costs 30 and one from
        // 5.0 costs 5.
        if (target->PlayerHealth > 0)
          target->PlayerDamage(Dist_bw_Player < DamageHighRange ? HurtValue + kCloseRangeBonus : HurtValue);
        if (target->PlayerHealth <= 0)
          if (Tween_VideoPopUp* offers = Tween_VideoPopUp::myScript.get()) offers->Show_LifePopUp();
      }
    }
    break;
  }
  show_shot(end);
  ++shots_fired;

  // A count of 1 drops to 0 and reloads right after this shot. A thrower in G_StndFire is refilled
  // on the spot because EnemyReloadGun has no reload state for it.
  if (--status->No_of_Bullets <= 0) {
    if (state == St::G_StndFire)
      status->No_of_Bullets = kMagazine;
    else
      start_routine(EnemyReloadGun(), "EnemyReloadGun");
  }
}

void EnemyShooting::show_shot(kx::Vec3 end) {
  kx::Transform& muzzle = Bullet_Pos ? Bullet_Pos->transform() : transform();
  // A template that cannot be made is logged and its effect left out. Catching the exception here
  // lets ShootPlayer go on to count the shot and the round.
  auto copy = [&](const std::string& name, const char* field) -> kx::Object* {
    if (name.empty()) return nullptr;
    try {
      return kx::engine().instantiate_template(name, muzzle.position(), muzzle.rotation(), &muzzle);
    } catch (const std::exception& e) {
      kx::log_error(object().path() + ":EnemyShooting." + field + ": " + e.what());
      return nullptr;
    }
  };
  if (kx::Object* flash = copy(Fire_Particle, "Fire_Particle")) {
    _obj = flash;
    flash->destroy(kMuzzleLifetime);
  }
  if (WeaponManger* gun = WeaponManger::myScript.get())
    if (kx::Object* trail = copy(gun->BulletLine, "WeaponManger.BulletLine")) {
      // The flight takes 0.1 s of the trail's 0.6 s life, so it rests at the end point for about
      // half a second.
      kx::Tween::move_to(trail, end, kTrailSeconds, {.ease = "linear"});
      trail->destroy(kTrailLifetime);
    }
  invoke("Disable_ShootEffect", kEffectOffSeconds);
}

void EnemyShooting::Disable_ShootEffect() {
  kx::set_active(_obj, false);
}

void EnemyShooting::CheckCrouchpoints() {
  EnemyPatrol* patrol = EnemyPatrol_Script.get();
  // With no crouch point the soldier simply stays in its running state and follows the route.
  if (!patrol || patrol->crouch_point_count() == 0) return;
  const int points = patrol->crouch_point_count();
  // The range test also covers a choice left over from a longer list or set from outside, so
  // crouch_point gets a valid index.
  if (crouch_point_choice < 0 || crouch_point_choice >= points)
    crouch_point_choice = points > 1 ? kx::random().range(0, points - 1) : 0;
  // Sent again at every check, because EnemyPatrol may have pointed the agent at its next route
  // node in between.
  patrol->go_to(patrol->crouch_point(crouch_point_choice));
  if (patrol->remaining_distance() == 0) {
    EnemyStatus_Script->set_state(St::CrouchFire);
    patrol->halt(true);
    cancel_invoke("CheckCrouchpoints");
    crouch_point_choice = -1;
  }
}

// Always uses point 0, so there is no choice to remember. The G_StndFire set on arrival starts the
// firing and the throw timer through its entry actions.
void EnemyShooting::CheckCrouchpoints_for_G_Run() {
  EnemyPatrol* patrol = EnemyPatrol_Script.get();
  if (!patrol || patrol->crouch_point_count() == 0) return;
  patrol->go_to(patrol->crouch_point(0));
  if (patrol->remaining_distance() == 0) {
    EnemyStatus_Script->set_state(St::G_StndFire);
    patrol->halt(true);
    cancel_invoke("CheckCrouchpoints_for_G_Run");
  }
}

kx::Routine EnemyShooting::AlertWaitTime() {
  co_await kx::wait_seconds(AlertTime);
  if (Level_Info* waves = Level_Info::myScript.get()) {
    // Copied after the wait, so it is the wave as it stands now and not as it was when the alert
    // began.
    const std::vector<kx::Handle<kx::Object>> wave = waves->Enemies_in_Wave;
    // Only the state is written; each soldier runs its own entry actions at its next frame step,
    // where check_state_number also replaces a number that is not a state.
    for (const auto& h : wave)
      if (kx::Object* enemy = h.get())
        if (EnemyStatus* other = enemy->get_component<EnemyStatus>())
          other->CurrentEnemyState = static_cast<St>(other->NextEnemyState);
  }
  if (EnemyPatrol* patrol = EnemyPatrol_Script.get()) patrol->halt(false);
}

// Does not restart the shots itself: returning to StandandFire or CrouchFire is a state change,
// and its entry actions call start_firing. With the defaults the next shot comes about 2.5 s after
// the reload starts.
kx::Routine EnemyShooting::EnemyReloadGun() {
  EnemyStatus& status = *EnemyStatus_Script;
  EnemyPatrol* patrol = EnemyPatrol_Script.get();
  if (patrol) patrol->halt(true);
  switch (status.CurrentEnemyState) {
    case St::StandandFire:
    case St::RunandFire:
      status.set_state(St::StandReload);
      break;
    case St::CrouchFire:
      status.set_state(St::CrouchReload);
      break;
    case St::StandFireforFR:
      status.set_state(St::StandReloadforFR);
      break;
    default:
      break;
  }
  CancelShootInvoke();
  // Filled before the wait, so a reload cut short still leaves a full magazine.
  status.No_of_Bullets = kMagazine;
  co_await kx::wait_seconds(ReloadTime);
  // Only a soldier still in its reload state is moved on; a state set by something else during the
  // wait is kept.
  switch (status.CurrentEnemyState) {
    case St::StandReloadforFR:
      status.set_state(St::FiretoRun);
      break;
    case St::StandReload:
      status.set_state(St::StandandFire);
      break;
    case St::CrouchReload:
      status.set_state(St::CrouchFire);
      break;
    default:
      break;
  }
  // For StandandFire and CrouchFire the entry actions halt the agent again; after FiretoRun it
  // stays free to move.
  if (patrol) patrol->halt(false);
}

kx::Routine EnemyShooting::ChngetoG_Thow() {
  co_await kx::wait_seconds(Throw_Delay);
  // Set before the tests, so that a timer ending without a throw still lets on_update start the
  // next one.
  onceflag = true;
  const PlayerManager* target = PlayerManager::myScript.get();
  if (!target || target->PlayerHealth <= 0) co_return;
  // With the default bounds of 10 and 30, a player at exactly 10 gets no throw and one at 10.1
  // does.
  if (Dist_bw_Player <= Min_ThrowDist || Dist_bw_Player >= Max_ThrowDist) co_return;
  EnemyStatus_Script->set_state(St::G_Throw);
  throw_now();
}

// Comes after the change to G_Throw, so without a thrower, or with either flag false, the soldier
// still goes through the throw state and nothing is thrown. The thrower is reached by name through
// Peers.
void EnemyShooting::throw_now() {
  kx::Component* thrower = EnemyG_Script.get();
  if (!thrower) return;
  if (Peers::get(thrower, "Is_GrenadeReady").boolean && Peers::get(thrower, "Is_PetrolBombReady").boolean)
    Peers::call(thrower, "Enemy_GrenadeActivate");
}

// Going back to G_StndFire runs its entry actions, which start the firing and a new throw timer.
// With the defaults that makes a cycle of about 6 s, 4 waiting and 2 recovering, while the player
// stays in range.
kx::Routine EnemyShooting::DelayForG_StndFire() {
  co_await kx::wait_seconds(kThrowRecover);
  EnemyStatus_Script->set_state(St::G_StndFire);
  Is_Throw = true;
}

KX_COMPONENT(EnemyShooting) {
  t.static_field("myScript", &EnemyShooting::myScript);
  t.field("Fire_Particle", &EnemyShooting::Fire_Particle);
  t.field("player", &EnemyShooting::player);
  t.field("LookAt_Obj", &EnemyShooting::LookAt_Obj);
  t.field("Bullet_Pos", &EnemyShooting::Bullet_Pos);
  t.field("EnemyStatus_Script", &EnemyShooting::EnemyStatus_Script);
  t.field("EnemyPatrol_Script", &EnemyShooting::EnemyPatrol_Script);
  t.field("EnemyG_Script", &EnemyShooting::EnemyG_Script);
  t.field("Sight_Distance", &EnemyShooting::Sight_Distance);
  t.field("Height_Damp", &EnemyShooting::Height_Damp);
  t.field("ReloadTime", &EnemyShooting::ReloadTime);
  t.field("CrouchTime", &EnemyShooting::CrouchTime);
  t.field("AlertTime", &EnemyShooting::AlertTime);
  t.field("ShootInitialDelay", &EnemyShooting::ShootInitialDelay);
  t.field("Time_Btwn_Shots_Minval", &EnemyShooting::Time_Btwn_Shots_Minval);
  t.field("Time_Btwn_Shots_Maxval", &EnemyShooting::Time_Btwn_Shots_Maxval);
  t.field("Throw_Delay", &EnemyShooting::Throw_Delay);
  t.field("Enemy_FOV_Angle", &EnemyShooting::Enemy_FOV_Angle);
  t.field("Enemy_DetectAngle", &EnemyShooting::Enemy_DetectAngle);
  t.field("Enemy_Player_Dist", &EnemyShooting::Enemy_Player_Dist);
  t.field("Normval", &EnemyShooting::Normval);
  t.field("Minvel", &EnemyShooting::Minvel);
  t.field("Maxvel", &EnemyShooting::Maxvel);
  t.field("Layer_mask", &EnemyShooting::Layer_mask);
  t.field("BeforeHurtstate", &EnemyShooting::BeforeHurtstate);
  t.field("Counter", &EnemyShooting::Counter);
  t.field("TargetDir", &EnemyShooting::TargetDir);
  t.field("EnemyAnimator", &EnemyShooting::EnemyAnimator);
  t.field("Is_Throw", &EnemyShooting::Is_Throw);
  t.field("HurtValue", &EnemyShooting::HurtValue);
  t.field("_obj", &EnemyShooting::_obj);
  t.field("Player_Offset", &EnemyShooting::Player_Offset);
  t.field("Min_ThrowDist", &EnemyShooting::Min_ThrowDist);
  t.field("Max_ThrowDist", &EnemyShooting::Max_ThrowDist);
  t.field("Dist_bw_Player", &EnemyShooting::Dist_bw_Player);
  t.field("onceflag", &EnemyShooting::onceflag);
  t.field("DamageHighRange", &EnemyShooting::DamageHighRange);
  t.field("crouch_point_choice", &EnemyShooting::crouch_point_choice);
  t.field("shots_fired", &EnemyShooting::shots_fired);
  // ShootPlayer, Disable_ShootEffect and the two cover checks are scheduled by these strings, so a
  // renamed op must also be changed in its invoke and cancel_invoke calls.
  t.op("CancelShootInvoke", &EnemyShooting::CancelShootInvoke);
  t.op("Investigate", &EnemyShooting::Investigate);
  t.op("ShootPlayer", &EnemyShooting::ShootPlayer);
  t.op("Disable_ShootEffect", &EnemyShooting::Disable_ShootEffect);
  t.op("CheckCrouchpoints", &EnemyShooting::CheckCrouchpoints);
  t.op("CheckCrouchpoints_for_G_Run", &EnemyShooting::CheckCrouchpoints_for_G_Run);
  t.routine("AlertWaitTime", &EnemyShooting::AlertWaitTime);
  t.routine("EnemyReloadGun", &EnemyShooting::EnemyReloadGun);
  t.routine("ChngetoG_Thow", &EnemyShooting::ChngetoG_Thow);
  t.routine("DelayForG_StndFire", &EnemyShooting::DelayForG_StndFire);
}
