/*
 * Keeps a soldier's health and turns hits into a hurt state with a delayed return, or into a
 * death. ApplyDamage is the entry: it runs EnemyHurt first, then, if health has run out, picks a
 * death state and calls EnemyDeadEffect, whose tween ends in DestroyEnemy. The order matters
 * because the death state is chosen from what EnemyHurt has just written to CurrentEnemyState.
 * Delayed calls and tween callbacks find their methods by the names registered at the end.
 */
#include "game/thirdperson_ai/EnemyStatus.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/minimap.h"
#include "engine/scene/renderer.h"
#include "engine/tween/tween.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/Level_Info.h"
#include "game/thirdperson_ai/EnemyPatrol.h"
#include "game/thirdperson_ai/EnemyShooting.h"

using St = EnemyStatus::EnemyState;

#define KX_ENEMY_STATE_NAME(name) #name,

namespace {
constexpr const char* kStateNames[] = {KX_ENEMY_STATES(KX_ENEMY_STATE_NAME)};
// Names and enumerators come from one list, so what this catches is a state added after
// CrouchDeath: kStateCount is CrouchDeath + 1 = 23, and a 24th name stops the build until that
// constant follows the new last state.
static_assert(std::size(kStateNames) == EnemyStatus::kStateCount);
}  // namespace

const char* EnemyStatus::state_name(int s) {
  // The range test guards the array read: 22 gives "CrouchDeath", while -1 or 23 gives "(none)".
  return is_state(s) ? kStateNames[s] : "(none)";
}

bool EnemyStatus::is_death_state(int s) {
  switch (static_cast<St>(s)) {
    case St::NormalDeath:
    case St::HeadshotDeath:
    case St::CrouchHeadshot:
    case St::CrouchDeath:
      return true;
    default:
      return false;
  }
}

// The two crouched death states belong here because ApplyDamage asks again on later hits; without
// them a soldier in CrouchDeath would switch to a standing death.
bool EnemyStatus::is_crouched_state(int s) {
  switch (static_cast<St>(s)) {
    case St::CrouchFire:
    case St::CrouchReload:
    case St::CrouchHeadshot:
    case St::CrouchHit:
    case St::CrouchDeath:
      return true;
    default:
      return false;
  }
}

void EnemyStatus::on_create() {
  // One static handle serves all soldiers: each creation overwrites it, so it names the one
  // created last.
  myScript = this;
  currentHealth = MaxHealth;
  find_siblings();
  if (EnemyMeshs.size() <= static_cast<size_t>(kDeadMesh))
    kx::log_error(object().path() + ":EnemyStatus.EnemyMeshs has " + std::to_string(EnemyMeshs.size()) +
                  " model variants; it needs three, entry 2 the body shown after death");
}

void EnemyStatus::on_start() {
  Player = kx::engine().find_with_tag("Player");
  find_siblings();
}

// Fills only empty handles, so one already set is kept. on_start repeats the call to pick up a
// sibling that on_create did not find.
void EnemyStatus::find_siblings() {
  if (!EnemyPatrol_Script) EnemyPatrol_Script = object().get_component<EnemyPatrol>();
  if (!EnemyShoot_Script) EnemyShoot_Script = object().get_component<EnemyShooting>();
}

void EnemyStatus::halt_agent(bool halt) {
  if (EnemyPatrol* patrol = EnemyPatrol_Script.get()) patrol->halt(halt);
}

