/*
 * Runs a third-person level's pause, win, fail and exit buttons and pays out a finished level. A
 * win goes from LevelWin_Call through a delayed LevelWinCallWithDelay to LevelComplete_Stuff,
 * which gathers a Completion from the level, its reward and the kill counters, and passes it to
 * store_completion to be saved in one go. Saved counts live in the preferences store, while time
 * scale and master volume are global, so each way out of the pause has to restore them.
 */
#include "game/thirdperson/GameManager.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/menus/Loadinganim.h"
#include "game/menus/Settingspage.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Counters.h"
#include "game/progress/MyGamePrefs.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/LevelDetailsManager.h"
#include "game/thirdperson/LevelManager.h"
#include "game/thirdperson/PlayAreaManager.h"
#include "game/thirdperson/SoundsManager.h"
#include "game/thirdperson/Tween_LC.h"

namespace {
// Characters in a star record, one per star, '1' meaning earned.
constexpr size_t kStars = 3;
}

void GameManager::on_create() {
  myScript = this;
}

void GameManager::on_start() {
  SoundsManager::stop_all_and_play(&SoundsManager::Sound_PlayBGBS);
}

void GameManager::on_update() {
  kx::Store& store = kx::prefs();
  // Read again every frame, so the labels follow changes that other code makes in the store.
  Count_Grenade = store.get_int(MyGamePrefs::TotalGrenades);
  Count_FireBottle = store.get_int(MyGamePrefs::TotalFireBottles);
  if (Text_Grenade) Text_Grenade->text = std::to_string(Count_Grenade);
  if (Text_FireBottle) Text_FireBottle->text = std::to_string(Count_FireBottle);
  // Three kills with 12 bullets give 25. The result can pass 100 when kills outnumber bullets, and
  // while there are no kills Accuracy keeps its previous value.
  if (TotalKills != 0)
    Accuracy = ShootedBulletCount != 0
                   ? static_cast<float>(TotalKills) / static_cast<float>(ShootedBulletCount) * 100.0f
                   : 0.0f;
}

float GameManager::restored_volume() {
  kx::Store& store = kx::prefs();
  // Before any sound choice is stored, the mute flag decides. A stored value other than "On" means
  // silence.
  if (!store.has("SoundString")) return Settingspage::IsMute ? 0.0f : 1.0f;
  return store.get_string("SoundString") == "On" ? 1.0f : 0.0f;
}

void GameManager::start_ground_mission(int mission, const std::string& scene) {
  Upgradepage::Initializedata();
  // Set before the load, so code started by the new scene can already read the mission number.
  UIcontrol::Levelselected = mission;
  kx::engine().load_scene_now(scene);
}

// BtnPause_CallOut undoes these four changes one by one. The volume is not remembered here; it is
// worked out again from the sound setting.
void GameManager::BtnPause_Call() {
  kx::set_active(PlayArea_Obj, false);
  kx::set_active(Pause_Obj, true);
  kx::set_master_volume(0);
  kx::set_time_scale(0);
}

void GameManager::BtnPause_CallOut() {
  kx::set_active(PlayArea_Obj, true);
  kx::set_active(Pause_Obj, false);
  kx::set_master_volume(restored_volume());
  kx::set_time_scale(1);
}

void GameManager::leave_level(const std::string& scene) {
  // The level may be left from the pause screen, where time scale and volume are 0. Both outlast
  // the scene, so without this the next one would start frozen and silent.
  kx::set_time_scale(1);
  kx::set_master_volume(restored_volume());
  Loadinganim::open_loading(scene);
}

void GameManager::BtnRetry_Call() {
  kx::Scene* scene = kx::engine().active_scene();
  // With no active scene, retry falls back to the menu.
  leave_level(scene ? scene->load_name() : std::string(kMenuScene));
}

void GameManager::BtnHome_Call() {
  leave_level(kMenuScene);
}

void GameManager::BtnNext_Call() {
  // Mission 3 selects 4, even when next_scene is empty and the menu opens instead. A number of 0
  // or less leaves the selection alone.
  if (mission_number > 0) UIcontrol::Levelselected = mission_number + 1;
  leave_level(next_scene.empty() ? std::string(kMenuScene) : next_scene);
}

