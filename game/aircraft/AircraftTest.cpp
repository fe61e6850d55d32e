/*
 * Flies the bomber as a chain of phases that hand over by name: the repeating GotoTarget starts
 * the repeating GotoTargetOffset, which starts the GotoBase routine, which sets GotoTarget
 * repeating again. Each phase cancels its own timer as it hands over, so two phases do not move
 * the aircraft together. DropBomb runs on a separate timer that the flight phases leave alone. A
 * crash stops all of these and hands the body to physics, after which a contact or the
 * destroy_wreck timer removes the object.
 */
#include "game/aircraft/AircraftTest.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/aircraft/wave_exit.h"
#include "game/thirdperson/EnemyHealthBar.h"

// With several aircraft, the handle refers to the one created last.
void AircraftTest::on_create() {
  myScript = this;
}

void AircraftTest::on_start() {
  invoke_repeating("GotoTarget", Start_Delay, kStep);
  invoke_repeating("DropBomb", Bomb_Delay, Bomb_Delay);
  // A Player set in the scene stays in place when no object has the tag.
  if (kx::Object* p = kx::engine().find_with_tag("Player")) Player = p;
  runs = 1;
}

// Without a player the result is 0, which reads as "right above", so DropBomb also tests Player
// before it compares the gap.
float AircraftTest::horizontal_gap() const {
  if (!Player) return 0;
  const kx::Vec3 a = transform().position(), b = Player->transform().position();
  return std::hypot(a.x - b.x, a.z - b.z);
}

void AircraftTest::GotoTarget() {
  if (!Player) return;
  kx::Transform& t = transform();
  const kx::Vec3 player = Player->transform().position();
  Aircraft_Direction = player - t.position();
  // Levelled before the move, so the test of what lies ahead below uses the level heading unless
  // look_at turns the aircraft in this same step.
  t.set_local_rotation(kx::Quat::identity());
  // At speed 0.3 and a 1/60 s frame k is 0.005: a gap of 100 shrinks by 0.5, a gap of 40 by 0.2,
  // so the approach slows as it closes.
  const float k = Aircraft_Speed * kx::delta_time();
  t.translate({Aircraft_Direction.x * k, 0, Aircraft_Direction.z * k}, true);
  Distance = horizontal_gap();
  kx::log_debug("Aircraft distance " + std::to_string(Distance));
  // A gap of 45.1 leaves 0.1 and turns the aircraft; 44.9 leaves 4.9 and does not.
  if (std::fmod(Distance, kLookEvery) <= kLookWindow) t.look_at(player + kx::Vec3{0, kLookAbove, 0});
  if (kx::dot(Aircraft_Direction, t.forward()) > 0 && Distance > kTurnAwayWithin) return;
  invoke_repeating("GotoTargetOffset", kStep, kStep);
  cancel_invoke("GotoTarget");
}

void AircraftTest::GotoTargetOffset() {
  kx::Transform& t = transform();
  // Without an exit the first step falls through to the hand-over below, so the wait in GotoBase
  // still applies.
  if (!TargetPoint) {
    if (!told_no_exit_) {
      told_no_exit_ = true;
      kx::log_error(object().path() + ": AircraftTest.TargetPoint is not set; the run turns back at once");
    }
  } else {
    // Here the speed is units per step, not scaled by frame time: 0.3 every 0.01 s is about 30
    // units a second.
    t.set_position(kx::move_towards(t.position(), TargetPoint->transform().position(), Aircraft_Speed));
    if (kx::distance(t.local_position(), TargetPoint->transform().local_position()) > kAtExit) return;
  }
  start_routine("GotoBase");
  cancel_invoke("GotoTargetOffset");
}

kx::Routine AircraftTest::GotoBase() {
  co_await kx::wait_seconds(kWaitAtExit);
  kx::Transform& t = transform();
  if (SpawnPoints) {
    t.set_position(SpawnPoints->transform().position());
  } else if (!told_no_base_) {
    told_no_base_ = true;
    kx::log_error(object().path() + ": AircraftTest.SpawnPoints is not set; the next run starts where it is");
  }
  t.set_local_rotation(kx::Quat::identity());
  cancel_invoke("GotoTargetOffset");
  invoke_repeating("GotoTarget", kStep, kStep);
  ++runs;
}

