// The page part of Upgradepage and the registration of the whole class; the progress part
// is in game/progress/Upgradepage.cpp.
#include "game/progress/Upgradepage.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/store/store.h"
#include "game/menus/Loadinganim.h"
#include "game/menus/Menupage.h"
#include "game/menus/Missionselectionpage.h"
#include "game/menus/Purchasegunpopup.h"
#include "game/menus/page_steps.h"
#include "game/mission/UIcontrol.h"

using namespace page_steps;

namespace {
void play_button_sound() {
  if (Menupage::Obj) Menupage::Obj->Playbuttonsound();
}
// Switches the whole picture object and leaves its sprite alone, so pages can set the sprite while
// the picture is hidden.
void set_background_picture(bool on) {
  if (Menupage::Obj && Menupage::Obj->Bgimage) Menupage::Obj->Bgimage->object().set_active(on);
}
}  // namespace

// Obj remains set after the page switches itself off; mission selection and the main menu need it
// to queue Upgradeup.
void Upgradepage::on_create() {
  Obj = this;
  object().set_active(false);
  kx::set_active(Upgradecam, false);
}

// Opens the page for the gun in Gunindexvalue. That index is static, so the last gun viewed is
// shown again, even after the menu scene has been reloaded.
void Upgradepage::Upgradeup() {
  kx::set_active(Allweapons, true);
  object().set_active(true);
  set_trigger(Setanim, "Setin");
  kx::set_active(Upgradecam, true);
  CheckGuns();
  CheckCashfunc();
  if (Menupage* menu = Menupage::Obj.get()) {
    if (menu->Bgimage) menu->Bgimage->sprite = menu->Upgradebg;
    // The picture stays hidden for as long as the page is open; Disablenow brings it back.
    set_background_picture(false);
    menu->BganimStatus(false, Colorvalue);
    set_mute(menu->AudiosourceMenu, true);
    set_mute(menu->Selectionaudiosource, false);
  }
  // This is only a request: the popup's on_enable switches it off again if it has already made its
  // offer in this scene or has no gun left to offer.
  if (Purchasegunpopup::IsSniperlevel) kx::set_active(Gunupgradepopup, true);
  run_actions("Upgrade", UIcontrol::Levelselected, 0);
}

// Redraws everything that depends on Gunindexvalue. Call it after each change of the index or of
// the owned guns, as nothing here watches those values.
void Upgradepage::CheckGuns() {
  const int g = Gunindexvalue;
  // Both buttons go off first, so exactly one is shown: play for an owned gun, buy for the rest.
  kx::set_active(Buytbutton, false);
  kx::set_active(Playbutton, false);
  if (is_gun_owned(g)) {
    kx::set_active(Playbutton, true);
  } else {
    kx::set_active(Buytbutton, true);
    // An index without a price logs an error and leaves the price text as it was.
    if (g >= 0 && g < static_cast<int>(Bikescosts.size()))
      set_text(_Pricetext, std::to_string(Bikescosts[static_cast<size_t>(g)]));
    else
      kx::log_error(object().path() + ":Upgradepage.Bikescosts has no price for gun " + std::to_string(g));
  }
  if (g >= 0 && g < static_cast<int>(UpgradeWeapons.size())) {
    const Weapons& w = UpgradeWeapons[static_cast<size_t>(g)];
    set_text(Assigndamage, std::to_string(w.Damage));
    set_text(Assignpower, std::to_string(w.Powervalue));
    set_text(Assignbullets, std::to_string(w.Bullets));
  } else {
    kx::log_error(object().path() + ":Upgradepage.UpgradeWeapons has no figures for gun " +
                  std::to_string(g));
  }
  // Both arrows are first reset to full alpha from one shared colour. The dimming below therefore
  // starts from 1 on each redraw and does not add up over repeated calls.
  if (Previousbutton) col = Previousbutton->color.with_alpha(1);
  if (Previousbutton) Previousbutton->color = col;
  if (Nextbutton) Nextbutton->color = col;
  if (g <= 0 && Previousbutton) Previousbutton->color = col.with_alpha(0.5f);
  // The dimming goes by kLastGunIndex, while Nextbuttonclicked stops at the end of Bikescosts. The
  // two must agree for the dimmed arrow to mark the last gun.
  if (g >= kLastGunIndex && Nextbutton) Nextbutton->color = col.with_alpha(0.5f);
  // All models go off before one goes on, so no earlier gun stays visible, whichever way the index
  // changed.
  for (auto& gun : Allguns) kx::set_active(gun, false);
  if (g >= 0 && g < static_cast<int>(Allguns.size())) kx::set_active(Allguns[static_cast<size_t>(g)], true);
}

