/*
 * Carries an enemy's throw from the hand to the landing in stages: activation makes the copy and
 * clears its flag, a delayed check lets it go, and a routine flies it until its blast is called.
 * Grenade and fire bomb pass through the same stages with their own flags, handles and routines,
 * but share the target, the flight settings, DistNew and Throws. After a throw the flag is set
 * again by the copy's Enemy_GranadeExplosion, not here.
 */
#include "game/explosives/Enemy_GranedeManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/explosives/Enemy_GranadeExplosion.h"
#include "game/explosives/Throw.h"
#include "game/thirdperson_ai/EnemyShooting.h"
#include "game/thirdperson_ai/EnemyStatus.h"

void Enemy_GranedeManager::on_start() {
  Is_GrenadeReady = true;
  Is_PetrolBombReady = true;
  EnemyShooting_Script = object().get_component<EnemyShooting>();
  EnemyStatus_Script = object().get_component<EnemyStatus>();
  Target = kx::engine().find_with_tag("Player");
  // Logged but not fatal: without a target, flight aims at the copy's own position.
  if (!Target)
    kx::log_error(object().path() + ":Enemy_GranedeManager finds no object tagged \"Player\" to throw at");
}

void Enemy_GranedeManager::Enemy_GrenadeActivate() {
  const EnemyStatus* status = EnemyStatus_Script.get();
  if (!status) return;
  // The copy is first made at GrenadePos for either kind, then hung in the hand.
  if (status->With_Grenade) {
    kx::Object* copy = explosives::copy_into_hand(GrenadeObj, GrenadePos.get(), GrenadeParent.get());
    // Returning before the flag is cleared keeps the soldier ready when no copy could be made, and
    // Throws does not count the attempt.
    if (!copy) return;
    Is_GrenadeReady = false;
    CloneGrenadeObj = copy;
    ++Throws;
    // Found by name after the delay, so the string must match the op registered below.
    invoke("CheckDestFor_Grenade", kReleaseSeconds);
  } else if (status->With_PetrolBomb) {
    kx::Object* copy = explosives::copy_into_hand(PetrolBombObj, GrenadePos.get(), PetrolBombParent.get());
    if (!copy) return;
    Is_PetrolBombReady = false;
    ClonePetrolBombObj = copy;
    ++Throws;
    invoke("CheckDestFor_PetrolBomb", kReleaseSeconds);
  }
}

// Shared by both kinds. `node` records the object that is now flying, while the flight itself
// follows `copy`, so `routine` must name the flight that reads the same handle: CloneGrenadeObj
// goes with SimulateProjectile_Grenade, ClonePetrolBombObj with SimulateProjectile_PetroleBomb.
void Enemy_GranedeManager::release(kx::Handle<kx::Object>& copy, kx::Handle<kx::Object>& node,
                                   const char* routine) {
  kx::Object* o = copy.get();
  // The copy may have been removed during the 0.6 s in the hand; then no flight starts.
  if (!o) return;
  explosives::release(*o);
  node = o;
  explosives::set_trail_time(*o, kTrailSeconds);
  start_routine(routine);
}

void Enemy_GranedeManager::CheckDestFor_Grenade() {
  release(CloneGrenadeObj, myTransform_G, "SimulateProjectile_Grenade");
}

void Enemy_GranedeManager::CheckDestFor_PetrolBomb() {
  release(ClonePetrolBombObj, myTransform_P, "SimulateProjectile_PetroleBomb");
}

// Takes the address of a handle rather than an object, so that the flight can look the copy up
// again as it goes. The address must stay valid as long as the routine runs; both callers pass a
// field of this component.
kx::Routine Enemy_GranedeManager::flight(kx::Handle<kx::Object>* copy) {
  // Where the player stands when the flight begins (a lost player: where the copy is).
  return explosives::fly({.copy = copy,
                          .aim =
                              [this, copy] {
                                if (kx::Object* player = Target.get()) return player->transform().position();
                                // Reads the copy without a check, so it relies on the copy
                                // existing when the aim is asked for.
                                return copy->get()->transform().position();
                              },
                          .range = RangeValue,
                          .angle = firingAngle,
                          .gravity = gravity,
                          .distance_flown = &DistNew,
                          .wait_for_missing_copy = true,
                          .land =
                              [](kx::Object& o) {
                                // Looked up on the landed object itself, which lets one landing
                                // serve both templates. Without the component nothing blows up and
                                // the error is logged.
                                if (Enemy_GranadeExplosion* blast = o.get_component<Enemy_GranadeExplosion>())
                                  blast->Explosion_Call();
                                else
                                  kx::log_error(o.path() + " has no Enemy_GranadeExplosion to blow up with");
                              }});
}

kx::Routine Enemy_GranedeManager::SimulateProjectile_Grenade() {
  return flight(&CloneGrenadeObj);
}

kx::Routine Enemy_GranedeManager::SimulateProjectile_PetroleBomb() {
  return flight(&ClonePetrolBombObj);
}

KX_COMPONENT(Enemy_GranedeManager) {
  t.field("Is_GrenadeReady", &Enemy_GranedeManager::Is_GrenadeReady);
  t.field("Is_PetrolBombReady", &Enemy_GranedeManager::Is_PetrolBombReady);
  t.field("GrenadeObj", &Enemy_GranedeManager::GrenadeObj);
  t.field("PetrolBombObj", &Enemy_GranedeManager::PetrolBombObj);
  t.field("GrenadePos", &Enemy_GranedeManager::GrenadePos);
  t.field("PetrolBombPos", &Enemy_GranedeManager::PetrolBombPos);
  t.field("GrenadeParent", &Enemy_GranedeManager::GrenadeParent);
  t.field("PetrolBombParent", &Enemy_GranedeManager::PetrolBombParent);
  t.field("CloneGrenadeObj", &Enemy_GranedeManager::CloneGrenadeObj);
  t.field("ClonePetrolBombObj", &Enemy_GranedeManager::ClonePetrolBombObj);
  t.field("Target", &Enemy_GranedeManager::Target);
  t.field("myTransform_G", &Enemy_GranedeManager::myTransform_G);
  t.field("myTransform_P", &Enemy_GranedeManager::myTransform_P);
  t.field("firingAngle", &Enemy_GranedeManager::firingAngle);
  t.field("gravity", &Enemy_GranedeManager::gravity);
  t.field("RangeValue", &Enemy_GranedeManager::RangeValue);
  t.field("EnemyShooting_Script", &Enemy_GranedeManager::EnemyShooting_Script);
  t.field("EnemyStatus_Script", &Enemy_GranedeManager::EnemyStatus_Script);
  t.field("DistNew", &Enemy_GranedeManager::DistNew);
  t.field("Throws", &Enemy_GranedeManager::Throws);
  t.op("Enemy_GrenadeActivate", &Enemy_GranedeManager::Enemy_GrenadeActivate);
  t.op("CheckDestFor_Grenade", &Enemy_GranedeManager::CheckDestFor_Grenade);
  t.op("CheckDestFor_PetrolBomb", &Enemy_GranedeManager::CheckDestFor_PetrolBomb);
  t.routine("SimulateProjectile_Grenade", &Enemy_GranedeManager::SimulateProjectile_Grenade);
  // Spelt PetroleBomb, unlike the PetrolBomb of the fields; CheckDestFor_PetrolBomb passes this
  // exact string, so change both together.
  t.routine("SimulateProjectile_PetroleBomb", &Enemy_GranedeManager::SimulateProjectile_PetroleBomb);
}
