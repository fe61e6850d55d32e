/*
 * Runs the mission's clock, revive offer, result page and reward, and holds the flags that the
 * on-screen buttons switch. Each late update first advances an open offer, then, unless the
 * mission is halted, the mission timer; a timer that has run out opens the offer, which leads to
 * Resumegame or to ShowLevelFail. IsgamePaused halts the mission for an offer or a result, while
 * is_mission_over makes the first result final. The pause menu is separate and works through the
 * time scale.
 */
#include "game/mission/UIcontrol.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/store/store.h"
#include "game/mission/Playercontrol.h"
#include "game/progress/Upgradepage.h"
#include "game/shared/Peers.h"

namespace {
// The string is taken by value and moved in, and an unset text is skipped, so callers need no
// check of their own.
void set_text(const kx::Handle<kx::Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}

// Gives whole minutes and seconds as floats, rounded down: 125.7 gives 2 and 5. Negative input
// gives 0 and 0, and so does NaN, because it fails the comparison.
void split_time(float seconds, float& m, float& s) {
  float left = seconds > 0 ? seconds : 0;
  m = std::floor(left / 60.0f);
  s = std::floor(left - m * 60.0f);
}
}  // namespace

// Called every running frame, but builds a new string only when the whole second changes. Min and
// Sec are refreshed on each call. The returned reference is to the kept text, which a later call
// may overwrite.
const std::string& UIcontrol::timer_text(float seconds) {
  split_time(seconds, Min, Sec);
  // Never NaN: equal values make equal texts.
  if (!timer_known_ || Min != timer_min_ || Sec != timer_sec_) {
    timer_text_ = format_time(seconds);
    timer_min_ = Min;
    timer_sec_ = Sec;
    timer_known_ = true;
  }
  return timer_text_;
}

// Both output pointers are optional. For example 65.9 gives "1:05", with 1 and 5 stored where
// pointers were passed.
std::string UIcontrol::format_time(float seconds, float* min, float* sec) {
  float m, s;
  split_time(seconds, m, s);
  if (min) *min = m;
  if (sec) *sec = s;
  // "%d:%02d", written out: the formatted print cost more than the rest of the timer.
  int secs = static_cast<int>(s);
  std::string shown = std::to_string(static_cast<int>(m));
  shown += ':';
  if (secs >= 0 && secs < 10) shown += '0';
  shown += std::to_string(secs);
  return shown;
}

// The mission number is the index itself, with no shift, so mission 1 reads the second entry. A
// number outside the table is logged and answered with the fallback, so callers always get a
// usable value.
int UIcontrol::level_table_value(const std::vector<int>& table, const char* name, int fallback) const {
  if (Levelselected >= 0 && Levelselected < static_cast<int>(table.size()))
    return table[static_cast<size_t>(Levelselected)];
  kx::log_error(object().path() + ":UIcontrol." + name + " has no entry for mission " +
                std::to_string(Levelselected) + " (" + std::to_string(table.size()) + " entries); using " +
                std::to_string(fallback));
  return fallback;
}

// The ad manager is looked up by name on each call; when there is none, the call does nothing.
void UIcontrol::run_ad_actions(const char* page, int score) {
  if (kx::Component* ad = Peers::instance("AdManager", "instance"))
    Peers::call(ad, "RunActions", {kx::Value::of(page), kx::Value::of(Levelselected), kx::Value::of(score)});
}

// Statics outlive a scene, so the kill counts and flags of the last mission are cleared here.
// Levelselected is left alone because start_mission sets it before the scene loads.
void UIcontrol::on_create() {
  Obj = this;
  Noofenemieskilled = 0;
  Noofheadshots = 0;
  CheckCrouch = false;
  Enablezoom = false;
  Enableshoot = false;
  IsgamePaused = false;
}