void Upgradepage::CheckCashfunc() {
  set_text(Availablecahtext, std::to_string(CheckCash()));
}

void Upgradepage::Nextbuttonclicked() {
  // The size is cast before 1 is subtracted, so an empty list gives -1 and not a huge unsigned
  // value. With 5 prices, index 4 stays at 4; the sound and the rotation still play.
  if (Gunindexvalue < static_cast<int>(Bikescosts.size()) - 1) ++Gunindexvalue;
  CheckGuns();
  play_button_sound();
  set_trigger(Gunanim, "Rotateonce");
}

void Upgradepage::Prevbuttonclicked() {
  if (Gunindexvalue > 0) --Gunindexvalue;
  CheckGuns();
  play_button_sound();
  set_trigger(Gunanim, "Rotateonce");
}

// Serves both the page's own buy button and the sniper offer, which sets Gunindexvalue first. A
// balance equal to the price is enough; a smaller one changes nothing in the store and leaves the
// offer open.
void Upgradepage::Purchasegunnow() {
  const int g = Gunindexvalue;
  if (g < 0 || g >= static_cast<int>(Bikescosts.size())) {
    kx::log_error(object().path() + ":Upgradepage.Purchasegunnow: no price for gun " + std::to_string(g));
  } else if (CheckCash() >= Bikescosts[static_cast<size_t>(g)]) {
    // The gun and its price are one store transaction: never the gun without the coins
    // paid, nor the coins without the gun (also when the stored unlock string is too short
    // to hold it).
    kx::Transaction purchase(kx::prefs());
    Unlockbikenow(g);
    CheckGuns();
    // Unlockbikenow gives no result here, so ownership is read back before any coins are taken.
    // The commit comes after both changes, which ties them together.
    if (is_gun_owned(g)) {
      Deductcash(Bikescosts[static_cast<size_t>(g)]);
      purchase.commit();
    } else {
      kx::log_error(object().path() + ":Upgradepage.Purchasegunnow: gun " + std::to_string(g) +
                    " could not be unlocked; no coins taken");
    }
    if (Gunupgradepopup && Gunupgradepopup->active_self()) Gunupgradepopup->set_active(false);
  }
  // By now the transaction's scope has ended, so the page is drawn from what the store really
  // holds, whether the purchase went through or not.
  CheckGuns();
  CheckCashfunc();
  play_button_sound();
}

// A mission may have its scene in either table, so the longer one sets the count: 10 theme numbers
// and 12 ground entries make 12 missions.
int Upgradepage::mission_count() const {
  return static_cast<int>(std::max(Themenumbers.size(), ground_levels.size()));
}

int Upgradepage::mission_to_start() const {
  // A stored count of 0 becomes 1, and a count of 20 with 15 missions becomes 15. The inner max
  // keeps the upper bound at 1 or more when both tables are empty, as std::clamp needs ordered
  // bounds.
  int unlocked = std::clamp(kx::prefs().get_int(Totalmissionsunlocked), 1, std::max(1, mission_count()));
  int chosen = UIcontrol::Levelselected;
  // With 5 unlocked, a chosen 3 is played as chosen, while a chosen 7 falls back to 5. Without the
  // flag the chosen number is not considered at all.
  if (Menupage::IsFromChallengespage && chosen >= 1 && chosen <= unlocked) return chosen;
  return unlocked;
}

