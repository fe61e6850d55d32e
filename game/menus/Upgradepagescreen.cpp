/*
 * Runs the gun page around one shared number, Gunindexvalue: the arrows change it, a purchase
 * unlocks the gun it points to, and CheckGuns redraws the buttons, price, figures and model from
 * it. Upgradeup opens the page and hides the menu background; UpgradeDown and Closepopup start the
 * way out, and Disablenow ends it one second later and shows the background again.
 * Playbuttonclicked leaves by another path, through a delayed Gotoscene that picks the scene from
 * the selected mission.
 */
#include "game/menus/Upgradepagescreen.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/menus/Menupage.h"
#include "game/menus/Missionselectionpage.h"
#include "game/menus/Pagesteps.h"
#include "game/menus/Purchasegunpopup.h"
#include "game/mission/UIcontrol.h"

using namespace Pagesteps;

namespace {
void Playbuttonsound() {
  if (Menupage::Obj) Menupage::Obj->Playbuttonsound();
}
void Setbackgroundpicture(bool on) {
  if (Menupage::Obj && Menupage::Obj->Bgimage) Menupage::Obj->Bgimage->object().set_active(on);
}
}  // namespace

// A gun past the end of the stored string counts as locked, so a short string needs no padding:
// with "1010", gun 2 is owned, while guns 3 and 4 are not.
bool Upgradepagescreen::Isgunowned(int index) {
  std::string guns = kx::prefs().get_string(Gunsunlocked);
  return index >= 0 && index < static_cast<int>(guns.size()) && guns[static_cast<size_t>(index)] == '1';
}

// Obj keeps the switched-off page reachable, which matters because Upgradeup is the step that
// switches it on again.
void Upgradepagescreen::on_create() {
  Obj = this;
  object().set_active(false);
  Setactive(Upgradecam, false);
}

void Upgradepagescreen::Upgradeup() {
  Setactive(Allweapons, true);
  object().set_active(true);
  Settrigger(Setanim, "Setin");
  Setactive(Upgradecam, true);
  CheckGuns();
  CheckCashfunc();
  if (Menupage* menu = Menupage::Obj.get()) {
    // The picture gets its new sprite here but stays hidden while the page is up; Disablenow shows
    // it again.
    if (menu->Bgimage) menu->Bgimage->sprite = menu->Upgradebg;
    Setbackgroundpicture(false);
    menu->BganimStatus(false, Colorvalue);
    Setmute(menu->AudiosourceMenu, true);
    Setmute(menu->Selectionaudiosource, false);
  }
  if (Purchasegunpopup::IsSniperlevel) Setactive(Gunupgradepopup, true);
  Runactions("Upgrade", UIcontrol::Levelselected, 0);
}

// Redraws the page from Gunindexvalue and changes neither coins nor unlocks, so it can run after
// every step or purchase. Both buttons go off first, then exactly one is chosen: play for an owned
// gun, buy for a locked one.
void Upgradepagescreen::CheckGuns() {
  const int g = Gunindexvalue;
  Setactive(Buytbutton, false);
  Setactive(Playbutton, false);
  if (Isgunowned(g)) {
    Setactive(Playbutton, true);
  } else {
    Setactive(Buytbutton, true);
    // The price is written for a locked gun only; for an owned one the text keeps its last value.
    if (g >= 0 && g < static_cast<int>(Bikescosts.size()))
      Settext(_Pricetext, std::to_string(Bikescosts[static_cast<size_t>(g)]));
    else
      kx::log_error(object().path() + ":Upgradepagescreen.Bikescosts has no price for gun " + std::to_string(g));
  }
  if (g >= 0 && g < static_cast<int>(UpgradeWeapons.size())) {
    const Weapons& w = UpgradeWeapons[static_cast<size_t>(g)];
    Settext(Assigndamage, std::to_string(w.Damage));
    Settext(Assignpower, std::to_string(w.Powervalue));
    Settext(Assignbullets, std::to_string(w.Bullets));
  } else {
    kx::log_error(object().path() + ":Upgradepagescreen.UpgradeWeapons has no figures for gun " + std::to_string(g));
  }
  // Alpha goes back to 1 first, because an earlier call may have left this arrow at 0.5. Both
  // arrows then take the previous arrow's tint: at gun 0 only the previous one is dimmed, at gun
  // 19 only the next one, in between neither.
  if (Previousbutton) col = Previousbutton->color.with_alpha(1);
  if (Previousbutton) Previousbutton->color = col;
  if (Nextbutton) Nextbutton->color = col;
  if (g <= 0 && Previousbutton) Previousbutton->color = col.with_alpha(0.5f);
  if (g >= kLastgunindex && Nextbutton) Nextbutton->color = col.with_alpha(0.5f);
  // All models go off before the chosen one comes on, so the last gun shown does not stay visible
  // beside it.
  for (auto& gun : Allguns) Setactive(gun, false);
  if (g >= 0 && g < static_cast<int>(Allguns.size())) Setactive(Allguns[static_cast<size_t>(g)], true);
}