void GameManager::LevelWin_Call(float Delay) {
  if (SoundsManager* sounds = SoundsManager::myScript.get()) sounds->StopAllSounds();
  // The state changes at once, while the screen and the payout wait for Delay.
  CurrentGameState = GameStates::At_LC;
  invoke("LevelWinCallWithDelay", Delay);
}

void GameManager::LevelWinCallWithDelay() {
  kx::set_active(LevelComplete_Obj, true);
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) area->Controls_Off();
  kx::log_info("Game State At Level Win");
  LevelComplete_Stuff();
}

void GameManager::LevelFail_Call() {
  CurrentGameState = GameStates::At_LF;
  kx::set_active(LevelFail_Obj, true);
  if (PlayAreaManager* area = PlayAreaManager::myScript.get()) area->Controls_Off();
  kx::log_info("Game State At LevelFail");
}

// store_completion calls this inside its open transaction; as a registered operation it can also
// run by itself.
void GameManager::PushMedalPrefs(int MedalsToAdd) {
  kx::Store& store = kx::prefs();
  store.set_int(MyGamePrefs::TotalBadge,
                Counters::add(store.get_int(MyGamePrefs::TotalBadge), MedalsToAdd, "medals"));
}

void GameManager::PushCashPrefs(int CashToAdd) {
  kx::Store& store = kx::prefs();
  store.set_int(MyGamePrefs::TotalCash,
                Counters::add(store.get_int(MyGamePrefs::TotalCash), CashToAdd, "third-person coins"));
}

std::string GameManager::earn_stars(std::string record, int head_shots, int kills, float accuracy) {
  // Pads or cuts the record to three characters, so the indexes below exist even for an empty one.
  record.resize(kStars, '0');
  // Finishing earns the first star, and stars already held are kept: "01" is padded to "010",
  // becomes "110" here, and "111" if accuracy reaches kAccuracyStar.
  record[0] = '1';
  if (record[1] != '1' && head_shots / 2 >= kills) record[1] = '1';
  if (record[2] != '1' && accuracy >= kAccuracyStar) record[2] = '1';
  return record;
}

void GameManager::LevelComplete_Stuff() {
  LevelManager* levels = LevelManager::myScript.get();
  if (!levels) {
    kx::log_error(object().path() + ":GameManager: no LevelManager in the scene; the level pays nothing");
    // Leaves before the star animation and the store, so nothing is saved; the complete screen is
    // already showing by then.
    return;
  }
  const int s = levels->level_slot();
  // Without a LevelDetailsManager the reward is zero, but coins for head shots are still paid.
  kx::Vec2 reward = LevelDetailsManager::myScript ? LevelDetailsManager::myScript->reward_of(s) : kx::Vec2{};
  Completion done;
  done.level = levels->SelectedLevel;
  done.mission = mission_number;
  // Clamped as a double because converting an out-of-range value to int is undefined, and a float
  // cannot hold 2147483647 exactly. The cast drops the fraction: 2.9 medals become 2.
  done.medals = static_cast<int>(std::clamp(static_cast<double>(reward.x), -2147483648.0, 2147483647.0));
  // The float sum truncated, held within the 32-bit coin count.
  const double coins = static_cast<double>(reward.y) + static_cast<double>(kCoinsPerHeadShot) * HeadShotCount;
  done.coins = static_cast<int>(std::clamp(coins, -2147483648.0, 2147483647.0));
  // A slot outside the table leaves star_key empty. Only the star record is then skipped; level,
  // medals and coins are still stored.
  if (s >= 0 && s < static_cast<int>(MyGamePrefs::StarCount.size()))
    done.star_key = MyGamePrefs::StarCount[static_cast<size_t>(s)];
  else
    kx::log_error(object().path() + ":GameManager: level slot " + std::to_string(s) +
                  " has no star record (" + std::to_string(MyGamePrefs::StarCount.size()) +
                  " records); no stars stored");
  if (!done.star_key.empty()) {
    temp = kx::prefs().get_string(done.star_key);
    // An empty record is normal for a level not finished before. A stored "11" is reported and
    // read as "110", the same padding earn_stars applies.
    if (!temp.empty() && temp.size() != kStars)
      kx::log_error("star record " + done.star_key + " holds \"" + temp +
                    "\", not three characters; reading it as \"" + (temp + "000").substr(0, kStars) + "\"");
    // temp now merges the stored stars with those just earned, and stays readable by name as a
    // registered field.
    temp = earn_stars(temp, HeadShotCount, TotalKills, Accuracy);
    done.stars = temp;
  }

  if (Tween_LC* screen = Tween_LC::myScript.get()) {
    // All three are scheduled half a second apart, whatever the record holds.
    screen->invoke("OnStar1", 1.0f);
    screen->invoke("OnStar2", 1.5f);
    screen->invoke("OnStar3", 2.0f);
  }
  store_completion(done);
  if (!done.star_key.empty() && kx::engine().active_scene_name() == LevelManager::kFirstLevelScene)
    kx::log_info("Temp : " + kx::prefs().get_string(done.star_key));
}