void UIcontrol::on_start() {
  if (Sniperscope && !Allsniperscopes.empty()) Sniperscope->sprite = Allsniperscopes[0];
  if (Ambiencesource) Ambiencesource->play();
  set_active(Chopperalertmessageobj, false);
  Showavailablegrenadesnow();
  // The fallback is the timer's present value, so a mission without a table entry keeps the time
  // it already had, cut to whole seconds.
  LevelTimervalue = static_cast<float>(
      level_table_value(AllLevelTimervalues, "AllLevelTimervalues", static_cast<int>(LevelTimervalue)));
  set_active(Tutorialset, false);
  if (Levelselected == 1) set_active(Tutorialset, true);
  run_ad_actions("InGame", 0);
}

void UIcontrol::on_late_update() {
  // Must come before the pause check: opening the offer sets IsgamePaused, so below that check the
  // countdown would never run and the offer would never end.
  if (Isresumepageopened) countdown_revive();
  if (IsgamePaused) return;
  // Written as a negated comparison so that NaN also counts as time up. The test precedes the
  // subtraction: with 0.01 s left and a 0.02 s frame, this frame shows 0:00 and the next one opens
  // the offer. Opening it sets IsgamePaused, which keeps this branch from running again every
  // frame.
  if (!(LevelTimervalue > 0)) {
    set_text(Resumetypetext, "GET MORE TIME NOW!");
    ShowResuemPage();
    return;
  }
  LevelTimervalue -= kx::delta_time();
  niceTime = timer_text(LevelTimervalue);
  set_text(LevelTimertext, niceTime);
}

// Every frame, so that the offer ends on the first frame at or after its end time; physics
// steps (50 a second) do not fall on every frame.
void UIcontrol::countdown_revive() {
  // Worked out from the fixed end time instead of summed frame by frame, so no error builds up.
  // The last frame can pass the end, hence the clamp to zero in the fill below, which falls from 1
  // to 0.
  timervalue = static_cast<float>(resume_end_time - kx::game_time());
  if (Resumefillimg) Resumefillimg->fill_amount = std::max(0.0f, timervalue) / kReviveSeconds;
  if (kx::time_reached(resume_end_time)) {
    timervalue = kReviveSeconds;
    HideResumepage();
    ShowLevelFail();
  }
}

// Used both for time running out and, through the player, for a death. A call while the offer is
// already open starts the countdown afresh.
void UIcontrol::ShowResuemPage() {
  if (is_mission_over) return;
  IsgamePaused = true;
  timervalue = kReviveSeconds;
  resume_end_time = kx::game_time() + kReviveSeconds;
  set_active(Resumepageset, true);
  Isresumepageopened = true;
  Playothersoundsource(4);
  run_ad_actions("PreLF", 0);
}

void UIcontrol::HideResumepage() {
  set_active(Resumepageset, false);
  Isresumepageopened = false;
}

void UIcontrol::Resumegame() {
  // After a result the mission stays halted, so a late revive must not clear IsgamePaused.
  if (is_mission_over) return;
  HideResumepage();
  IsgamePaused = false;
  Playercontrol* p = Playercontrol::Obj.get();
  auto revive = [p] {
    p->Isdead = false;
    p->Health = 50;
  };
  // The remaining time tells which offer was taken: at or below zero it was the time-up offer,
  // which grants 60 seconds; otherwise it was a death, which gives back 50 health.
  if (LevelTimervalue <= 0) {
    LevelTimervalue = 60;
    // He died while the time-up offer was open: the same video revives him too, or he
    // would stay dead at no health and ignore every later hit.
    if (p && p->Isdead) revive();
  } else if (p) {
    revive();
  }
  // Redraws the bar with the new health; it also shows the hit flash, as every call of CheckHealth
  // does.
  CheckHealth();
  run_ad_actions("InGame", 0);
}

