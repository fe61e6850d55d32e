/*
 * Connects the on-screen controls and keys of the play area to the player, the weapons and the
 * panels. A fire press goes to one of three weapons, tried in the order manned Vulcan, carried
 * gun, sniper, and on_update repeats the shot while Is_OnFireButton stays set. Weapons handled by
 * other subsystems are reached by name through Peers. The revive countdown, the reload ring and
 * the completion counters are tweens that call back into this component by operation name.
 */
#include "game/thirdperson/PlayAreaManager.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/tween/tween.h"
#include "game/mission/WeaponManger.h"
#include "game/progress/MyGamePrefs.h"
#include "game/shared/Peers.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/PlayerManager.h"
#include "game/thirdperson/SoundsManager.h"
#include "game/thirdperson/TPS_Controls.h"
#include "game/thirdperson/TimerScript.h"

namespace {

// Without a game manager this is false, so firing the carried gun and opening the revive panel are
// both refused.
bool in_game() {
  GameManager* gm = GameManager::myScript.get();
  return gm && gm->CurrentGameState == GameManager::GameStates::At_InGame;
}

// Any value that is not a bool reads as false, so a field that cannot be read never enables an
// action.
bool flag(kx::Component* c, const char* field) {
  kx::Value v = Peers::get(c, field);
  return v.kind == kx::Value::Kind::Bool && v.boolean;
}

kx::Component* sniper_manager() {
  return Peers::instance("SniperManager", "myScript");
}

bool carried_gun_ready() {
  TPS_Controls* tps = TPS_Controls::Obj.get();
  WeaponManger* gun = tps ? tps->carried_weapon() : nullptr;
  return gun && gun->Is_ReadyToFire;
}

void set_label(const kx::Handle<kx::Text>& t, int value) {
  if (t) t->text = " " + std::to_string(value);
}

}  // namespace

void PlayAreaManager::on_create() {
  myScript = this;
}

// The Vulcan's manager sits on the parent of the gun object the player holds in TempVulcanGun. It
// counts as manned only while its Is_VulcanActive is set; otherwise the result is null and the
// callers go on to the other weapons.
kx::Component* PlayAreaManager::manned_vulcan() const {
  TPS_Controls* tps = TPS_Controls::Obj.get();
  if (!tps || !tps->TempVulcanGun) return nullptr;
  kx::Object* parent = tps->TempVulcanGun->parent_object();
  kx::Component* gun = parent ? parent->get_component("VulcanManager") : nullptr;
  return flag(gun, "Is_VulcanActive") ? gun : nullptr;
}

void PlayAreaManager::on_update() {
  if (PlayerManager* player = PlayerManager::myScript.get()) {
    if (Text_Health) Text_Health->text = "Health " + std::to_string(player->PlayerHealth) + "%";
    // The bar takes a fraction, so 45 health fills 0.45 of it.
    if (HealthBar) HealthBar->fill_amount = static_cast<float>(player->PlayerHealth) / 100.0f;
  }
  kx::Input& in = kx::input();
  if (in.test_key_down("o")) Call_Revive();
  // Key F presses the fire control while the gun is ready and lets go while it is not; it
  // leaves the on-screen fire control alone, whose own press and release govern it.
  if (WeaponManger* shared = WeaponManger::myScript.get()) {
    if (in.key("f"))
      FireCheck(shared->Is_ReadyToFire);
    else if (in.key_up("f"))
      FireCheck(false);
  }
  // The key asks for reload 1 directly, so the choice by stance that Btn_ReloadCall makes for 0
  // does not apply.
  if (in.key_down("r")) Btn_ReloadCall(1);
  // From here on the held control is served once per frame, which is what makes fire continuous
  // without new presses.
  if (!Is_OnFireButton) return;
  kx::Component* sniper = sniper_manager();
  if (kx::Component* vulcan = manned_vulcan())
    Peers::call(vulcan, "VulcanFire");
  else if (!sniper) {
    // The carried gun is used only when there is no sniper manager. When there is one, its
    // Is_SniperFire decides whether anything is fired.
    if (carried_gun_ready()) Btn_FireCall_In();
  } else if (flag(sniper, "Is_SniperFire")) {
    Peers::call(sniper, "SniperFire");
  }
}