void GameManager::store_completion(const Completion& done) {
  // One store transaction: a crash or a failing store leaves all of the completion or none.
  kx::Store& store = kx::prefs();
  kx::Transaction completion(store);
  // Progress only moves forward: with 5 stored, finishing level 3 changes nothing, and finishing
  // level 5 stores 6.
  if (done.level >= store.get_int(MyGamePrefs::UnlockedLevels))
    store.set_int(MyGamePrefs::UnlockedLevels, done.level + 1);
  // A mission number of 0 or less leaves the mission unlocks untouched.
  if (done.mission > 0 && done.mission >= store.get_int(Upgradepage::Totalmissionsunlocked))
    store.set_int(Upgradepage::Totalmissionsunlocked, done.mission + 1);
  PushMedalPrefs(done.medals);
  PushCashPrefs(done.coins);
  if (!done.star_key.empty()) store.set_string(done.star_key, done.stars);
  // Has to stay after the last write; one placed below it would fall outside the all-or-none
  // group.
  completion.commit();
}

KX_ENUM(GameManager::GameStates, "At_InGame", "At_Pause", "At_LC", "At_LF");

KX_COMPONENT(GameManager) {
  t.static_field("myScript", &GameManager::myScript);
  t.static_op("start_ground_mission", &GameManager::start_ground_mission);
  t.field("CurrentGameState", &GameManager::CurrentGameState);
  t.field("LevelTime", &GameManager::LevelTime);
  t.field("PlayArea_Obj", &GameManager::PlayArea_Obj);
  t.field("Pause_Obj", &GameManager::Pause_Obj);
  t.field("LevelFail_Obj", &GameManager::LevelFail_Obj);
  t.field("LevelComplete_Obj", &GameManager::LevelComplete_Obj);
  t.field("Text_Grenade", &GameManager::Text_Grenade);
  t.field("Text_FireBottle", &GameManager::Text_FireBottle);
  t.field("Count_Grenade", &GameManager::Count_Grenade);
  t.field("Count_FireBottle", &GameManager::Count_FireBottle);
  t.field("HeadShotCount", &GameManager::HeadShotCount);
  t.field("TotalKills", &GameManager::TotalKills);
  t.field("ShootedBulletCount", &GameManager::ShootedBulletCount);
  t.field("Accuracy", &GameManager::Accuracy);
  t.field("temp", &GameManager::temp);
  t.field("mission_number", &GameManager::mission_number);
  t.field("next_scene", &GameManager::next_scene);
  t.op("BtnPause_Call", &GameManager::BtnPause_Call);
  t.op("BtnPause_CallOut", &GameManager::BtnPause_CallOut);
  t.op("BtnRetry_Call", &GameManager::BtnRetry_Call);
  t.op("BtnHome_Call", &GameManager::BtnHome_Call);
  t.op("BtnNext_Call", &GameManager::BtnNext_Call);
  t.op("LevelWin_Call", &GameManager::LevelWin_Call);
  // LevelWin_Call schedules this operation by the same string, so the two names must change
  // together.
  t.op("LevelWinCallWithDelay", &GameManager::LevelWinCallWithDelay);
  t.op("LevelFail_Call", &GameManager::LevelFail_Call);
  t.op("LevelComplete_Stuff", &GameManager::LevelComplete_Stuff);
  t.op("PushMedalPrefs", &GameManager::PushMedalPrefs);
  t.op("PushCashPrefs", &GameManager::PushCashPrefs);
}