void EnemyStatus::ApplyDamage(float amount, int ValueFrom) {
  if (currentHealth > 0) {
    currentHealth -= amount;
    // Runs before the death test, so the killing hit changes the state too: CrouchFire becomes
    // CrouchHit and ends in a crouched death, while Crouch becomes Hurt and ends in a standing
    // one. From 100 health, a hit of 40 leaves 60 and returns below; a further 70 leaves -10 and
    // goes on to the death part.
    EnemyHurt();
    if (currentHealth > 0) return;
  } else {
    currentHealth = 0;
  }
  const bool crouched = is_crouched_state(state());
  if (ValueFrom == 1) {
    set_state(crouched ? St::CrouchHeadshot : St::HeadshotDeath);
    EnemyDeadEffect();
    // Later head hits pass through here again; the flag holds the soldier to one head-shot count.
    if (!Is_OneTime) {
      Is_OneTime = true;
      if (GameManager* gm = GameManager::myScript.get()) ++gm->HeadShotCount;
    }
  } else {
    set_state(crouched ? St::CrouchDeath : St::NormalDeath);
    EnemyDeadEffect();
  }
  if (EnemyPatrol* patrol = EnemyPatrol_Script.get()) {
    patrol->halt(true);
    patrol->hold_position();
  }
  if (EnemyShooting* shooting = EnemyShoot_Script.get()) {
    shooting->stop_all_routines();
    shooting->CancelShootInvoke();
  }
  if (EnemyPatrol* patrol = EnemyPatrol_Script.get()) patrol->Cancel_Goto_Invoke();
}

void EnemyStatus::EnemyHurt() {
  switch (CurrentEnemyState) {
    case St::StandReload:
    case St::CrouchReload:
    case St::Hurt:
    case St::StandReloadforFR:
    case St::G_Throw:
    case St::CrouchHit:
      break;
    case St::CrouchFire:
      set_state(St::CrouchHit);
      break;
    default:
      set_state(St::Hurt);
      halt_agent(true);
      break;
  }
  // Scheduled for the kept states and the killing hit as well. An earlier call is not cancelled,
  // so hits at 0 s and 0.3 s return at 0.8 s and 1.1 s.
  invoke("CheckPrvStateFromHurt", kHurtSeconds);
}

void EnemyStatus::CheckPrvStateFromHurt() {
  // TmpState and EnemyState expand the same list, so equal numbers mean the same state. This class
  // reads TempState but does not write it.
  const auto temp = static_cast<St>(TempState);
  if (temp == St::IdleWalk || temp == St::Idle) {
    if (Level_Info* waves = Level_Info::myScript.get()) waves->MakingAlertEnemy();
    halt_agent(false);
  } else if (temp == St::Hurt) {
    // A second hit: the first one's return has been made already.
  } else if (currentHealth > 0) {
    // The health test above keeps a late call from replacing a death state here. StandFireforFR
    // and G_Throw get their state back but leave the agent as it is.
    CurrentEnemyState = temp;
    if (temp != St::StandFireforFR && temp != St::G_Throw) halt_agent(false);
  }
}

void EnemyStatus::EnemyDeadEffect() {
  ChangeMeshTo(kDeadMesh);
  for (kx::MinimapMarker* marker : object().get_components_in_children<kx::MinimapMarker>(true))
    marker->set_enabled(false);
  // Both callbacks are looked up by name, so renaming either method must also change its
  // registration below.
  kx::Tween::value_to(object(), 1, 0, kFadeSeconds,
                      {.ease = "spring",
                       .delay = kFadeDelay,
                       .on_update = "AlphaShaderValue",
                       .on_complete = "DestroyEnemy",
                       .on_complete_target = &object()});
  // Entries are matched by object, so a repeated death finds nothing more to remove.
  if (Level_Info* waves = Level_Info::myScript.get())
    std::erase_if(waves->Enemies_in_Wave,
                  [this](const kx::Handle<kx::Object>& h) { return h.get() == &object(); });
  SetTotalKills();
}

void EnemyStatus::ChangeMeshTo(int Value) {
  for (size_t i = 0; i < EnemyMeshs.size(); ++i) kx::set_active(EnemyMeshs[i], static_cast<int>(i) == Value);
}

void EnemyStatus::SetTotalKills() {
  if (Is_OnlyOnce) return;
  // Set before the lookup, so a death without a GameManager stays uncounted even if a later hit
  // comes through here.
  Is_OnlyOnce = true;
  if (GameManager* gm = GameManager::myScript.get()) ++gm->TotalKills;
}

