/*
 * Runs the first level's tutorial as a chain: each Hide step but the last clears its hint and
 * starts the next Show step, in the order swipe, move, crouch, fire. on_start begins the chain,
 * and calls from outside move it on, guided by the Is_ flags that tell which hint may be ended.
 * Each Show step switches on the controls its hint needs through PlayAreaManager::myScript. That
 * handle is tested at every use, so without a play area the hints and flags still advance.
 */
#include "game/thirdperson/HelpManager.h"

#include "game/thirdperson/LevelManager.h"
#include "game/thirdperson/PlayAreaManager.h"

namespace {
// Switches an object itself, or the object that owns a component, so one call serves both kinds of
// handle. An empty handle is skipped, so a scene may leave out a hint or a control.
template <class T>
void show(const kx::Handle<T>& h, bool on) {
  if (T* c = h.get()) {
    if constexpr (std::is_same_v<T, kx::Object>)
      c->set_active(on);
    else
      c->object().set_active(on);
  }
}

// The play area's sticks, buttons and scope overlay that the first hint hides.
void show_first_controls(bool on) {
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  if (!area) return;
  show(area->JoyStick_Movement, on);
  show(area->JoyStick_Fire, on);
  // The braced list gives all these member pointers one type, so a control with another handle
  // type needs its own show call.
  for (auto b :
       {&PlayAreaManager::Btn_Sniper, &PlayAreaManager::Btn_Grenade, &PlayAreaManager::Btn_FireBottle,
        &PlayAreaManager::Btn_Bazooka, &PlayAreaManager::Btn_Reload, &PlayAreaManager::SniperScope})
    show(area->*b, on);
}
}  // namespace

void HelpManager::on_create() {
  myScript = this;
  // Hidden before on_start, because only the tutorial's first step shows it again.
  show(ColliderObj, false);
}

void HelpManager::on_start() {
  // Without this object on_start changes nothing, and Is_HelpNeed keeps its scene value.
  if (!ColliderObj) return;
  LevelManager* levels = LevelManager::myScript.get();
  if (levels && levels->SelectedLevel == 1) {
    Is_HelpNeed = true;
    // This hides the touch pad too, and the next call switches it straight back on because the
    // swipe hint needs it.
    OffAllControls();
    ShowHelp_SwipeRotate();
  } else {
    Is_HelpNeed = false;
  }
}

void HelpManager::OffAllControls() {
  show_first_controls(false);
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) show(area->TouchPad, false);
}

void HelpManager::ShowHelp_SwipeRotate() {
  show(ColliderObj, true);
  Is_SwipeToRotHelp = true;
  // Raised here already, since ShowHelp_MoveJoy shows its hint without setting a flag of its own.
  Is_MoveJoyStickHelp = true;
  PlayAreaManager* area = PlayAreaManager::myScript.get();
  if (area) show(area->TouchPad, true);
  show_first_controls(false);
  show(SwipeToRotateHelpObj, true);
}

void HelpManager::HideHelp_SwipeRotate() {
  Is_SwipeToRotHelp = false;
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) show(area->TouchPad, true);
  show(SwipeToRotateHelpObj, false);
  ShowHelp_MoveJoy();
}

void HelpManager::ShowHelp_MoveJoy() {
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) {
    show(area->TouchPad, true);
    show(area->JoyStick_Movement, true);
  }
  show(MoveJoyHelpObj, true);
}

void HelpManager::HideHelp_MoveJoy() {
  Is_MoveJoyStickHelp = false;
  show(MoveJoyHelpObj, false);
  Is_CrocuhHelp = true;
  ShowHelp_Crouch();
}

void HelpManager::ShowHelp_Crouch() {
  show(CrouchHelpObj, true);
}

void HelpManager::HideHelp_Crouch() {
  show(CrouchHelpObj, false);
  Is_CrocuhHelp = false;
  Is_FireHelp = true;
  ShowHelp_Fire();
  // The object stays on through the swipe, move and crouch hints and goes away as the fire hint
  // opens.
  show(ColliderObj, false);
}

// Brings back the fire stick and the reload button. The sniper, grenade, bottle and bazooka
// buttons and the scope are not switched on again by this chain.
void HelpManager::ShowHelp_Fire() {
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) {
    show(area->JoyStick_Fire, true);
    show(area->Btn_Reload, true);
  }
  show(FireHelpObj, true);
}

void HelpManager::HideHelp_Fire() {
  Is_FireHelp = false;
  show(FireHelpObj, false);
}

// HelpZone reads flags and calls steps by these strings, so a renamed entry must also be renamed
// in the zones' op and while_flag values.
KX_COMPONENT(HelpManager) {
  t.static_field("myScript", &HelpManager::myScript);
  t.field("Is_HelpNeed", &HelpManager::Is_HelpNeed);
  t.field("SwipeToRotateHelpObj", &HelpManager::SwipeToRotateHelpObj);
  t.field("MoveJoyHelpObj", &HelpManager::MoveJoyHelpObj);
  t.field("CrouchHelpObj", &HelpManager::CrouchHelpObj);
  t.field("FireHelpObj", &HelpManager::FireHelpObj);
  t.field("Is_SwipeToRotHelp", &HelpManager::Is_SwipeToRotHelp);
  t.field("Is_MoveJoyStickHelp", &HelpManager::Is_MoveJoyStickHelp);
  t.field("Is_CrocuhHelp", &HelpManager::Is_CrocuhHelp);
  t.field("Is_FireHelp", &HelpManager::Is_FireHelp);
  t.field("ColliderObj", &HelpManager::ColliderObj);
  t.op("OffAllControls", &HelpManager::OffAllControls);
  t.op("ShowHelp_SwipeRotate", &HelpManager::ShowHelp_SwipeRotate);
  t.op("HideHelp_SwipeRotate", &HelpManager::HideHelp_SwipeRotate);
  t.op("ShowHelp_MoveJoy", &HelpManager::ShowHelp_MoveJoy);
  t.op("HideHelp_MoveJoy", &HelpManager::HideHelp_MoveJoy);
  t.op("ShowHelp_Crouch", &HelpManager::ShowHelp_Crouch);
  t.op("HideHelp_Crouch", &HelpManager::HideHelp_Crouch);
  t.op("ShowHelp_Fire", &HelpManager::ShowHelp_Fire);
  t.op("HideHelp_Fire", &HelpManager::HideHelp_Fire);
}