void Upgradepagescreen::CheckCashfunc() { Settext(Availablecahtext, std::to_string(CheckCash())); }

// The price list sets the limit here, not kLastgunindex: with 20 prices the index stops at 19. At
// the end the page still redraws and the click still sounds.
void Upgradepagescreen::Nextbuttonclicked() {
  if (Gunindexvalue < static_cast<int>(Bikescosts.size()) - 1) ++Gunindexvalue;
  CheckGuns();
  Playbuttonsound();
  Settrigger(Gunanim, "Rotateonce");
}

void Upgradepagescreen::Prevbuttonclicked() {
  if (Gunindexvalue > 0) --Gunindexvalue;
  CheckGuns();
  Playbuttonsound();
  Settrigger(Gunanim, "Rotateonce");
}

// A balance equal to the price is enough: 500 coins buy a gun costing 500. With too few coins, or
// no price, nothing is unlocked or deducted, but the refresh and the click sound at the end still
// run.
void Upgradepagescreen::Purchasegunnow() {
  const int g = Gunindexvalue;
  if (g < 0 || g >= static_cast<int>(Bikescosts.size())) {
    kx::log_error(object().path() + ":Upgradepagescreen.Purchasegunnow: no price for gun " + std::to_string(g));
  } else if (CheckCash() >= Bikescosts[static_cast<size_t>(g)]) {
    Unlockbikenow(g);
    CheckGuns();
    Deductcash(Bikescosts[static_cast<size_t>(g)]);
    if (Gunupgradepopup && Gunupgradepopup->active_self()) Gunupgradepopup->set_active(false);
  }
  CheckGuns();
  // Must come after Deductcash, so that the balance shown is what remains.
  CheckCashfunc();
  Playbuttonsound();
}

void Upgradepagescreen::Playbuttonclicked() {
  Setactive(Upgradecam, false);
  object().set_active(false);
  Setactive(Loadingset, true);
  // Queued when the page is already inactive, so loading the mission depends on delayed calls
  // still running on a switched-off object.
  invoke("Gotoscene", 0.15f);
  Playbuttonsound();
}

void Upgradepagescreen::Gotoscene() {
  // Missions count from 1 and the list from 0: mission 3 reads Themenumbers[2], and if that holds
  // 4 the scene is "THEME4". Mission 0 gives -1, which is logged and loads nothing.
  const int at = UIcontrol::Levelselected - 1;
  if (at < 0 || at >= static_cast<int>(Themenumbers.size())) {
    kx::log_error(object().path() + ":Upgradepagescreen.Themenumbers has no scene for mission " +
                  std::to_string(UIcontrol::Levelselected) + " (" + std::to_string(Themenumbers.size()) +
                  " entries); no mission loaded");
    return;
  }
  Themetoload = Themenumbers[static_cast<size_t>(at)];
  kx::log_info("THeme to load..." + std::to_string(Themetoload));
  kx::engine().load_scene("THEME" + std::to_string(Themetoload));
}

void Upgradepagescreen::ShowMenunow() {
  UpgradeDown();
  // The menu comes up half a second before Disablenow switches this page off, so the two overlap.
  // The call is queued on the menu itself and does not depend on this page staying on.
  if (Menupage::Obj) Menupage::Obj->invoke("Menupageup", 0.5f);
  Playbuttonsound();
}

void Upgradepagescreen::Backbuttonclicked() {
  if (Menupage::IsFromChallengespage) {
    UpgradeDown();
    if (Missionselectionpage::Obj) Missionselectionpage::Obj->invoke("Missionselectionup", 0.5f);
  }
  Playbuttonsound();
}

