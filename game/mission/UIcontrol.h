// UIcontrol: the mission controller of a sniper mission and its heads-up display.
//
// It owns the mission's state: the chosen mission (Levelselected, set by the menu), the
// kill and head-shot counters, the pause flag, the mission timer, the revive offer and the
// complete and fail outcomes with their writes to the progress store. Others reach it
// through UIcontrol::Obj and its static fields.
//
// One-shot sounds (Othersoundclips, played by Playothersoundsource):
//   0 zoom off   1 zoom on   2 mission complete   3 mission failed   4 revive offer opens
//   5 crouch on  6 crouch off
//
// Choices of this game where the mission's rules leave them open:
// - The hit flash (Hiteffect) that CheckHealth switches on is switched off again by the
//   controller itself, kHitFlashSeconds after the last health change.
// - The result page's main button (labelled "NEXT" or "RETRY") and its home button go
//   back to the menu through Gotohomenow, where mission selection reopens for the next
//   pick; its replay button reloads the mission scene (RetryCS.LoadScene). The pause
//   page's home button resumes (Hidepauseset) before going home, so the menu does not
//   start at time scale 0.
// - The revive offer has no close button: it ends by the video or by its countdown. A
//   video that ends after the countdown has already failed the mission revives nothing.
//
// Where this game mends faults of the mission's rules as first written:
// - The outcome is final. Once the mission is complete or failed (is_mission_over), nothing
//   completes, fails, pays or offers a revive again until the scene is left: a late death,
//   a pending wave check or the helicopter's delayed completion change nothing.
// - An accepted offer leaves the soldier alive. If he died while the time-up offer was
//   open (a grenade already in the air), the one video gives both the time and the health.
// - The revive offer ends exactly kReviveSeconds after it opened, checked every frame
//   against the game clock (kx::time_reached) rather than by summing physics steps into a
//   float, which ended it a frame or a step late.
// - The zoom and crouch buttons (CheckZoomstatus, CheckCrouchStatus) do nothing while the
//   sniper player refuses the same press (dead; for crouching also running), and the
//   sniper player keeps Enablezoom and CheckCrouch in step whenever a run, a post change
//   or a reload changes its zoom or stance, so the crosshair and the sounds never swap.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

class UIcontrol : public kx::Component {
 public:
  // Seconds the hit flash stays on after a health change.
  static constexpr float kHitFlashSeconds = 0.3f;
  // Seconds of the revive offer.
  static constexpr float kReviveSeconds = 5.0f;

  // ---- static state: lives for the whole run ----
  static inline kx::Handle<UIcontrol> Obj;
  static inline int Levelselected = 2;
  static inline int Noofenemieskilled = 0;
  static inline int Noofheadshots = 0;
  static inline bool IsgamePaused = false;
  static inline bool Enablezoom = false;
  static inline bool CheckCrouch = false;
  static inline bool Enableshoot = false;
  static inline bool CheckJump = false;

  // ---- scene values ----
  std::vector<int> AllLevelTimervalues;  // by mission number; element 0 unused
  std::vector<int> LevelRewardvalues;
  std::vector<int> LevelHealthvalues;
  kx::Handle<kx::Image> Crosshair, Sniperscope;
  std::vector<const kx::Sprite*> Allsniperscopes;
  kx::Handle<kx::Image> Healthvalue;
  kx::Handle<kx::Image> Hiteffect;
  kx::Handle<kx::Text> LevelTimertext;
  kx::Handle<kx::Text> Avalialbegrenadestext;
  kx::Handle<kx::Text> Totalcoinstext;
  kx::Handle<kx::Object> Zoombutton;
  kx::Handle<kx::Object> Tutorialset;
  kx::Handle<kx::Object> Chopperalertmessageobj;
  kx::Handle<kx::Object> Grenadealertmsg;
  kx::Handle<kx::Object> Pauseset;
  kx::Handle<kx::Object> Resumepageset;
  kx::Handle<kx::Image> Resumefillimg;
  kx::Handle<kx::Text> Resumetypetext;
  kx::Handle<kx::Object> Allcontrols;
  kx::Handle<kx::Object> Levelcompleteset;
  kx::Handle<kx::Image> Levelstatustitle;
  const kx::Sprite* Levelcompletespr = nullptr;
  const kx::Sprite* Levelfailspr = nullptr;
  kx::Handle<kx::Text> Nextbuttontext, Totalkills, Totalheadshots, Totalreward;
  kx::Handle<kx::Object> Loadingset;
  kx::Handle<kx::Text> Loadingtext;
  std::vector<std::string> RandomLoadingtexts;
  kx::Handle<kx::AudioSource> Ambiencesource;
  kx::Handle<kx::AudioSource> Othersoundsource;
  std::vector<const kx::AudioClip*> Othersoundclips;

  // ---- working state ----
  bool IsTouch = false;
  float LevelTimervalue = 60;
  float timervalue = kReviveSeconds;
  bool Isresumepageopened = false;
  double resume_end_time = 0;    // game time at which the open revive offer fails the mission
  bool is_mission_over = false;  // complete or failed: the outcome is final in this scene
  float Min = 0, Sec = 0;
  std::string niceTime;
  // The living soldiers; each adds itself when it starts and removes itself when it dies.
  std::vector<kx::Handle<kx::Component>> AllAIagents;

  // ---- operations ----
  void ShowLevelComplete();
  void ShowLevelFail();
  void ShowResuemPage();
  void HideResumepage();
  void Resumegame();
  void CheckHealth();
  void Showavailablegrenadesnow();
  void CheckCash();
  void Moveplayertowave(kx::Handle<kx::Object> moveobject);
  void Playothersoundsource(int indexvalue);
  void Showpauseset();
  void Hidepauseset();
  void Gotohomenow();
  void Watchvideobuttonclicked();
  void WatchvideGetReward();
  void Showmoregamesfunc();
  void Closetutorialsetnow();
  void CheckZoomstatus();
  void CheckCrouchStatus();
  void CheckJumpfunc();
  void DisableJumpe();
  void Shootnow();
  void Stopshootnow();
  void CheckTouchStart();
  void CheckTouchEnd();
  // Switches the hit flash off again (a delayed call of CheckHealth).
  void hide_hit_effect_now();
  // Enablezoom := `on`, and the crosshair image follows it, without a sound: how the sniper
  // player keeps the controller's zoom in step when it leaves or regains the scope itself.
  void set_zoom_status(bool on);

  // The mission scene, and the start of mission `mission` without the menu (the command
  // line, windowed or headless): the progress defaults are written where missing, as the
  // menu writes them (Upgradepage::Initializedata), the mission is chosen and its scene is
  // loaded now. Throws when the scene cannot be loaded.
  static constexpr const char* kMissionScene = "THEME1";
  static void start_mission(int mission);

  // The timer text for a remaining time: "{0:0}:{1:00}", never below 0:00.
  static std::string format_time(float seconds, float* min = nullptr, float* sec = nullptr);

  void on_create() override;
  void on_start() override;
  void on_late_update() override;

 private:
  // The timer's text for the minutes and seconds it was last made for: the text changes
  // once a second, the time every frame.
  const std::string& timer_text(float seconds);
  bool timer_known_ = false;
  float timer_min_ = 0, timer_sec_ = 0;
  std::string timer_text_;
  void show_result(bool complete);
  void countdown_revive();
  void run_ad_actions(const char* page, int score);
  // The entry of a mission table for the chosen mission, or `fallback` (logged) when the
  // table has none.
  int level_table_value(const std::vector<int>& table, const char* name, int fallback) const;
};
