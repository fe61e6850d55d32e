// Missionselectionpage: the scrolling list of missions. It marks which missions are
// unlocked (the unlocked-missions count of the progress store: missions 1 to count), and
// a tap on an unlocked mission records its number in UIcontrol::Levelselected, flags a
// sniper mission for the upgrade page's sniper-gun offer and hands over to the upgrade
// page, which loads the mission's scene.
//
// Totallocks, Totalunlocks and _Currentleveltype hold one entry per mission in mission
// order (entry 0 = mission 1); mission buttons call Challengeclicked with the entry's
// index. The list's scroll bar is set from the unlocked count by count / 15 - 0.033.
//
// The page switches itself off when it is created; the scene holds it switched on so
// that its creation runs at load. It follows the page-change pattern of Menupage.
#pragma once
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/scrollbar.h"

class Missionselectionpage : public kx::Component {
 public:
  enum Leveltype : int { Groundlevel = 0, Sniperlevel = 1 };

  static inline kx::Handle<Missionselectionpage> Obj;

  // ---- scene values ----
  kx::Handle<kx::Animator> Setanim;
  std::vector<kx::Handle<kx::Object>> Totallocks;
  std::vector<kx::Handle<kx::Object>> Totalunlocks;
  kx::Handle<kx::Scrollbar> _scrollrectref;
  kx::Color Colorvalue = kx::Color::white();
  std::vector<Leveltype> _Currentleveltype;

  // ---- operations ----
  void Missionselectionup();
  void Challengeclicked(int Number);
  void ShowMenunow();
  void Showmodenow();
  void ShowUpgradepage();
  void MissionselectionDown();
  void Closepopup();
  void Disablenow();
  void CheckAllLevels();

  // The scroll bar's value for an unlocked count, before the bar clamps it.
  static float scroll_value(int unlocked);

  void on_create() override;
};