// The part shared by win and failure. Callers set is_mission_over first, so nothing can reopen the
// offer over the result page.
void UIcontrol::show_result(bool complete) {
  IsgamePaused = true;
  // Also puts the time scale back to 1, so a result reached from the pause menu does not leave
  // time stopped. IsgamePaused stays true and keeps the mission timer still.
  Hidepauseset();
  HideResumepage();
  if (Levelstatustitle) {
    Levelstatustitle->sprite = complete ? Levelcompletespr : Levelfailspr;
    Levelstatustitle->set_native_size();
  }
  set_active(Allcontrols, false);
  set_active(Levelcompleteset, true);
  set_text(Nextbuttontext, complete ? "NEXT" : "RETRY");
  set_text(Totalkills, std::to_string(Noofenemieskilled));
  set_text(Totalheadshots, std::to_string(Noofheadshots));
}

void UIcontrol::ShowLevelComplete() {
  if (is_mission_over) return;
  // Set before anything else, so a later win, failure or offer returns at once and the reward
  // cannot be paid twice.
  is_mission_over = true;
  show_result(true);
  int reward = level_table_value(LevelRewardvalues, "LevelRewardvalues", 0);
  set_text(Totalreward, std::to_string(reward));
  // Only a win of the highest unlocked mission unlocks the next one and pays. The unlock and
  // the coins are one store transaction: a crash leaves both or neither, and a store that
  // fails (reported by the store) keeps neither.
  kx::Store& store = kx::prefs();
  int unlocked = store.get_int(Upgradepage::Totalmissionsunlocked);
  // With 3 unlocked, winning mission 3 stores 4 and pays; winning mission 2 again changes nothing.
  // The new value counts up from the stored one, not from the mission number, so a win never
  // unlocks more than one.
  if (Levelselected >= unlocked) {
    kx::Transaction completion(store);
    store.set_int(Upgradepage::Totalmissionsunlocked, unlocked + 1);
    Upgradepage::Addcash(reward);
    completion.commit();
  }
  Playothersoundsource(2);
  if (Ambiencesource) Ambiencesource->stop();
  // Comes after the commit, so the total on the page includes the reward.
  CheckCash();
  run_ad_actions("LC", Upgradepage::CheckCash());
}

// Touches neither the unlocked missions nor the coins; the reward is shown as 0.
void UIcontrol::ShowLevelFail() {
  if (is_mission_over) return;
  is_mission_over = true;
  show_result(false);
  set_text(Totalreward, "0");
  Playothersoundsource(3);
  if (Ambiencesource) Ambiencesource->stop();
  CheckCash();
  run_ad_actions("LF", 0);
}

// Serves two kinds of player: one found by name through Peers, and the sniper player. If both
// exist the sniper's health is written last and stays on the bar. Health is on a scale of 100, so
// 50 fills half.
void UIcontrol::CheckHealth() {
  if (kx::Component* tps = Peers::instance("PlayerManager", "myScript")) {
    kx::Value h = Peers::get(tps, "PlayerHealth");
    if (Healthvalue && !h.is_none()) Healthvalue->fill_amount = static_cast<float>(h.as_number()) / 100.0f;
  }
  if (Playercontrol* p = Playercontrol::Obj.get())
    if (Healthvalue) Healthvalue->fill_amount = p->Health / 100.0f;
  if (Hiteffect) {
    Hiteffect->object().set_active(true);
    // Each hit gets the full flash time. Without the cancel, the timer of an earlier hit would
    // switch off the flash of a later one.
    cancel_invoke("hide_hit_effect_now");
    invoke("hide_hit_effect_now", kHitFlashSeconds);
  }
}

void UIcontrol::hide_hit_effect_now() {
  if (Hiteffect) Hiteffect->object().set_active(false);
}

// Reads the stored count each time and keeps no copy, so it must be called again after the count
// changes.
void UIcontrol::Showavailablegrenadesnow() {
  set_text(Avalialbegrenadestext, std::to_string(kx::prefs().get_int(Upgradepage::Grenadesavailable)));
}

void UIcontrol::CheckCash() {
  set_text(Totalcoinstext, std::to_string(Upgradepage::CheckCash()));
}