void PlayAreaManager::FireCheck(bool IsPressed) {
  // Set before the state test below, so the flags follow the control even outside play and a
  // release always clears them.
  Is_OnFireButton = Is_FireBtnPressd = IsPressed;
  kx::Component* sniper = sniper_manager();
  if (IsPressed) {
    if (!in_game()) return;
    if (kx::Component* vulcan = manned_vulcan()) {
      Peers::call(vulcan, "VulcanFire");
      kx::log_error("---- VULCAN Here");
    } else if (!sniper) {
      if (carried_gun_ready()) Btn_FireCall_In();
    } else if (flag(sniper, "Is_SniperFire")) {
      Peers::call(sniper, "SniperFire");
    }
    return;
  }
  // A release is passed on in any game state, so a Vulcan or gun that was firing when play stopped
  // still gets its end call.
  if (kx::Component* vulcan = manned_vulcan())
    Peers::call(vulcan, "GunDownRotate");
  else if (!sniper)
    Btn_FireCall_Out();
  else if (flag(sniper, "Is_SniperFire"))
    Peers::call(sniper, "SniperFireOut");
}

void PlayAreaManager::Btn_FireCall_In() {
  if (!in_game()) return;
  TPS_Controls* tps = TPS_Controls::Obj.get();
  WeaponManger* gun = tps ? tps->carried_weapon() : nullptr;
  // gun can be non-null only when tps is, so the first test also guards the use of tps in the last
  // one.
  if (!gun || !gun->Is_ReadyToFire || tps->PlayerState == TPS_Controls::PlayerStates::Reloading) return;
  tps->PlayerFireCall_In();
  gun->Firing();
  kx::log_info("This is Firing");
  // The first shot of the level silences whatever is playing, once. The flag is set even without a
  // sounds manager, so later shots do not look for one again.
  if (!Is_FirstFire) {
    if (SoundsManager* sounds = SoundsManager::myScript.get()) sounds->StopAllSounds();
    Is_FirstFire = true;
  }
}

void PlayAreaManager::Btn_FireCall_Out() {
  if (TPS_Controls* tps = TPS_Controls::Obj.get()) tps->PlayerFireCall_Out();
}

void PlayAreaManager::Btn_ReloadCall(int Value) {
  TPS_Controls* tps = TPS_Controls::Obj.get();
  // 0 means choose by stance: 2 while crouched, otherwise 1, which is also the result without a
  // player.
  if (Value == 0) Value = tps && tps->PlayerState == TPS_Controls::PlayerStates::Crouch ? 2 : 1;
  if (tps) tps->ReloadCall_In(Value);
  kx::log_info("Relaod Btn Action Here");
}

void PlayAreaManager::Btn_GrenadeCall() {
  kx::Component* grenades = Peers::instance("GrenadeManager", "myScript");
  // Needs both a ready thrower and a stored grenade. The stock is only read here, and the argument
  // 1 marks a grenade where the fire bottle passes 2.
  if (flag(grenades, "Is_GrenadeReady") && kx::prefs().get_int(MyGamePrefs::TotalGrenades) > 0)
    if (TPS_Controls* tps = TPS_Controls::Obj.get()) tps->GrenadeCall_In(1);
}

void PlayAreaManager::Btn_FireBotttleCall() {
  kx::Component* bottles = Peers::instance("FireBottleManager", "myScript");
  if (flag(bottles, "Is_FireBottleReady") && kx::prefs().get_int(MyGamePrefs::TotalFireBottles) > 0)
    if (TPS_Controls* tps = TPS_Controls::Obj.get()) tps->GrenadeCall_In(2);
}

void PlayAreaManager::Btn_SniperCall() {
  // Flipped first, so each press alternates between entering and leaving the mode, whether or not
  // a player is there to follow.
  Is_AtSniperMode = !Is_AtSniperMode;
  TPS_Controls* tps = TPS_Controls::Obj.get();
  kx::Component* sniper = sniper_manager();
  if (Is_AtSniperMode) {
    Peers::call(sniper, "SniperActivate");
    if (tps) tps->SniperCall_In();
    kx::log_info("Sniper Activated");
  } else {
    Peers::call(sniper, "SniperDeactivate");
    if (tps) tps->SniperCall_Out();
  }
}

