// Menupage: the main menu of the menu scene and the hub of its pages.
//
// It prepares the progress store when the menu scene loads (Upgradepage::Initializedata),
// owns what every page shares (the background picture and its animation, the menu and
// selection music, the fade overlay, the button sound), opens the other pages, and
// reopens mission selection when the player comes back from a mission.
//
// Page-change pattern, followed by every page of the menu scene:
//   up     switch the page on, "Setin" on its animator, then the page's own steps
//   down   "Setout", then Closepopup: the fade overlay on (Showfadeobj) and Disablenow,
//          which switches the page off, 1 s later
//   a button that moves on runs the old page's down and the new page's up as a delayed
//   call 0.5 s later (the settings popup: 0 s, over the main menu), with the button sound
// so the old page leaves at 0 s, the new one opens at 0.5 s and the old one is off at 1 s.
//
// Isstarted and IsFromChallengespage live for the whole run (not persisted): the first
// menu load of a run shows the main menu; every later one, once a mission was chosen on
// mission selection, opens mission selection 0.5 s after the start.
#pragma once
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

class Menupage : public kx::Component {
 public:
  static inline kx::Handle<Menupage> Obj;
  static inline bool Isstarted = false;
  static inline bool IsFromChallengespage = false;

  // ---- scene values ----
  kx::Handle<kx::Animator> Setanim;
  kx::Handle<kx::Animator> Bganim;
  kx::Handle<kx::Object> Fadeobj;
  kx::Handle<kx::AudioSource> AudiosourceMenu;
  kx::Handle<kx::AudioSource> Selectionaudiosource;
  kx::Handle<kx::Image> Bgimage;
  const kx::Sprite* Normlabg = nullptr;
  const kx::Sprite* Levelsbg = nullptr;
  const kx::Sprite* Upgradebg = nullptr;
  kx::Handle<kx::Object> Loadingset;
  kx::Handle<kx::AudioSource> Butttonsound;
  kx::Color Colorvalue = kx::Color::white();

  // ---- operations ----
  void ShowChallengespage();
  void ShowUpgradenow();
  void ShowSettingsnow();
  void Showachievements();
  void Showleaderboard();
  void Menupageup();
  void MenupageDown();
  void Closepopup();
  void Disablenow();
  void Showfadeobj();
  void Playbuttonsound();
  void BganimStatus(bool status, kx::Color colorvalue);

  void on_create() override;
  void on_start() override;
};
