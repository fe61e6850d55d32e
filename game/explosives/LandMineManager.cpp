/*
 * Two contact callbacks and a test key lead into Explosion_Call, which kicks the body and
 * schedules ExlosionActivate; that one passes the mine's own values to go_off_planted. The steps
 * are joined by invoke, which finds an operation by its name, so those strings must match the ones
 * registered at the end.
 */
#include "game/explosives/LandMineManager.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

void LandMineManager::on_create() {
  myScript = this;
}

void LandMineManager::on_update() {
  if (kx::input().test_key_down("l")) {
    kick(kTestKick);
    invoke("Explosion_Call", kTestDelaySeconds);
  }
}

void LandMineManager::on_collision_enter(const kx::Collision& c) {
  if (c.object && c.object->compare_tag("Player")) Explosion_Call();
}

// A trigger collider reports here and a solid one in on_collision_enter, so the mine reacts to the
// player with either kind.
void LandMineManager::on_trigger_enter(kx::Collider& other) {
  if (other.object().compare_tag("Player")) Explosion_Call();
}

void LandMineManager::kick(float strength) {
  kx::Rigidbody* body = object().get_component<kx::Rigidbody>();
  // A missing body costs only the jump: Explosion_Call still goes on to schedule the blast.
  if (!body) {
    kx::log_error(object().path() + ":LandMineManager has no Rigidbody to jump with");
    return;
  }
  body->add_force(kx::Vec3::up() * strength, kx::ForceMode::Impulse);
  body->add_torque(kx::Vec3::right() * strength, kx::ForceMode::Impulse);
}

void LandMineManager::Explosion_Call() {
  // The flag is only read here, so further touches during the fuse pass this test, kick again and
  // schedule again.
  if (Is_Exploded) return;
  kick(kKick);
  invoke("ExlosionActivate", kFuseSeconds);
}

void LandMineManager::ExlosionActivate() {
  using R = Blast::Rule;
  go_off_planted(LandMineExp_Radius, LandMineExp_Effect, LandMineExp_Lift,
                 {R::Push, R::Player, R::Enemy, R::Barrel, R::Mine}, LandMineExpParticle);
}

KX_COMPONENT(LandMineManager) {
  t.static_field("myScript", &LandMineManager::myScript);
  t.field("LandMineExp_Radius", &LandMineManager::LandMineExp_Radius);
  t.field("LandMineExp_Effect", &LandMineManager::LandMineExp_Effect);
  t.field("LandMineExp_Lift", &LandMineManager::LandMineExp_Lift);
  t.field("LandMineExpParticle", &LandMineManager::LandMineExpParticle);
  t.field("LandMine_Health", &LandMineManager::LandMine_Health);
  explosives::Explosive::add_fields(t);
  t.op("Explosion_Call", &LandMineManager::Explosion_Call);
  t.op("ExlosionActivate", &LandMineManager::ExlosionActivate);
}
