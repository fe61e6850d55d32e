// Upgradepagescreen: the gun upgrade page of the menu scene, the last page before a
// mission. It is the page part of Upgradepage: it derives from it, so the progress keys,
// the coin operations and Gunindexvalue (the chosen gun, read by the sniper player) are
// Upgradepage's own.
//
// It shows one gun at a time (a model of Allguns seen through Upgradecam, with its power,
// damage and bullets figures), steps through the guns with the arrows (dimmed to alpha
// 0.5 at either end, still active), buys a locked gun with coins, and starts the chosen
// mission: Playbuttonclicked shows the loading overlay and, 0.15 s later, Gotoscene loads
// "THEME" followed by Themenumbers[UIcontrol::Levelselected - 1].
//
// The page switches itself and Upgradecam off when it is created; the scene holds it
// switched on so that its creation runs at load. It follows the page-change pattern of
// Menupage.
#pragma once
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progress/Upgradepage.h"

class Upgradepagescreen : public Upgradepage {
 public:
  // The figures of one gun, shown only (a gun's damage in play is the sniper player's).
  struct Weapons {
    int Powervalue = 0;
    int Damage = 0;
    int Bullets = 0;
  };
  // The page is laid out for 20 guns: the next arrow dims from this index on.
  static constexpr int kLastgunindex = 19;

  static inline kx::Handle<Upgradepagescreen> Obj;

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

  // ---- working state ----
  int Themetoload = 0;
  kx::Color col = kx::Color::white();

  // ---- operations ----
  void Upgradeup();
  void CheckGuns();
  void CheckCashfunc();
  void Nextbuttonclicked();
  void Prevbuttonclicked();
  void Purchasegunnow();
  void Playbuttonclicked();
  void Gotoscene();
  void ShowMenunow();
  void Backbuttonclicked();
  void UpgradeDown();
  void Closepopup();
  void Disablenow();

  // Whether gun `index` is owned: its character of the gun unlock string is '1'.
  static bool Isgunowned(int index);

  void on_create() override;
};