void Upgradepage::Playbuttonclicked() {
  int mission = mission_to_start();
  if (mission != UIcontrol::Levelselected) {
    kx::log_info("Upgradepage: mission " + std::to_string(UIcontrol::Levelselected) +
                 (Menupage::IsFromChallengespage ? " is locked" : " was never chosen") +
                 "; playing mission " + std::to_string(mission) + ", the highest unlocked");
    // Written back because Gotoscene reads the mission from this static and not from a parameter.
    UIcontrol::Levelselected = mission;
  }
  kx::set_active(Upgradecam, false);
  object().set_active(false);
  kx::set_active(Loadingset, true);
  // The call is queued after the page has switched itself off, so it relies on delayed calls
  // running on an inactive object. Loadingset is visible during the wait.
  invoke("Gotoscene", 0.15f);
  play_button_sound();
}

// Missions count from 1 and entries from 0. An empty entry marks a mission that has no ground
// scene and uses its theme number instead.
bool Upgradepage::is_ground_mission(int mission) const {
  const int at = mission - 1;
  return at >= 0 && at < static_cast<int>(ground_levels.size()) &&
         !ground_levels[static_cast<size_t>(at)].empty();
}

// The ground table takes precedence over the theme table. If entry 2 of ground_levels is empty and
// entry 2 of Themenumbers is 4, mission 3 gives "THEME4". An empty result means that there is no
// scene, and the error has been logged.
std::string Upgradepage::mission_scene(int mission) const {
  const int at = mission - 1;
  if (is_ground_mission(mission)) return ground_levels[static_cast<size_t>(at)];
  if (at < 0 || at >= static_cast<int>(Themenumbers.size())) {
    kx::log_error(object().path() + ":Upgradepage.Themenumbers has no scene for mission " +
                  std::to_string(mission) + " (" + std::to_string(Themenumbers.size()) +
                  " entries); no mission loaded");
    return "";
  }
  return "THEME" + std::to_string(Themenumbers[static_cast<size_t>(at)]);
}

namespace {

// The text of a file, or nothing when it cannot be read.
std::optional<std::string> file_text(const std::string& path) {
  // Opening at the end lets tellg report the size, and binary mode keeps that size equal to the
  // bytes read. A failed open and a failed tellg both end up as -1.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = f ? static_cast<std::streamoff>(f.tellg()) : -1;
  if (size < 0) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  f.seekg(0);
  if (!f.read(text.data(), size)) return std::nullopt;
  return text;
}

}  // namespace

// Tells which scene a mission would load without needing a live menu page. It tries the tables in
// the scene description first and builds the whole scene only if they give no answer. Either
// output pointer may be null. A number outside the mission list returns an empty name, and a scene
// without the upgrade page throws.
std::string Upgradepage::menu_mission_scene(int mission, bool* ground, int* missions) {
  const std::string path = kx::content_dir() + "/scenes/Menu.json";
  // The two tables straight from the description where it tells them, as a page built from
  // it would answer; a mission with no scene at all is left to the built page, which says so.
  std::optional<std::string> text = file_text(path);
  if (std::optional<MissionTables> t = text ? read_mission_tables(*text) : std::nullopt) {
    const int count = static_cast<int>(std::max(t->Themenumbers.size(), t->ground_levels.size()));
    // For mission 0 this wraps to a huge value, which is harmless only because in_list is tested
    // before each use of it.
    const size_t at = static_cast<size_t>(mission - 1);
    const bool in_list = mission >= 1 && mission <= count;
    const bool is_ground = in_list && at < t->ground_levels.size() && !t->ground_levels[at].empty();
    // What remains is a listed mission with neither scene: with 5 theme numbers and 8 ground
    // entries, mission 7 with an empty ground entry goes on to the built page, whose mission_scene
    // logs the error.
    if (!in_list || is_ground || at < t->Themenumbers.size()) {
      if (missions) *missions = count;
      if (ground) *ground = is_ground;
      if (!in_list) return "";
      return is_ground ? t->ground_levels[at] : "THEME" + std::to_string(t->Themenumbers[at]);
    }
  }
  kx::LoadContext ctx(path);
  std::vector<kx::Object*> roots = kx::SceneLoader::build_scene(kx::read_json_file(path), ctx);
  Upgradepage* page = nullptr;
  for (kx::Object* r : roots)
    if (!page) page = r->get_component_in_children<Upgradepage>(true);
  std::string scene;
  if (page) {
    if (missions) *missions = page->mission_count();
    // The range check comes first so that a number outside the list gives an empty name without an
    // error in the log.
    if (mission >= 1 && mission <= page->mission_count()) scene = page->mission_scene(mission);
    if (ground) *ground = page->is_ground_mission(mission);
  }
  // The built objects belong to this function and are discarded before the throw, so both outcomes
  // release them. The answers have been copied out by then; afterwards page may only be compared
  // with null.
  kx::SceneLoader::discard(roots);
  if (!page) throw kx::LoadError(path, "", "a scene holding the upgrade page (Upgradepage)");
  return scene;
}

