// PlayAreaManager: the on-screen control layer of a third-person level: the health
// display, the fire control and its hold-to-fire loop, the reload, grenade, fire-bottle,
// sniper, crouch and zoom buttons, the revive countdown, a pause panel and four counters
// that count up by tween. Buttons turn into calls on the controller (TPS_Controls), the
// carried gun (WeaponManger) and, through their names, the throw managers, the sniper
// manager and the vulcan guns of other subsystems.
//
// Hold-to-fire: while the fire control is held (Is_OnFireButton), every frame fires the
// manned vulcan gun, else the carried gun whenever it is ready (in a scene without a
// sniper manager), else the sniper gun while its Is_SniperFire is set. A reload clears
// Is_OnFireButton but keeps Is_FireBtnPressd, so that firing resumes after the reload
// without a new press. Desktop keys: F fires while held, R reloads standing; the developer
// test key O (kx::Input::test_keys) opens the revive countdown. The grenade and fire-bottle
// buttons throw only while the store holds one (MyGamePrefs.TotalGrenades /
// TotalFireBottles), since every throw takes one.
//
// Mended: the keyboard step that lets go of the fire control whenever the gun is not
// ready applies only while key F is held (and when it is let go). Applied always, it let
// go of the on-screen fire control after every shot, so holding it fired once and a
// reload never resumed the fire.
//
// Choice where the rules leave it open: when the revive countdown runs out without an
// accept, its end (Call_LF) starts the level clock again, so the level carries on as
// before the panel opened instead of standing without a clock (and with a player no enemy
// can hurt) for good.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

class PlayAreaManager : public kx::Component {
 public:
  static constexpr float kReviveSeconds = 5.2f;  // the revive ring fills in this time
  static constexpr float kRingSeconds = 2.0f;    // ShowReloadRing

  static inline kx::Handle<PlayAreaManager> myScript;

  // ---- scene values ----
  kx::Handle<kx::Object> Canvas_PlayArea;
  kx::Handle<kx::Image> HealthBar;
  kx::Handle<kx::Text> Text_Health;
  kx::Handle<kx::Joystick> JoyStick_Movement, JoyStick_Fire;
  kx::Handle<kx::Touchpad> TouchPad;
  kx::Handle<kx::Object> Btn_Sniper, Btn_AssaultZoom, Btn_Grenade, Btn_FireBottle, Btn_Bazooka, Btn_Reload;
  kx::Handle<kx::Object> SniperScope;
  kx::Handle<kx::Image> FireRelaodRing;
  kx::Handle<kx::Object> mg_Revive;
  kx::Handle<kx::Image> im_ReviveFill;
  kx::Handle<kx::Object> mg_Pause;
  kx::Handle<kx::Text> Text_TotalKills, Text_HeadShots, Text_lvlReward, Text_TotalRewards;
  kx::Handle<kx::Slider> mslider_Sensitivity;
  int _iTargetDoneCount = 0, _iHeadShotCount = 0, _iLevelReward = 0, _iTotalRewards = 0;
  bool _isHealthBased = true;

  // ---- state ----
  bool Is_OnFireButton = false;
  bool Is_FireBtnPressd = false;
  bool Is_FirstFire = false;
  bool Is_AtSniperMode = false;
  bool _status = false;
  bool _zoomStatus = false;

  void FireCheck(bool IsPressed);
  void Btn_FireCall_In();
  void Btn_FireCall_Out();
  void Btn_ReloadCall(int Value);
  void Btn_GrenadeCall();
  void Btn_FireBotttleCall();
  void Btn_SniperCall();
  void Btn_Crouchstatus();
  void Btn_Zoom();
  void Call_Pause(bool _status);
  void Call_ResumeGamePlay();
  void Controls_On();
  void Controls_Off();
  void ControlCanvas(bool Is_State);
  void Call_PlayArea(bool _status);
  void Call_Revive();
  void ImageFill(float v);
  void ShowReloadRing();
  void LoadRing(float RingFill);
  void Call_LC();
  void IncKills(int _val);
  void IncHeadSHots(int _val);
  void IncLvlReward(int _val);
  void IncRewards(int _val);
  void Call_LF();
  void OnBtnClick(std::string _str);
  void UpdateTargetText();
  void SliderCheck();

  void on_create() override;
  void on_update() override;

 private:
  // The manned vulcan gun's manager (the controller's mount point's parent), or null.
  kx::Component* manned_vulcan() const;
  void set_touch(bool on);
};