void PlayAreaManager::Btn_Crouchstatus() {
  TPS_Controls* tps = TPS_Controls::Obj.get();
  const bool was = _status;
  // _status records the button's presses, not the player's actual stance, and it flips even when
  // there is no player.
  _status = !_status;
  if (!tps) return;
  if (!was) {
    tps->Is_AbleToCrouch = false;
    tps->CrouchCall_In();
  } else {
    tps->Is_AbleToCrouch = true;
    // The player is put back to Idle before CrouchCall_Out runs, so that call no longer sees the
    // Crouch state.
    tps->PlayerState = TPS_Controls::PlayerStates::Idle;
    tps->CrouchCall_Out();
  }
}

void PlayAreaManager::Btn_Zoom() {
  const bool was = _zoomStatus;
  // The old value picks the direction: a press with the flag clear zooms in, the next one zooms
  // out.
  _zoomStatus = !_zoomStatus;
  if (TPS_Controls* tps = TPS_Controls::Obj.get()) {
    if (!was)
      tps->ZoomInCam();
    else
      tps->ZoomOutCam();
  }
}

// The parameter hides the member _status, so pausing leaves the crouch toggle alone. The panel and
// the time scale change here; CurrentGameState does not.
void PlayAreaManager::Call_Pause(bool _status) {
  kx::set_active(mg_Pause, _status);
  kx::set_time_scale(_status ? 0.0f : 1.0f);
}

void PlayAreaManager::Call_ResumeGamePlay() {
  kx::set_active(mg_Revive, false);
  // The state returns to play before the health or the clock is restored, and _isHealthBased
  // decides which of the two it is.
  if (GameManager* gm = GameManager::myScript.get())
    gm->CurrentGameState = GameManager::GameStates::At_InGame;
  if (_isHealthBased) {
    if (PlayerManager* player = PlayerManager::myScript.get()) player->ResetGameFromVideo();
  } else if (TimerScript* clock = TimerScript::myScript.get()) {
    clock->ResetTimerFromVideo();
  }
}

// Turns off touch input alone; the pad and the stick stay active objects, unlike with
// ControlCanvas, which switches the whole canvas.
void PlayAreaManager::set_touch(bool on) {
  if (TouchPad) TouchPad->set_touch_enabled(on);
  if (JoyStick_Fire) JoyStick_Fire->set_touch_enabled(on);
}

void PlayAreaManager::Controls_On() {
  set_touch(true);
}

void PlayAreaManager::Controls_Off() {
  set_touch(false);
}

void PlayAreaManager::ControlCanvas(bool Is_State) {
  kx::set_active(Canvas_PlayArea, Is_State);
}

void PlayAreaManager::Call_PlayArea(bool) {}

// Opens the revive offer during play: the clock stops, the panel's height springs to full scale,
// and after 0.1 s a linear tween fills the ring over kReviveSeconds by calling ImageFill.
void PlayAreaManager::Call_Revive() {
  if (!in_game()) return;
  if (im_ReviveFill) im_ReviveFill->fill_amount = 0;
  kx::set_active(mg_Revive, true);
  if (TimerScript* clock = TimerScript::myScript.get()) clock->Is_RunTimer = false;
  if (mg_Revive) {
    kx::Vec3 s = mg_Revive->transform().local_scale();
    kx::Tween::scale_to(mg_Revive, {s.x, 1, s.z}, 0.01f, {.ease = "spring"});
  }
  kx::Tween::value_to(object(), 0, 1, kReviveSeconds,
                      {.ease = "linear", .delay = 0.1f, .on_update = "ImageFill"});
}

void PlayAreaManager::ImageFill(float v) {
  if (im_ReviveFill) im_ReviveFill->fill_amount = v;
  // The countdown ends on exactly 1, so it relies on the tween delivering its end value. The panel
  // then folds to zero height and Call_LF follows 0.25 s later.
  if (v == 1) {
    if (mg_Revive) {
      kx::Vec3 s = mg_Revive->transform().local_scale();
      kx::Tween::scale_to(mg_Revive, {s.x, 0, s.z}, 0.01f, {.ease = "spring"});
    }
    invoke("Call_LF", 0.25f);
  }
}