void Upgradepage::Gotoscene() {
  const int mission = UIcontrol::Levelselected;
  std::string scene = mission_scene(mission);
  // mission_scene has already logged the reason.
  if (scene.empty()) return;
  if (is_ground_mission(mission)) {
    kx::log_info("Ground level to load..." + scene);
    // Ground scenes go through the "Loading" scene with its progress display, while theme scenes
    // are loaded directly below.
    Loadinganim::open_loading(scene);
    return;
  }
  // The index is in range: a name was found and the mission is not a ground one, so the name came
  // from this table.
  Themetoload = Themenumbers[static_cast<size_t>(mission - 1)];
  kx::log_info("THeme to load..." + std::to_string(Themetoload));
  kx::engine().load_scene(scene);
}

void Upgradepage::ShowMenunow() {
  UpgradeDown();
  if (Menupage::Obj) Menupage::Obj->invoke("Menupageup", 0.5f);
  play_button_sound();
}

// Returns to mission selection only if a mission was chosen there; otherwise the button plays its
// sound and the page stays open.
void Upgradepage::Backbuttonclicked() {
  if (Menupage::IsFromChallengespage) {
    UpgradeDown();
    if (Missionselectionpage::Obj) Missionselectionpage::Obj->invoke("Missionselectionup", 0.5f);
  }
  play_button_sound();
}

void Upgradepage::UpgradeDown() {
  // The weapons vanish at once, while the page itself stays on for another second to play
  // "Setout".
  kx::set_active(Allweapons, false);
  set_trigger(Setanim, "Setout");
  Closepopup();
}

void Upgradepage::Closepopup() {
  if (Menupage::Obj) Menupage::Obj->Showfadeobj();
  invoke("Disablenow", 1.0f);
  // The popup sits beside the page and not inside it, so it would not go off together with the
  // page.
  kx::set_active(Gunupgradepopup, false);
}

// Runs 1 s after the close, when the next page's up method has already chosen its sprite at 0.5 s.
// Only the picture's object is switched on here, so that sprite is kept.
void Upgradepage::Disablenow() {
  kx::set_active(Upgradecam, false);
  object().set_active(false);
  set_background_picture(true);
}

// Registers the record type held by UpgradeWeapons during static initialisation. A figure added to
// Weapons needs its own field line here as well.
static kx::RecordRegistrar<Upgradepage::Weapons> kx_rec_registrar_Weapons(
    "Weapons", [](kx::RecordBuilder<Upgradepage::Weapons>& t) {
      t.field("Powervalue", &Upgradepage::Weapons::Powervalue);
      t.field("Damage", &Upgradepage::Weapons::Damage);
      t.field("Bullets", &Upgradepage::Weapons::Bullets);
    });

