/*
 * Flies an enemy aircraft through approach, hover and crash by repeating timed steps. on_start
 * schedules DroneFly, which moves the body until the player is near or the way is done, then swaps
 * itself for DroneShooting and DroneFlywhenShoot. mvTempPos carries the last approach point over
 * to the hover as its centre. ApplyDamage leads to CrashLand, which cancels the steps before
 * physics takes over and calls the kind's hooks.
 */
#include "game/aircraft/Rotorcraft.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/layers.h"
#include "game/aircraft/wave_exit.h"
#include "game/thirdperson/EnemyHealthBar.h"
#include "game/thirdperson/PlayerManager.h"

kx::Vec3 Rotorcraft::LinearMove(kx::Vec3 pStart, kx::Vec3 pEnd, float pTime) {
  return pStart + (pEnd - pStart) * pTime;
}

kx::Transform* Rotorcraft::body() const {
  return Body ? &Body->transform() : nullptr;
}

void Rotorcraft::on_start() {
  if (kx::Object* p = kx::engine().find_with_tag("Player")) PlayerPos = p;
  if (!Body) kx::log_error(object().path() + ": the body that flies is not set");
  mvStartPos = body() ? body()->position() : transform().position();
  mvTempPos = mvStartPos;
  currentPosition = {0, 0, 0};
  counter = 0;
  invoke_repeating("DroneFly", StartDelay, kFlyTick);
}

float Rotorcraft::sway(size_t curve) const {
  return curve < mAnimationCurves.size() ? mAnimationCurves[curve].evaluate(mfCurvetime1) : 0;
}

void Rotorcraft::DroneFly() {
  kx::Transform* b = body();
  if (!b || !PlayerPos) return;
  const kx::Vec3 player = PlayerPos->transform().position();
  if (kind_.turns_on_approach) b->look_at(player);
  Dist = kx::distance(player, transform().position());
  // IsShooting is true until shooting has begun, so the switch happens once. The tick still goes
  // on below, and if mfTime stays within 1 it makes one last move that sets the hover centre.
  if ((mfTime >= 1 || Dist <= OffsetDistance) && IsShooting) {
    invoke_repeating("DroneShooting", kShotEvery, kShotEvery);
    invoke_repeating("DroneFlywhenShoot", kHoverTick, kHoverTick);
    IsShooting = false;
    cancel_invoke("DroneFly");
  }
  mfTime += Speed;
  if (mfTime > 1) return;
  // The point is worked out afresh from the start and the player's present position, so the sway
  // added below does not pile up from tick to tick. With the default Speed and a second step of
  // 0.001, progress grows by about 0.006 a tick.
  b->set_position(LinearMove(mvStartPos, player, mfTime));
  mvTempPos = b->position();
  mfTime += second_step(mfTime);
  if (mAnimationCurves.size() < 2 && !told_curves_) {
    told_curves_ = true;
    kx::log_error(object().path() + ": mAnimationCurves needs two curves (sideways, vertical), has " +
                  std::to_string(mAnimationCurves.size()));
  }
  mvTempPos.y += kSwayScale * sway(1);
  mvTempPos.x += kSwayScale * sway(0);
  mfCurvetime1 += kCurveStep;
  b->set_position(mvTempPos);
}

void Rotorcraft::DroneFlywhenShoot() {
  kx::Transform* b = body();
  if (!b) return;
  if (PlayerPos) b->look_at(PlayerPos->transform().position());
  // mvTempPos no longer changes, so the swing stays round one point. With the default offsets 6
  // and 2, counter 0 gives x 0 and z 2, and a quarter turn gives x 3 and z 0.
  startPosition = mvTempPos;
  counter += ShootHoverspeed * kx::delta_time();
  const float r = SideHoverMovementOffset / 2;
  const float x = r * std::sin(counter);
  // sqrt(r^2 - x^2) / (r / Forward), which is Forward * |cos(counter)|.
  const float z = ForwardHoverMovementOffset * std::fabs(std::cos(counter));
  currentPosition = {x, 0, z};
  b->set_position(startPosition + currentPosition);
}

void Rotorcraft::show_at(const kx::Handle<kx::Object>& muzzle, bool tracer) {
  if (!muzzle) return;
  kx::Transform& at = muzzle->transform();
  auto copy = [&](const std::string& name, bool level) {
    if (name.empty()) return;
    // A template that fails is logged here, and the shot still counts.
    try {
      kx::Object* o = kx::engine().instantiate_template(name, &at);
      o->transform().set_local_position({0, 0, 0});
      if (level) o->transform().set_local_rotation(kx::Quat::identity());
    } catch (const std::exception& e) {
      kx::log_error(object().path() + ": template \"" + name + "\": " + e.what());
    }
  };
  // The helicopter shows the tracer first, the drone the flash: the order does not show.
  if (tracer) copy(Bullet, false);
  copy(Muzzle_Effect, true);
}

void Rotorcraft::DroneShooting() {
  const float u = kx::random().range(-Player_Offset, Player_Offset);
  // The shift is along the world's x axis, whichever way the aircraft faces.
  const kx::Vec3 origin = transform().position() + kx::Vec3{1, 0, 0} * u;
  const int mask = kx::kDefaultQueryLayers & ~kx::layer_mask({"Enemy"});
  if (!kx::physics::raycast(origin, transform().forward(), hit, kShotReach, mask, kx::QueryTriggers::Ignore))
    return;
  show_at(Bullet_Pos1, kind_.tracer_at_1);
  show_at(Bullet_Pos2, kind_.tracer_at_2);
  PlayerManager* player = PlayerManager::myScript.get();
  if (hit.object && hit.object->compare_tag("Player") && player && player->PlayerHealth > 0) {
    kx::log_info(kind_.hit_line);
    player->PlayerDamage(kind_.damage * kx::random().range(0, 1));
  }
}

// A blow of 50 at Health 30 leaves -20: the bar shows 0 and the aircraft crashes. Later blows end
// at the first check.
void Rotorcraft::ApplyDamage(int DamageValue) {
  if (Health <= 0) return;
  Health -= static_cast<float>(DamageValue);
  if (EnemyHealthBar* bar = EnemyHealthBar::myScript.get())
    bar->ShowBarPercentage(std::max(0.0f, Health) / 100.0f);
  if (Health <= 0) CrashLand();
}

void Rotorcraft::CrashLand() {
  if (crashed) return;
  crashed = true;
  // Without this the hover step would keep setting the position against the rigid body.
  cancel_invoke();
  aircraft::spawn(CrashParticle, transform().position(), kx::Quat::identity(), &transform(), object());
  crash_physics();
  aircraft::leave_wave(object(), left_wave);
  drop_marker();
}