void PlayAreaManager::ShowReloadRing() {
  kx::Tween::value_to(object(), 0, 1, kRingSeconds, {.ease = "linear", .on_update = "LoadRing"});
}

void PlayAreaManager::LoadRing(float RingFill) {
  if (FireRelaodRing) FireRelaodRing->fill_amount = RingFill;
}

// Counts the four result labels up in overlapping steps: kills from 0 to 0.5 s, head-shots and
// level reward from 0.25 to 0.75 s, the total from 0.5 to 1 s. The targets are read at the call,
// so the four count fields must be filled in before it.
void PlayAreaManager::Call_LC() {
  kx::Tween::value_to(object(), 0, static_cast<float>(_iTargetDoneCount), 0.5f,
                      {.ease = "linear", .on_update = "IncKills"});
  kx::Tween::value_to(object(), 0, static_cast<float>(_iHeadShotCount), 0.5f,
                      {.ease = "linear", .delay = 0.25f, .on_update = "IncHeadSHots"});
  kx::Tween::value_to(object(), 0, static_cast<float>(_iLevelReward), 0.5f,
                      {.ease = "linear", .delay = 0.25f, .on_update = "IncLvlReward"});
  kx::Tween::value_to(object(), 0, static_cast<float>(_iTotalRewards), 0.5f,
                      {.ease = "linear", .delay = 0.5f, .on_update = "IncRewards"});
}

// The counter steps take an int, so the labels show whole numbers while the tween runs in floats.
void PlayAreaManager::IncKills(int _val) {
  set_label(Text_TotalKills, _val);
}
void PlayAreaManager::IncHeadSHots(int _val) {
  set_label(Text_HeadShots, _val);
}
void PlayAreaManager::IncLvlReward(int _val) {
  set_label(Text_lvlReward, _val);
}
void PlayAreaManager::IncRewards(int _val) {
  set_label(Text_TotalRewards, _val);
}

void PlayAreaManager::Call_LF() {
  if (!in_game()) return;
  // Sets the clock running again after Call_Revive stopped it, provided the level is still in
  // play; the game state itself is not changed here.
  if (TimerScript* clock = TimerScript::myScript.get()) clock->Is_RunTimer = true;
}
void PlayAreaManager::OnBtnClick(std::string) {}

void PlayAreaManager::UpdateTargetText() {
  kx::log_info("---- Updating");
}

void PlayAreaManager::SliderCheck() {
  kx::log_info("---- Sens Val :::: " +
               std::to_string(mslider_Sensitivity ? mslider_Sensitivity->value : 0.0f));
}