void EnemyStatus::AlphaShaderValue(float Value) {
  if (EnemyMeshs.size() > static_cast<size_t>(kDeadMesh))
    if (kx::Object* body = EnemyMeshs[kDeadMesh].get())
      for (kx::Renderer* r : body->get_components_in_children<kx::Renderer>(true))
        for (kx::Material& m : r->materials) m.color.a = Value;
  // Stands outside the tests above, so the gun is hidden even when there is no fallen body to
  // fade.
  kx::set_active(EnemyGun, false);
}

void EnemyStatus::DestroyEnemy() {
  object().destroy();
}

KX_ENUM(EnemyStatus::EnemyState, KX_ENEMY_STATES(KX_ENEMY_STATE_NAME));
KX_ENUM(EnemyStatus::PrevState, KX_ENEMY_STATES(KX_ENEMY_STATE_NAME));
KX_ENUM(EnemyStatus::NextState, KX_ENEMY_STATES(KX_ENEMY_STATE_NAME));
KX_ENUM(EnemyStatus::TmpState, KX_ENEMY_STATES(KX_ENEMY_STATE_NAME));
// These names are written by hand and must keep the value order of ET, where HardEnemy is 1 and
// MediumEnemy is 2.
KX_ENUM(EnemyStatus::ET, "NormalEnemy", "HardEnemy", "MediumEnemy", "Boss");

KX_COMPONENT(EnemyStatus) {
  t.static_field("myScript", &EnemyStatus::myScript);
  t.static_field("IsAlerted", &EnemyStatus::IsAlerted);
  t.field("Player", &EnemyStatus::Player);
  t.field("MaxHealth", &EnemyStatus::MaxHealth);
  t.field("currentHealth", &EnemyStatus::currentHealth);
  t.field("CurrentEnemyState", &EnemyStatus::CurrentEnemyState);
  t.field("PreviousEnemyState", &EnemyStatus::PreviousEnemyState);
  t.field("NextEnemyState", &EnemyStatus::NextEnemyState);
  t.field("TempState", &EnemyStatus::TempState);
  t.field("EnemyTypes", &EnemyStatus::EnemyTypes);
  t.field("EnemyName", &EnemyStatus::EnemyName);
  t.field("No_of_Bullets", &EnemyStatus::No_of_Bullets);
  t.field("BulletDamagePower", &EnemyStatus::BulletDamagePower);
  t.field("With_Grenade", &EnemyStatus::With_Grenade);
  t.field("With_PetrolBomb", &EnemyStatus::With_PetrolBomb);
  t.field("EnemyPatrol_Script", &EnemyStatus::EnemyPatrol_Script);
  t.field("EnemyShoot_Script", &EnemyStatus::EnemyShoot_Script);
  t.field("EnemyMeshs", &EnemyStatus::EnemyMeshs);
  t.field("EnemyGun", &EnemyStatus::EnemyGun);
  t.field("Is_OneTime", &EnemyStatus::Is_OneTime);
  t.field("Is_OnlyOnce", &EnemyStatus::Is_OnlyOnce);
  // Writing this property only stores the number: setting it to 0 starts no death handling until
  // the next ApplyDamage.
  t.property("CurrentHealth", &EnemyStatus::CurrentHealth, &EnemyStatus::set_CurrentHealth);
  t.op("ApplyDamage", &EnemyStatus::ApplyDamage);
  t.op("EnemyHurt", &EnemyStatus::EnemyHurt);
  t.op("CheckPrvStateFromHurt", &EnemyStatus::CheckPrvStateFromHurt);
  t.op("EnemyDeadEffect", &EnemyStatus::EnemyDeadEffect);
  t.op("ChangeMeshTo", &EnemyStatus::ChangeMeshTo);
  t.op("SetTotalKills", &EnemyStatus::SetTotalKills);
  t.op("AlphaShaderValue", &EnemyStatus::AlphaShaderValue);
  t.op("DestroyEnemy", &EnemyStatus::DestroyEnemy);
}