KX_COMPONENT(Upgradepage) {
  // These strings are the keys under which the store keeps the player's progress; with a changed
  // key, progress saved earlier is no longer found.
  t.static_field("Gunsunlocked", &Upgradepage::Gunsunlocked, "GunsunlockedCounterkorvantix");
  t.static_field("Totalcash", &Upgradepage::Totalcash, "TotalcashCounterkorvantix");
  t.static_field("Totalmissionsunlocked", &Upgradepage::Totalmissionsunlocked,
                 "TotalmissionsunlockedCounterkorvantix");
  t.static_field("Sensitivityvalue", &Upgradepage::Sensitivityvalue, "SensitivityvalueCounterkorvantix");
  t.static_field("Grenadesavailable", &Upgradepage::Grenadesavailable, "GrenadesavailableCounterkorvantix");
  t.static_field("Gunindexvalue", &Upgradepage::Gunindexvalue, 0);
  t.static_field("Obj", &Upgradepage::Obj);
  t.static_op("Initializedata", &Upgradepage::Initializedata);
  t.static_op("CheckCash", &Upgradepage::CheckCash);
  t.static_op("Addcash", &Upgradepage::Addcash);
  t.static_op("Deductcash", &Upgradepage::Deductcash);
  t.static_op("Unlockbikenow", &Upgradepage::Unlockbikenow);
  t.field("Setanim", &Upgradepage::Setanim);
  t.field("Upgradecam", &Upgradepage::Upgradecam);
  t.field("Buytbutton", &Upgradepage::Buytbutton);
  t.field("Playbutton", &Upgradepage::Playbutton);
  t.field("Loadingset", &Upgradepage::Loadingset);
  t.field("Bikescosts", &Upgradepage::Bikescosts);
  t.field("_Pricetext", &Upgradepage::_Pricetext);
  t.field("Availablecahtext", &Upgradepage::Availablecahtext);
  t.field("Allweapons", &Upgradepage::Allweapons);
  t.field("Assignpower", &Upgradepage::Assignpower);
  t.field("Assigndamage", &Upgradepage::Assigndamage);
  t.field("Assignbullets", &Upgradepage::Assignbullets);
  t.field("Nextbutton", &Upgradepage::Nextbutton);
  t.field("Previousbutton", &Upgradepage::Previousbutton);
  t.field("UpgradeWeapons", &Upgradepage::UpgradeWeapons);
  t.field("Allguns", &Upgradepage::Allguns);
  t.field("Colorvalue", &Upgradepage::Colorvalue);
  t.field("Gunanim", &Upgradepage::Gunanim);
  t.field("Gunupgradepopup", &Upgradepage::Gunupgradepopup);
  t.field("Themenumbers", &Upgradepage::Themenumbers);
  t.field("ground_levels", &Upgradepage::ground_levels);
  t.field("Themetoload", &Upgradepage::Themetoload);
  t.field("col", &Upgradepage::col);
  // Upgradeup, Gotoscene and Disablenow are called through invoke by these strings, so a renamed
  // operation must be changed at its callers too.
  t.op("Upgradeup", &Upgradepage::Upgradeup);
  t.op("CheckGuns", &Upgradepage::CheckGuns);
  t.op("CheckCashfunc", &Upgradepage::CheckCashfunc);
  t.op("Nextbuttonclicked", &Upgradepage::Nextbuttonclicked);
  t.op("Prevbuttonclicked", &Upgradepage::Prevbuttonclicked);
  t.op("Purchasegunnow", &Upgradepage::Purchasegunnow);
  t.op("Playbuttonclicked", &Upgradepage::Playbuttonclicked);
  t.op("Gotoscene", &Upgradepage::Gotoscene);
  t.op("ShowMenunow", &Upgradepage::ShowMenunow);
  t.op("Backbuttonclicked", &Upgradepage::Backbuttonclicked);
  t.op("UpgradeDown", &Upgradepage::UpgradeDown);
  t.op("Closepopup", &Upgradepage::Closepopup);
  t.op("Disablenow", &Upgradepage::Disablenow);
}
