/*
 * Shows which missions are open and turns a tap into the shared state that the upgrade page reads.
 * Missionselectionup redraws the locks from the stored count and takes over the background and
 * music from Menupage. Challengeclicked writes the mission number and the flags, then starts the
 * page change, whose second half runs 0.5 s later. Leaving goes through MissionselectionDown,
 * which switches the page off after 1 s.
 */
#include "game/menus/Missionselectionpage.h"

#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/menus/Menupage.h"
#include "game/menus/Purchasegunpopup.h"
#include "game/menus/page_steps.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"

using namespace page_steps;

namespace {
// Read from the store at each call, so a mission unlocked since the last visit shows up without
// any refresh step.
int unlocked_count() {
  return kx::prefs().get_int(Upgradepage::Totalmissionsunlocked);
}
}  // namespace

// The cast comes before the division to keep the fraction. A count of 1 gives about 0.034 and 15
// gives 0.967; a count of 0 gives -0.033, which relies on the bar's clamping.
float Missionselectionpage::scroll_value(int unlocked) {
  return static_cast<float>(unlocked) / 15.0f - 0.033f;
}

// Obj stays set while the page is off, which lets other pages queue Missionselectionup on it.
void Missionselectionpage::on_create() {
  Obj = this;
  object().set_active(false);
}

void Missionselectionpage::Missionselectionup() {
  Menupage* menu = Menupage::Obj.get();
  if (menu && menu->Bgimage) {
    // The upgrade page switches this object off while it is open, so it has to be switched on
    // again when the player comes back from there.
    menu->Bgimage->object().set_active(true);
    menu->Bgimage->sprite = menu->Levelsbg;
  }
  if (menu) menu->BganimStatus(false, Colorvalue);
  object().set_active(true);
  set_trigger(Setanim, "Setin");
  CheckAllLevels();
  if (menu) {
    set_mute(menu->AudiosourceMenu, true);
    set_mute(menu->Selectionaudiosource, false);
  }
  if (_scrollrectref) _scrollrectref->set_value(scroll_value(unlocked_count()));
  run_actions("LvlSelection", UIcontrol::Levelselected, 0);
}

// Entry i is open when i is below the count: with 3 unlocked, entries 0 to 2 show their unlock
// marker and entry 3 shows its lock. A count above the list size opens the whole list.
void Missionselectionpage::CheckAllLevels() {
  int unlocked = unlocked_count();
  for (size_t i = 0; i < Totallocks.size(); ++i) {
    bool open = static_cast<int>(i) < unlocked;
    kx::set_active(Totallocks[i], !open);
    // Totalunlocks may be shorter than Totallocks; the lock is still set and the missing markers
    // are reported once, after the loop.
    if (i < Totalunlocks.size()) kx::set_active(Totalunlocks[i], open);
  }
  if (Totalunlocks.size() < Totallocks.size())
    kx::log_error(object().path() + ":Missionselectionpage.Totalunlocks has " +
                  std::to_string(Totalunlocks.size()) + " markers for " + std::to_string(Totallocks.size()) +
                  " locks");
}

// A tap on a locked mission matches neither branch and only plays the button sound.
void Missionselectionpage::Challengeclicked(int Number) {
  if (Number < 0) {
    kx::log_error(object().path() + ":Missionselectionpage.Challengeclicked: a mission button passes " +
                  std::to_string(Number) + "; mission indices start at 0");
  } else if (Number < unlocked_count()) {
    // Buttons count from 0 and missions from 1, so button 4 selects mission 5.
    UIcontrol::Levelselected = Number + 1;
    // Without this flag the upgrade page ignores the chosen number and starts the highest unlocked
    // mission instead.
    Menupage::IsFromChallengespage = true;
    ShowUpgradepage();
    // ShowUpgradepage has only queued Upgradeup, so the flag is still set before that call reads
    // it. A mission beyond the end of the type list leaves the flag as it was.
    if (Number < static_cast<int>(_Currentleveltype.size()) &&
        _Currentleveltype[static_cast<size_t>(Number)] == Sniperlevel)
      Purchasegunpopup::IsSniperlevel = true;
  }
  if (Menupage::Obj) Menupage::Obj->Playbuttonsound();
}

void Missionselectionpage::ShowUpgradepage() {
  MissionselectionDown();
  if (Upgradepage::Obj) Upgradepage::Obj->invoke("Upgradeup", 0.5f);
  if (Menupage::Obj) Menupage::Obj->Playbuttonsound();
}

void Missionselectionpage::ShowMenunow() {
  MissionselectionDown();
  if (Menupage::Obj) {
    Menupage::Obj->invoke("Menupageup", 0.5f);
    Menupage::Obj->Playbuttonsound();
  }
}

// Does exactly what ShowMenunow does, under a second name that can be bound.
void Missionselectionpage::Showmodenow() {
  ShowMenunow();
}

void Missionselectionpage::MissionselectionDown() {
  set_trigger(Setanim, "Setout");
  Closepopup();
}

void Missionselectionpage::Closepopup() {
  if (Menupage::Obj) Menupage::Obj->Showfadeobj();
  invoke("Disablenow", 1.0f);
}

void Missionselectionpage::Disablenow() {
  object().set_active(false);
}

// The names stand in the order of the enumerator values, 0 and then 1.
KX_ENUM(Missionselectionpage::Leveltype, "Groundlevel", "Sniperlevel");

KX_COMPONENT(Missionselectionpage) {
  t.static_field("Obj", &Missionselectionpage::Obj);
  t.field("Setanim", &Missionselectionpage::Setanim);
  t.field("Totallocks", &Missionselectionpage::Totallocks);
  t.field("Totalunlocks", &Missionselectionpage::Totalunlocks);
  t.field("_scrollrectref", &Missionselectionpage::_scrollrectref);
  t.field("Colorvalue", &Missionselectionpage::Colorvalue);
  t.field("_Currentleveltype", &Missionselectionpage::_Currentleveltype);
  t.op("Missionselectionup", &Missionselectionpage::Missionselectionup);
  t.op("Challengeclicked", &Missionselectionpage::Challengeclicked);
  t.op("ShowMenunow", &Missionselectionpage::ShowMenunow);
  t.op("Showmodenow", &Missionselectionpage::Showmodenow);
  t.op("ShowUpgradepage", &Missionselectionpage::ShowUpgradepage);
  t.op("MissionselectionDown", &Missionselectionpage::MissionselectionDown);
  t.op("Closepopup", &Missionselectionpage::Closepopup);
  t.op("Disablenow", &Missionselectionpage::Disablenow);
  t.op("CheckAllLevels", &Missionselectionpage::CheckAllLevels);
}