void Upgradepagescreen::UpgradeDown() {
  Setactive(Allweapons, false);
  Settrigger(Setanim, "Setout");
  Closepopup();
}

// Closes the whole page, not just the popup: after UpgradeDown, the 1 s wait leaves the "Setout"
// animation time to play before Disablenow switches the object off.
void Upgradepagescreen::Closepopup() {
  if (Menupage::Obj) Menupage::Obj->Showfadeobj();
  invoke("Disablenow", 1.0f);
  Setactive(Gunupgradepopup, false);
}

void Upgradepagescreen::Disablenow() {
  Setactive(Upgradecam, false);
  object().set_active(false);
  Setbackgroundpicture(true);
}

static kx::RecordRegistrar<Upgradepagescreen::Weapons> kx_rec_registrar_Weapons(
    "Weapons", [](kx::RecordBuilder<Upgradepagescreen::Weapons>& t) {
      t.field("Powervalue", &Upgradepagescreen::Weapons::Powervalue);
      t.field("Damage", &Upgradepagescreen::Weapons::Damage);
      t.field("Bullets", &Upgradepagescreen::Weapons::Bullets);
    });

KX_COMPONENT(Upgradepagescreen) {
  t.base<Upgradepage>();
  t.static_field("Obj", &Upgradepagescreen::Obj);
  t.field("Setanim", &Upgradepagescreen::Setanim);
  t.field("Upgradecam", &Upgradepagescreen::Upgradecam);
  t.field("Buytbutton", &Upgradepagescreen::Buytbutton);
  t.field("Playbutton", &Upgradepagescreen::Playbutton);
  t.field("Loadingset", &Upgradepagescreen::Loadingset);
  t.field("Bikescosts", &Upgradepagescreen::Bikescosts);
  t.field("_Pricetext", &Upgradepagescreen::_Pricetext);
  t.field("Availablecahtext", &Upgradepagescreen::Availablecahtext);
  t.field("Allweapons", &Upgradepagescreen::Allweapons);
  t.field("Assignpower", &Upgradepagescreen::Assignpower);
  t.field("Assigndamage", &Upgradepagescreen::Assigndamage);
  t.field("Assignbullets", &Upgradepagescreen::Assignbullets);
  t.field("Nextbutton", &Upgradepagescreen::Nextbutton);
  t.field("Previousbutton", &Upgradepagescreen::Previousbutton);
  t.field("UpgradeWeapons", &Upgradepagescreen::UpgradeWeapons);
  t.field("Allguns", &Upgradepagescreen::Allguns);
  t.field("Colorvalue", &Upgradepagescreen::Colorvalue);
  t.field("Gunanim", &Upgradepagescreen::Gunanim);
  t.field("Gunupgradepopup", &Upgradepagescreen::Gunupgradepopup);
  t.field("Themenumbers", &Upgradepagescreen::Themenumbers);
  t.field("Themetoload", &Upgradepagescreen::Themetoload);
  t.field("col", &Upgradepagescreen::col);
  t.op("Upgradeup", &Upgradepagescreen::Upgradeup);
  t.op("CheckGuns", &Upgradepagescreen::CheckGuns);
  t.op("CheckCashfunc", &Upgradepagescreen::CheckCashfunc);
  t.op("Nextbuttonclicked", &Upgradepagescreen::Nextbuttonclicked);
  t.op("Prevbuttonclicked", &Upgradepagescreen::Prevbuttonclicked);
  t.op("Purchasegunnow", &Upgradepagescreen::Purchasegunnow);
  t.op("Playbuttonclicked", &Upgradepagescreen::Playbuttonclicked);
  // Gotoscene and Disablenow are also the strings given to invoke above, so a rename must reach
  // both places.
  t.op("Gotoscene", &Upgradepagescreen::Gotoscene);
  t.op("ShowMenunow", &Upgradepagescreen::ShowMenunow);
  t.op("Backbuttonclicked", &Upgradepagescreen::Backbuttonclicked);
  t.op("UpgradeDown", &Upgradepagescreen::UpgradeDown);
  t.op("Closepopup", &Upgradepagescreen::Closepopup);
  t.op("Disablenow", &Upgradepagescreen::Disablenow);
}