// The tweens and the delayed call above find ImageFill, LoadRing, the Inc steps and Call_LF by
// these strings, so an entry and its users must be renamed together.
KX_COMPONENT(PlayAreaManager) {
  t.static_field("myScript", &PlayAreaManager::myScript);
  t.field("Canvas_PlayArea", &PlayAreaManager::Canvas_PlayArea);
  t.field("HealthBar", &PlayAreaManager::HealthBar);
  t.field("Text_Health", &PlayAreaManager::Text_Health);
  t.field("JoyStick_Movement", &PlayAreaManager::JoyStick_Movement);
  t.field("JoyStick_Fire", &PlayAreaManager::JoyStick_Fire);
  t.field("TouchPad", &PlayAreaManager::TouchPad);
  t.field("Btn_Sniper", &PlayAreaManager::Btn_Sniper);
  t.field("Btn_AssaultZoom", &PlayAreaManager::Btn_AssaultZoom);
  t.field("Btn_Grenade", &PlayAreaManager::Btn_Grenade);
  t.field("Btn_FireBottle", &PlayAreaManager::Btn_FireBottle);
  t.field("Btn_Bazooka", &PlayAreaManager::Btn_Bazooka);
  t.field("Btn_Reload", &PlayAreaManager::Btn_Reload);
  t.field("SniperScope", &PlayAreaManager::SniperScope);
  t.field("FireRelaodRing", &PlayAreaManager::FireRelaodRing);
  t.field("mg_Revive", &PlayAreaManager::mg_Revive);
  t.field("im_ReviveFill", &PlayAreaManager::im_ReviveFill);
  t.field("mg_Pause", &PlayAreaManager::mg_Pause);
  t.field("Text_TotalKills", &PlayAreaManager::Text_TotalKills);
  t.field("Text_HeadShots", &PlayAreaManager::Text_HeadShots);
  t.field("Text_lvlReward", &PlayAreaManager::Text_lvlReward);
  t.field("Text_TotalRewards", &PlayAreaManager::Text_TotalRewards);
  t.field("mslider_Sensitivity", &PlayAreaManager::mslider_Sensitivity);
  t.field("_iTargetDoneCount", &PlayAreaManager::_iTargetDoneCount);
  t.field("_iHeadShotCount", &PlayAreaManager::_iHeadShotCount);
  t.field("_iLevelReward", &PlayAreaManager::_iLevelReward);
  t.field("_iTotalRewards", &PlayAreaManager::_iTotalRewards);
  t.field("_isHealthBased", &PlayAreaManager::_isHealthBased);
  t.field("Is_OnFireButton", &PlayAreaManager::Is_OnFireButton);
  t.field("Is_FireBtnPressd", &PlayAreaManager::Is_FireBtnPressd);
  t.field("Is_FirstFire", &PlayAreaManager::Is_FirstFire);
  t.field("Is_AtSniperMode", &PlayAreaManager::Is_AtSniperMode);
  t.field("_status", &PlayAreaManager::_status);
  t.field("_zoomStatus", &PlayAreaManager::_zoomStatus);
  t.op("FireCheck", &PlayAreaManager::FireCheck);
  t.op("Btn_FireCall_In", &PlayAreaManager::Btn_FireCall_In);
  t.op("Btn_FireCall_Out", &PlayAreaManager::Btn_FireCall_Out);
  t.op("Btn_ReloadCall", &PlayAreaManager::Btn_ReloadCall);
  t.op("Btn_GrenadeCall", &PlayAreaManager::Btn_GrenadeCall);
  t.op("Btn_FireBotttleCall", &PlayAreaManager::Btn_FireBotttleCall);
  t.op("Btn_SniperCall", &PlayAreaManager::Btn_SniperCall);
  t.op("Btn_Crouchstatus", &PlayAreaManager::Btn_Crouchstatus);
  t.op("Btn_Zoom", &PlayAreaManager::Btn_Zoom);
  t.op("Call_Pause", &PlayAreaManager::Call_Pause);
  t.op("Call_ResumeGamePlay", &PlayAreaManager::Call_ResumeGamePlay);
  t.op("Controls_On", &PlayAreaManager::Controls_On);
  t.op("Controls_Off", &PlayAreaManager::Controls_Off);
  t.op("ControlCanvas", &PlayAreaManager::ControlCanvas);
  t.op("Call_PlayArea", &PlayAreaManager::Call_PlayArea);
  t.op("Call_Revive", &PlayAreaManager::Call_Revive);
  t.op("ImageFill", &PlayAreaManager::ImageFill);
  t.op("ShowReloadRing", &PlayAreaManager::ShowReloadRing);
  t.op("LoadRing", &PlayAreaManager::LoadRing);
  t.op("Call_LC", &PlayAreaManager::Call_LC);
  t.op("IncKills", &PlayAreaManager::IncKills);
  t.op("IncHeadSHots", &PlayAreaManager::IncHeadSHots);
  t.op("IncLvlReward", &PlayAreaManager::IncLvlReward);
  t.op("IncRewards", &PlayAreaManager::IncRewards);
  t.op("Call_LF", &PlayAreaManager::Call_LF);
  t.op("OnBtnClick", &PlayAreaManager::OnBtnClick);
  t.op("UpdateTargetText", &PlayAreaManager::UpdateTargetText);
  t.op("SliderCheck", &PlayAreaManager::SliderCheck);
}
