/*
 * Turns held fire into barrel spin, spin into shots, and the first shot into running heat. The
 * spin is negative while the barrels turn and returns to 0 through a chain of delayed
 * GunDownRotate calls, which VulcanFire breaks by cancelling them. Heat is counted separately in
 * on_update, which locks the gun through Is_VulcanCanFire until the delayed MakeTrueVulcanFire
 * opens it again.
 */
#include "game/thirdperson/VulcanManager.h"

#include "engine/animation/animator.h"
#include "engine/core/clock.h"
#include "engine/scene/camera.h"
#include "game/mission/WeaponManger.h"
#include "game/thirdperson/PlayAreaManager.h"

void VulcanManager::on_create() {
  myScript = this;
}

void VulcanManager::set_firing_flag(bool on) {
  if (kx::Animator* anim = Vulcan_Gun ? Vulcan_Gun->get_component<kx::Animator>() : nullptr)
    anim->set_bool("Is_Firing", on);
}

void VulcanManager::show_buttons(bool on) {
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) {
    kx::set_active(area->Btn_Reload, on);
    kx::set_active(area->Btn_FireBottle, on);
    kx::set_active(area->Btn_Grenade, on);
  }
}

void VulcanManager::ActivateVulcan() {
  if (kx::Camera* cam = Vulcan_Camera ? Vulcan_Camera->get_component<kx::Camera>() : nullptr)
    cam->set_enabled(true);
  kx::set_active(Vulcan_GunDummy, false);
  kx::set_active(Vulcan_Gun, true);
  show_buttons(false);
  Is_VulcanActive = true;
}

void VulcanManager::DeactivateVulcan() {
  if (kx::Camera* cam = Vulcan_Camera ? Vulcan_Camera->get_component<kx::Camera>() : nullptr)
    cam->set_enabled(false);
  kx::set_active(Vulcan_GunDummy, true);
  kx::set_active(Vulcan_Gun, false);
  show_buttons(true);
  Is_VulcanActive = false;
  GunDownRotate();
}

void VulcanManager::VulcanFire() {
  // This test has to stay ahead of the cancel_invoke below: during a cool-down that call would
  // also drop the pending MakeTrueVulcanFire, and the gun would stay locked.
  if (!Is_VulcanCanFire) return;
  if (ValueInc > kSpinMax) ValueInc -= kSpinStep;
  // The comparison is strict: a spin of -100 does not fire yet, -105 does.
  if (ValueInc < kSpinToFire) {
    if (WeaponManger* gun = Vulcan_Gun ? Vulcan_Gun->get_component<WeaponManger>() : nullptr) {
      gun->Firing();
      ++Shots;
    }
    // The animation and the heat start even when Vulcan_Gun carries no weapon; only the shot and
    // its count depend on one.
    set_firing_flag(true);
    Is_VulcanFiring = true;
  }
  cancel_invoke();
}

void VulcanManager::GunDownRotate() {
  // Books itself again until the spin is no longer negative. A step from -5 gives 10, and the call
  // after it puts that back to 0.
  if (ValueInc < 0) {
    ValueInc += kSpinDownStep;
    invoke("GunDownRotate", kSpinDownSeconds);
  } else {
    ValueInc = 0;
  }
  // Cleared on the first step already, so the firing animation ends at release and not when the
  // barrels stop.
  set_firing_flag(false);
}

void VulcanManager::MakeTrueVulcanFire() {
  Is_VulcanCanFire = true;
  // Refilling the heat is also what lets on_update count again.
  HeatTime = kHeatAfterCooling;
}

void VulcanManager::MakeFalseVulcanFire() {
  Is_VulcanCanFire = false;
}

void VulcanManager::on_update() {
  // Once the heat is used up this returns early, so one overheating orders one cool-down and not a
  // new one each frame.
  if (!Is_VulcanFiring || HeatTime <= 0) return;
  HeatTime -= kx::delta_time();
  if (HeatTime <= 0) {
    Is_VulcanCanFire = false;
    GunDownRotate();
    invoke("MakeTrueVulcanFire", CoolDownTime);
  }
}

KX_COMPONENT(VulcanManager) {
  t.static_field("myScript", &VulcanManager::myScript);
  t.field("Vulcan_Gun", &VulcanManager::Vulcan_Gun);
  t.field("Vulcan_GunDummy", &VulcanManager::Vulcan_GunDummy);
  t.field("Vulcan_Camera", &VulcanManager::Vulcan_Camera);
  t.field("Is_VulcanActive", &VulcanManager::Is_VulcanActive);
  t.field("HeatTime", &VulcanManager::HeatTime);
  t.field("CoolDownTime", &VulcanManager::CoolDownTime);
  t.field("Is_VulcanCanFire", &VulcanManager::Is_VulcanCanFire);
  t.field("Is_VulcanFiring", &VulcanManager::Is_VulcanFiring);
  t.field("ValueInc", &VulcanManager::ValueInc);
  t.field("Shots", &VulcanManager::Shots);
  t.op("ActivateVulcan", &VulcanManager::ActivateVulcan);
  t.op("DeactivateVulcan", &VulcanManager::DeactivateVulcan);
  t.op("VulcanFire", &VulcanManager::VulcanFire);
  t.op("GunDownRotate", &VulcanManager::GunDownRotate);
  t.op("MakeTrueVulcanFire", &VulcanManager::MakeTrueVulcanFire);
  t.op("MakeFalseVulcanFire", &VulcanManager::MakeFalseVulcanFire);
}
