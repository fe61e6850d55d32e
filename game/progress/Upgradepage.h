// Upgradepage: the gun upgrade page of the menu scene, the last page before a mission, and
// the home of the progress keys and coin operations that the menu and the sniper missions
// share.
//
// Progress (static, needs no live page; defined in game/progress/Upgradepage.cpp):
//
// The key names are static strings fixed at start-up; every reader and writer names a key
// through them. The store is the engine's persistent key/value store (kx::prefs()): an
// absent integer reads 0, an absent string "".
//
//   Initializedata()    writes the default of each key that is absent (and only those)
//   CheckCash()         the stored coins
//   Addcash(n)          coins + n, held at the 32-bit limit instead of wrapping (Counters.h)
//   Deductcash(n)       coins - n (no lower bound but the 32-bit one: callers compare
//                       CheckCash() first)
//   Unlockbikenow(i)    character i of the gun unlock string := '1'
//
// Each is one store transaction (engine/store/store.h), so a read that fails can never be
// written back as a wrong value; called inside a caller's transaction (a purchase, a mission
// completion) it is part of that group.
//
// The gun unlock string holds one character per gun, gun index 0 first; '1' is owned. It is
// never lengthened: Unlockbikenow with an index outside the stored string logs a warning
// and changes nothing.
//
// Gunindexvalue is the gun chosen on the page; it lives for the whole run (not persisted)
// and tells the sniper player which gun to carry.
//
// The page (one per menu scene, reached through Obj; defined in game/menus/Upgradepage.cpp,
// which also registers the whole class, because the page talks to the other menu pages):
//
// It shows one gun at a time (a model of Allguns seen through Upgradecam, with its power,
// damage and bullets figures), steps through the guns with the arrows (dimmed to alpha
// 0.5 at either end, still active), buys a locked gun with coins, and starts the chosen
// mission: Playbuttonclicked shows the loading overlay and, 0.15 s later, Gotoscene loads
// "THEME" followed by Themenumbers[UIcontrol::Levelselected - 1].
//
// Play never starts a locked mission. Reached straight from the main menu's gun button
// before any mission was chosen in the run (Menupage::IsFromChallengespage), or with a
// choice beyond the unlocked count, Playbuttonclicked first chooses the highest unlocked
// mission; otherwise the class default of Levelselected (2) would start mission 2 while it
// is locked, and its win would pay and unlock out of order.
//
// Ground missions (a choice of this game): ground_levels names, by mission number - 1, the
// third-person level scene a ground mission plays ("" for a sniper mission); Gotoscene
// sends the player there through the loading screen ("Loading"), as the level's own retry,
// home and next buttons do. mission_scene answers for both kinds. Every level of the level
// scenes is a mission of the list, so each is reached from the menu and unlocked by the
// win of the mission before it.
//
// The page switches itself and Upgradecam off when it is created; the scene holds it
// switched on so that its creation runs at load. It follows the page-change pattern of
// Menupage.
//
// This header names engine types only, so the missions can use the progress part without
// depending on the menus.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class Upgradepage : public kx::Component {
 public:
  // ---- progress keys ----
  static inline std::string Gunsunlocked = "GunsunlockedCounterkorvantix";
  static inline std::string Totalcash = "TotalcashCounterkorvantix";
  static inline std::string Totalmissionsunlocked = "TotalmissionsunlockedCounterkorvantix";
  static inline std::string Sensitivityvalue = "SensitivityvalueCounterkorvantix";
  static inline std::string Grenadesavailable = "GrenadesavailableCounterkorvantix";

  // Only gun 0 owned; 23 characters, so gun indices range over 0 to 22 at most.
  static inline const std::string kDefaultGunsUnlocked = "10000000000000000000000";

  static inline int Gunindexvalue = 0;

  // ---- progress operations ----
  static void Initializedata();
  static int CheckCash();
  static void Addcash(int Cashvalue);
  static void Deductcash(int Cashvalue);
  static void Unlockbikenow(int indexvalue);

  // Whether gun `index` is owned: its character of the gun unlock string is '1'.
  static bool is_gun_owned(int index);

  // ---- the page ----

  // The figures of one gun, shown only (a gun's damage in play is the sniper player's).
  struct Weapons {
    int Powervalue = 0;
    int Damage = 0;
    int Bullets = 0;
  };
  // The page is laid out for 20 guns: the next arrow dims from this index on.
  static constexpr int kLastGunIndex = 19;

  static inline kx::Handle<Upgradepage> Obj;

  // ---- scene values ----
  kx::Handle<kx::Animator> Setanim;
  kx::Handle<kx::Object> Upgradecam;
  kx::Handle<kx::Object> Buytbutton;
  kx::Handle<kx::Object> Playbutton;
  kx::Handle<kx::Object> Loadingset;
  std::vector<int> Bikescosts;
  kx::Handle<kx::Text> _Pricetext;
  kx::Handle<kx::Text> Availablecahtext;
  kx::Handle<kx::Object> Allweapons;
  kx::Handle<kx::Text> Assignpower, Assigndamage, Assignbullets;
  kx::Handle<kx::Image> Nextbutton, Previousbutton;
  std::vector<Weapons> UpgradeWeapons;
  std::vector<kx::Handle<kx::Object>> Allguns;
  kx::Color Colorvalue = kx::Color::white();
  kx::Handle<kx::Animator> Gunanim;
  kx::Handle<kx::Object> Gunupgradepopup;
  std::vector<int> Themenumbers;
  std::vector<std::string> ground_levels;

  // ---- working state ----
  int Themetoload = 0;
  kx::Color col = kx::Color::white();

  // ---- page operations ----
  void Upgradeup();
  void CheckGuns();
  void CheckCashfunc();
  void Nextbuttonclicked();
  void Prevbuttonclicked();
  void Purchasegunnow();
  void Playbuttonclicked();
  void Gotoscene();
  // The scene mission `mission` plays: its ground level, else "THEME" and its theme
  // number; "" (with an error naming the tables) when neither table has the mission.
  std::string mission_scene(int mission) const;
  // Whether mission `mission` is a ground mission (has a level in ground_levels).
  bool is_ground_mission(int mission) const;
  // How many missions the list has: 1 to this count (the longer of the two tables).
  int mission_count() const;
  // mission_scene as the menu scene describes it, read from its description without
  // loading it (for starting a mission straight from the command line), and the number of
  // missions of its list. Throws kx::LoadError when the menu scene cannot be read or holds
  // no upgrade page.
  static std::string menu_mission_scene(int mission, bool* ground = nullptr, int* missions = nullptr);

  // The two tables of the list, Themenumbers and ground_levels, of the first upgrade page
  // of a scene description (in the order a find over the built scene meets it), read from
  // the description's text alone, without building any object: menu_mission_scene answers
  // from them when it can. Nothing when only building the scene can tell: the text is not
  // JSON the content reader takes, a key is written twice, an object on the way is a
  // template instance (its template may hold a page) or the scene has variants, a table
  // holds what the page's fields refuse, or there is no page.
  struct MissionTables {
    std::vector<int> Themenumbers;
    std::vector<std::string> ground_levels;
  };
  static std::optional<MissionTables> read_mission_tables(const std::string& scene_text);
  void ShowMenunow();
  void Backbuttonclicked();
  void UpgradeDown();
  void Closepopup();
  void Disablenow();

  void on_create() override;

 private:
  // The mission Play starts: the chosen one while it is unlocked, else the highest unlocked.
  int mission_to_start() const;
};