void AircraftTest::DropBomb() {
  Distance = horizontal_gap();
  if (!Player || Distance > kDropReach) return;
  aircraft::spawn(Bomb, transform().position() - kx::Vec3{0, kBombBelow, 0}, kx::Quat::identity(), nullptr,
                  object());
}

void AircraftTest::ApplyDamage(int DamageValue) {
  // Hits after health has run out change neither the health nor the bar.
  if (Plane_Health <= 0) return;
  // Health may go below 0: 30 less a hit of 50 is -20, shown as 0 on the bar. The bar's share is
  // of a fixed 100, whatever health the scene sets.
  Plane_Health -= static_cast<float>(DamageValue);
  if (EnemyHealthBar* bar = EnemyHealthBar::myScript.get())
    bar->ShowBarPercentage(std::max(0.0f, Plane_Health) / 100.0f);
  if (Plane_Health <= 0) CrashLand();
}

void AircraftTest::CrashLand() {
  // CrashLand is also registered as an operation of its own, so the flag, not the health, keeps a
  // second call from adding another particle and push.
  if (crashed) return;
  crashed = true;
  aircraft::spawn(CrashParticle, transform().position(), kx::Quat::identity(), &transform(), object());
  kx::Rigidbody* body = object().get_component<kx::Rigidbody>();
  if (!body) body = object().add_component<kx::Rigidbody>();
  body->add_torque({1, 1, 0}, kx::ForceMode::Impulse);
  body->add_force({0, 0, 1}, kx::ForceMode::Impulse);
  cancel_invoke("DropBomb");
  cancel_invoke("GotoTarget");
  cancel_invoke("GotoTargetOffset");
  // A routine still waiting at the exit would otherwise move the wreck to the base and start
  // GotoTarget again.
  stop_routine("GotoBase");
  invoke("destroy_wreck", kDestroyAfterCrash);
}

void AircraftTest::destroy_wreck() {
  aircraft::leave_wave(object(), left_wave);
  object().destroy();
}

void AircraftTest::on_collision_enter(const kx::Collision& c) {
  // A further contact while the object is being destroyed would spawn a second explosion.
  if (object().destroying()) return;
  // Without contact points the explosion appears at the aircraft's own position, unrotated;
  // otherwise its up axis is turned to the first contact's normal.
  const kx::Vec3 at = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  const kx::Vec3 up = c.contacts.empty() ? kx::Vec3::up() : c.contacts.front().normal;
  aircraft::spawn(ExplosionTemplate, at, kx::Quat::from_to(kx::Vec3::up(), up), nullptr, object());
  cancel_invoke();
  aircraft::leave_wave(object(), left_wave);
  object().destroy();
}

// The timer and routine calls above use these names as strings, so a renamed method needs both
// places changed.
KX_COMPONENT(AircraftTest) {
  t.static_field("myScript", &AircraftTest::myScript);
  t.field("SpawnPoints", &AircraftTest::SpawnPoints);
  t.field("TargetPoint", &AircraftTest::TargetPoint);
  t.field("Bomb", &AircraftTest::Bomb);
  t.field("CrashParticle", &AircraftTest::CrashParticle);
  t.field("ExplosionTemplate", &AircraftTest::ExplosionTemplate);
  t.field("Player", &AircraftTest::Player);
  t.field("Plane_Health", &AircraftTest::Plane_Health);
  t.field("Bomb_Delay", &AircraftTest::Bomb_Delay);
  t.field("Aircraft_Speed", &AircraftTest::Aircraft_Speed);
  t.field("Distance", &AircraftTest::Distance);
  t.field("Aircraft_Direction", &AircraftTest::Aircraft_Direction);
  t.field("Start_Delay", &AircraftTest::Start_Delay);
  t.field("crashed", &AircraftTest::crashed);
  t.field("left_wave", &AircraftTest::left_wave);
  t.field("runs", &AircraftTest::runs);
  t.op("GotoTarget", &AircraftTest::GotoTarget);
  t.op("GotoTargetOffset", &AircraftTest::GotoTargetOffset);
  t.op("DropBomb", &AircraftTest::DropBomb);
  t.routine("GotoBase", &AircraftTest::GotoBase);
  t.op("ApplyDamage", &AircraftTest::ApplyDamage);
  t.op("CrashLand", &AircraftTest::CrashLand);
  t.op("destroy_wreck", &AircraftTest::destroy_wreck);
}