// The target and index are set before Runnow, so the run starts with its new destination in place.
void UIcontrol::Moveplayertowave(kx::Handle<kx::Object> moveobject) {
  Playercontrol* p = Playercontrol::Obj.get();
  if (!p) return;
  p->indexvalue = 0;
  p->Reachtarget = moveobject;
  p->Runnow();
}

// All these sounds share one source, so a new one takes the place of the last clip. The numbers
// used here are 0 and 1 for zoom off and on, 2 for a win, 3 for a failure, 4 for the revive offer,
// and 5 and 6 for crouching and standing up. A number outside the list is logged and leaves the
// source as it was.
void UIcontrol::Playothersoundsource(int indexvalue) {
  if (!Othersoundsource) return;
  if (indexvalue < 0 || indexvalue >= static_cast<int>(Othersoundclips.size())) {
    kx::log_error(object().path() + ":UIcontrol.Othersoundclips has no sound " + std::to_string(indexvalue));
    return;
  }
  Othersoundsource->clip = Othersoundclips[static_cast<size_t>(indexvalue)];
  Othersoundsource->play();
}

// IsgamePaused is not touched, so closing the menu cannot restart a mission that an offer or a
// result has halted.
void UIcontrol::Showpauseset() {
  kx::set_time_scale(0);
  set_active(Pauseset, true);
}

void UIcontrol::Hidepauseset() {
  kx::set_time_scale(1);
  set_active(Pauseset, false);
}

void UIcontrol::start_mission(int mission) {
  Upgradepage::Initializedata();
  // Must be set before the load, because on_start of the new scene's controller picks the
  // mission's time with it.
  Levelselected = mission;
  kx::engine().load_scene_now(kMissionScene);
}

void UIcontrol::Gotohomenow() {
  // An empty list leaves the loading text as the scene has it; the check also keeps the upper
  // bound from becoming -1.
  if (!RandomLoadingtexts.empty()) {
    int i = kx::random().range(0, static_cast<int>(RandomLoadingtexts.size()) - 1);
    set_text(Loadingtext, RandomLoadingtexts[static_cast<size_t>(i)]);
  }
  set_active(Loadingset, true);
  kx::engine().load_scene_async("Menu");
}

void UIcontrol::Watchvideobuttonclicked() {
  // A handle is captured instead of the bare pointer, because the controller may be gone by the
  // time the video ends; the callback tests it before use.
  kx::Handle<UIcontrol> self(this);
  Peers::show_reward_video([self](bool watched) {
    // A video that ends after the countdown has failed the mission revives nothing: the
    // result page stays and the mission stays halted.
    if (watched && self && self->Isresumepageopened) self->Resumegame();
  });
}

void UIcontrol::WatchvideGetReward() {
  kx::Handle<UIcontrol> self(this);
  Peers::show_reward_video([self](bool watched) {
    if (!watched) return;
    // The coins are paid even if the controller no longer exists; only the refresh of the shown
    // total needs it.
    Upgradepage::Addcash(1000);
    if (self) self->CheckCash();
  });
}

void UIcontrol::Showmoregamesfunc() {
  if (kx::Component* ad = Peers::instance("AdManager", "instance"))
    Peers::call(ad, "ShowMoreGames");
  else
    kx::log_warning("UIcontrol.Showmoregamesfunc: no ad placement manager; nothing to show");
}

void UIcontrol::Closetutorialsetnow() {
  set_active(Tutorialset, false);
}

// Keeps the flag and the crosshair opposite: the crosshair is hidden while zoomed. Setting
// Enablezoom directly would leave the crosshair behind.
void UIcontrol::set_zoom_status(bool on) {
  Enablezoom = on;
  if (Crosshair) Crosshair->set_enabled(!on);
}

void UIcontrol::CheckZoomstatus() {
  // The same press reaches the sniper player, which refuses it while dead.
  if (Playercontrol* p = Playercontrol::Obj.get(); p && p->Isdead) return;
  set_zoom_status(!Enablezoom);
  // The flag has already been switched, so the sound matches the new state.
  Playothersoundsource(Enablezoom ? 1 : 0);
}

