// GameManager: the state of a third-person level (running, complete, failed), its pause,
// retry, home and next buttons, the kill, head-shot and accuracy counters and the
// completion bookkeeping.
//
// The win (LevelWin_Call, from the last wave) stops every sound and sets At_LC; after its
// delay the complete panel shows, the touch controls switch off and LevelComplete_Stuff
// runs:
//   1. MyGamePrefs.UnlockedLevels becomes SelectedLevel + 1 when the level reaches it;
//   2. medals: the x of the level slot's LevelReward; coins (MyGamePrefs.TotalCash, apart
//      from the menu's coins): its y plus 100 per head-shot; both held at the 32-bit limit
//      (Counters);
//   3. the level slot's star record (three characters, '1' for an earned star): star 1
//      always, star 2 when HeadShotCount / 2 >= TotalKills, star 3 when Accuracy >= 25;
//      a star once earned is never cleared. The complete screen lights all three stars at
//      1.0, 1.5 and 2.0 s whatever the record says.
// The writes of one completion (the unlocks, medals, coins and star record) are one store
// transaction: all of them are stored or none.
// The failure (LevelFail_Call) sets At_LF, shows the fail panel and switches the touch
// controls off. Pausing sets the time scale and the master volume to 0 and leaves the
// state at At_InGame.
//
// How a level meets the menu's list of missions (choices of this game):
// - A level scene holds every level of its map; each level is a variant of the scene's
//   description (engine/core/scene.h) that sets its SelectedLevel, waves, start and which
//   level layout is live, so SelectedLevel stays a scene value. "1_AbandonedCity/2" plays
//   level 2 in the scene named "1_AbandonedCity". The menu's ground missions name their
//   level so (Upgradepage.ground_levels: missions 5 and 10 play levels 1 and 2 of
//   "1_AbandonedCity", mission 15 level 1 of "2_RuinedHarbour", missions 16 to 18 levels 3
//   to 5 of the city and 19 and 20 levels 2 and 3 of the harbour), so every level is a
//   mission of the list, unlocked by the win of the mission before it.
// - mission_number is the mission of the menu's list that this level is (0: none). Winning
//   it also unlocks the next mission of the list, by the menu's own rule: when the
//   mission is at least the stored unlocked count, the count becomes the mission + 1.
//   The level's rewards stay the third-person ones above.
// - Retry loads this level again (the same variant), home the menu, and next the scene
//   next_scene (the next mission of the list, sniper or ground, or the menu after the
//   last) with the menu's choice UIcontrol.Levelselected moved on to mission_number + 1;
//   all three go through the scene "Loading", whose Loadinganim.Levelname they set.
// - Accuracy with kills but no bullet fired (every kill by explosives) is 0, so it earns
//   no accuracy star; the Part's division would be by zero.
// - The master volume restored by resume, retry, home and next is 1 when the stored
//   "SoundString" is "On" and 0 for any other stored value; while the key has never been
//   stored, it follows the sound switch of the settings page (Settingspage.IsMute), so
//   that pausing never leaves the game silent for good.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"

class GameManager : public kx::Component {
 public:
  enum class GameStates : int { At_InGame = 0, At_Pause = 1, At_LC = 2, At_LF = 3 };

  static constexpr int kCoinsPerHeadShot = 100;
  static constexpr float kAccuracyStar = 25.0f;  // percent of kills per bullet for star 3
  static constexpr const char* kLoadingScene = "Loading";
  static constexpr const char* kMenuScene = "Menu";

  static inline kx::Handle<GameManager> myScript;

  // ---- scene values ----
  std::vector<float> LevelTime;
  kx::Handle<kx::Object> PlayArea_Obj, Pause_Obj, LevelFail_Obj, LevelComplete_Obj;
  kx::Handle<kx::Text> Text_Grenade, Text_FireBottle;
  int mission_number = 0;
  std::string next_scene = kMenuScene;

  // ---- state ----
  GameStates CurrentGameState = GameStates::At_InGame;
  int Count_Grenade = 0, Count_FireBottle = 0;
  int HeadShotCount = 0;
  int TotalKills = 0;
  int ShootedBulletCount = 0;
  float Accuracy = 0;
  std::string temp;

  void BtnPause_Call();
  void BtnPause_CallOut();
  void BtnRetry_Call();
  void BtnHome_Call();
  void BtnNext_Call();
  void LevelWin_Call(float Delay);
  void LevelWinCallWithDelay();
  void LevelFail_Call();
  void LevelComplete_Stuff();
  void PushMedalPrefs(int MedalsToAdd);
  void PushCashPrefs(int CashToAdd);

  // The star record after a completion: `record` as stored (absent reads ""), padded or
  // cut to three characters, with the stars of this level added.
  static std::string earn_stars(std::string record, int head_shots, int kills, float accuracy);
  // The master volume that resume, retry, home and next restore.
  static float restored_volume();
  // Starts ground mission `mission` straight away, as the menu would: the progress
  // defaults written, the menu's choice set, and the level scene `scene` loaded now.
  static void start_ground_mission(int mission, const std::string& scene);

  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  // What one completion stores: the level and the menu's mission it unlocks past, the pay
  // and the star record (key "" for none).
  struct Completion {
    int level = 0, mission = 0, medals = 0, coins = 0;
    std::string star_key, stars;
  };
  void store_completion(const Completion& done);
  void leave_level(const std::string& scene);
};