void UIcontrol::CheckCrouchStatus() {
  // The same press reaches the sniper player, which refuses it while running or dead.
  if (Playercontrol* p = Playercontrol::Obj.get(); p && (p->IsRunning || p->Isdead)) return;
  // A toggle: its refusals have to match the player's own, or the flag and the soldier's stance
  // would drift apart.
  CheckCrouch = !CheckCrouch;
  Playothersoundsource(CheckCrouch ? 5 : 6);
}

// While crouched, a jump press stands the player up and no jump is asked for. Otherwise CheckJump
// stays set until DisableJumpe clears it.
void UIcontrol::CheckJumpfunc() {
  if (CheckCrouch)
    CheckCrouchStatus();
  else
    CheckJump = true;
}

void UIcontrol::DisableJumpe() {
  CheckJump = false;
}
// Firing is a held state: the flag stays up from this call until Stopshootnow.
void UIcontrol::Shootnow() {
  Enableshoot = true;
}
void UIcontrol::Stopshootnow() {
  Enableshoot = false;
}
void UIcontrol::CheckTouchStart() {
  IsTouch = true;
}
void UIcontrol::CheckTouchEnd() {
  IsTouch = false;
}

// Ties the members to the names by which they are looked up, the way Peers::get asks for
// "PlayerHealth" above. Renaming a C++ member is harmless as long as its string stays the same.
KX_COMPONENT(UIcontrol) {
  t.static_field("Obj", &UIcontrol::Obj);
  t.static_field("Levelselected", &UIcontrol::Levelselected, 2);
  t.static_field("Noofenemieskilled", &UIcontrol::Noofenemieskilled, 0);
  t.static_field("Noofheadshots", &UIcontrol::Noofheadshots, 0);
  t.static_field("IsgamePaused", &UIcontrol::IsgamePaused, false);
  t.static_field("Enablezoom", &UIcontrol::Enablezoom, false);
  t.static_field("CheckCrouch", &UIcontrol::CheckCrouch, false);
  t.static_field("Enableshoot", &UIcontrol::Enableshoot, false);
  t.static_field("CheckJump", &UIcontrol::CheckJump, false);

  // Tables read through level_table_value need an entry for each playable mission, counted from 0.
  t.field("AllLevelTimervalues", &UIcontrol::AllLevelTimervalues);
  t.field("LevelRewardvalues", &UIcontrol::LevelRewardvalues);
  t.field("LevelHealthvalues", &UIcontrol::LevelHealthvalues);
  t.field("Crosshair", &UIcontrol::Crosshair);
  t.field("Sniperscope", &UIcontrol::Sniperscope);
  t.field("Allsniperscopes", &UIcontrol::Allsniperscopes);
  t.field("Healthvalue", &UIcontrol::Healthvalue);
  t.field("Hiteffect", &UIcontrol::Hiteffect);
  t.field("LevelTimertext", &UIcontrol::LevelTimertext);
  t.field("Avalialbegrenadestext", &UIcontrol::Avalialbegrenadestext);
  t.field("Totalcoinstext", &UIcontrol::Totalcoinstext);
  t.field("Zoombutton", &UIcontrol::Zoombutton);
  t.field("Tutorialset", &UIcontrol::Tutorialset);
  t.field("Chopperalertmessageobj", &UIcontrol::Chopperalertmessageobj);
  t.field("Grenadealertmsg", &UIcontrol::Grenadealertmsg);
  t.field("Pauseset", &UIcontrol::Pauseset);
  t.field("Resumepageset", &UIcontrol::Resumepageset);
  t.field("Resumefillimg", &UIcontrol::Resumefillimg);
  t.field("Resumetypetext", &UIcontrol::Resumetypetext);
  t.field("Allcontrols", &UIcontrol::Allcontrols);
  t.field("Levelcompleteset", &UIcontrol::Levelcompleteset);
  t.field("Levelstatustitle", &UIcontrol::Levelstatustitle);
  t.field("Levelcompletespr", &UIcontrol::Levelcompletespr);
  t.field("Levelfailspr", &UIcontrol::Levelfailspr);
  t.field("Nextbuttontext", &UIcontrol::Nextbuttontext);
  t.field("Totalkills", &UIcontrol::Totalkills);
  t.field("Totalheadshots", &UIcontrol::Totalheadshots);
  t.field("Totalreward", &UIcontrol::Totalreward);
  t.field("Loadingset", &UIcontrol::Loadingset);
  t.field("Loadingtext", &UIcontrol::Loadingtext);
  t.field("RandomLoadingtexts", &UIcontrol::RandomLoadingtexts);
  t.field("Ambiencesource", &UIcontrol::Ambiencesource);
  t.field("Othersoundsource", &UIcontrol::Othersoundsource);
  t.field("Othersoundclips", &UIcontrol::Othersoundclips);

  t.field("IsTouch", &UIcontrol::IsTouch);
  t.field("LevelTimervalue", &UIcontrol::LevelTimervalue);
  t.field("timervalue", &UIcontrol::timervalue);
  t.field("Isresumepageopened", &UIcontrol::Isresumepageopened);
  t.field("resume_end_time", &UIcontrol::resume_end_time);
  t.field("is_mission_over", &UIcontrol::is_mission_over);
  t.field("Min", &UIcontrol::Min);
  t.field("Sec", &UIcontrol::Sec);
  t.field("niceTime", &UIcontrol::niceTime);
  t.field("AllAIagents", &UIcontrol::AllAIagents);

  t.op("ShowLevelComplete", &UIcontrol::ShowLevelComplete);
  t.op("ShowLevelFail", &UIcontrol::ShowLevelFail);
  t.op("ShowResuemPage", &UIcontrol::ShowResuemPage);
  t.op("HideResumepage", &UIcontrol::HideResumepage);
  t.op("Resumegame", &UIcontrol::Resumegame);
  t.op("CheckHealth", &UIcontrol::CheckHealth);
  t.op("Showavailablegrenadesnow", &UIcontrol::Showavailablegrenadesnow);
  t.op("CheckCash", &UIcontrol::CheckCash);
  t.op("Moveplayertowave", &UIcontrol::Moveplayertowave);
  t.op("Playothersoundsource", &UIcontrol::Playothersoundsource);
  t.op("Showpauseset", &UIcontrol::Showpauseset);
  t.op("Hidepauseset", &UIcontrol::Hidepauseset);
  t.op("Gotohomenow", &UIcontrol::Gotohomenow);
  t.op("Watchvideobuttonclicked", &UIcontrol::Watchvideobuttonclicked);
  t.op("WatchvideGetReward", &UIcontrol::WatchvideGetReward);
  t.op("Showmoregamesfunc", &UIcontrol::Showmoregamesfunc);
  t.op("Closetutorialsetnow", &UIcontrol::Closetutorialsetnow);
  t.op("CheckZoomstatus", &UIcontrol::CheckZoomstatus);
  t.op("CheckCrouchStatus", &UIcontrol::CheckCrouchStatus);
  t.op("CheckJumpfunc", &UIcontrol::CheckJumpfunc);
  t.op("DisableJumpe", &UIcontrol::DisableJumpe);
  t.op("Shootnow", &UIcontrol::Shootnow);
  t.op("Stopshootnow", &UIcontrol::Stopshootnow);
  t.op("CheckTouchStart", &UIcontrol::CheckTouchStart);
  t.op("CheckTouchEnd", &UIcontrol::CheckTouchEnd);
  // This must stay the same name that CheckHealth passes to invoke and cancel_invoke.
  t.op("hide_hit_effect_now", &UIcontrol::hide_hit_effect_now);
  t.op("set_zoom_status", &UIcontrol::set_zoom_status);
  // Static, so a mission can be started where no controller exists.
  t.static_op("start_mission", &UIcontrol::start_mission);
}
