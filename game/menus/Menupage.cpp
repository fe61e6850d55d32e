/*
 * Runs the main menu page and provides the picture, music, fade and button sound that the other
 * pages reach through the static Obj. Creation publishes Obj and prepares the progress data; the
 * start then either leaves the menu showing or hands over to mission selection. Each hand-over
 * queues the next page's up method on that page and takes this one down, while Menupageup restores
 * the shared picture and music on the way back.
 */
#include "game/menus/Menupage.h"

#include "game/menus/Missionselectionpage.h"
#include "game/menus/Settingspage.h"
#include "game/menus/page_steps.h"
#include "game/progress/Upgradepage.h"

using namespace page_steps;

void Menupage::on_create() {
  Obj = this;
  Upgradepage::Initializedata();
}

void Menupage::on_start() {
  if (Bgimage) Bgimage->sprite = Normlabg;
  // Isstarted is static, so only the first start in a run takes this branch. Later starts go on to
  // test IsFromChallengespage.
  if (!Isstarted) {
    Isstarted = true;
  } else if (IsFromChallengespage) {
    ShowChallengespage();
  }
  if (AudiosourceMenu) AudiosourceMenu->play();
  if (Selectionaudiosource) Selectionaudiosource->play();
  kx::set_active(Loadingset, false);
  // Both tracks are already playing, and pages only swap which one is muted, so neither has to be
  // restarted on a page change.
  set_mute(AudiosourceMenu, false);
  set_mute(Selectionaudiosource, true);
  run_actions("Menu", 1, 0);
}

void Menupage::ShowChallengespage() {
  // The delayed call is queued on the target page, which is normally still switched off and
  // switches itself on inside Missionselectionup.
  if (Missionselectionpage::Obj) Missionselectionpage::Obj->invoke("Missionselectionup", 0.5f);
  MenupageDown();
  Playbuttonsound();
}

void Menupage::ShowUpgradenow() {
  if (Upgradepage::Obj) Upgradepage::Obj->invoke("Upgradeup", 0.5f);
  MenupageDown();
}

// There is no MenupageDown here: the menu stays active under the popup, so closing the popup needs
// no Menupageup.
void Menupage::ShowSettingsnow() {
  if (Settingspage::Obj) Settingspage::Obj->invoke("Settingsup", 0.0f);
  Playbuttonsound();
}

void Menupage::Showachievements() {
  call_ads("ShowAchievements");
}

void Menupage::Showleaderboard() {
  call_ads("ShowLeaderBoards");
}

// Undoes what the other pages did to the shared parts: the upgrade page hides the picture, and
// both it and mission selection change the sprite, stop the animation and swap the music.
void Menupage::Menupageup() {
  object().set_active(true);
  set_trigger(Setanim, "Setin");
  if (Bgimage) {
    Bgimage->object().set_active(true);
    Bgimage->sprite = Normlabg;
  }
  BganimStatus(true, Colorvalue);
  set_mute(AudiosourceMenu, false);
  set_mute(Selectionaudiosource, true);
}

void Menupage::MenupageDown() {
  set_trigger(Setanim, "Setout");
  Closepopup();
}

void Menupage::Closepopup() {
  Showfadeobj();
  // The page stays active for this second so that the "Setout" animation can still play.
  invoke("Disablenow", 1.0f);
}

void Menupage::Disablenow() {
  object().set_active(false);
}

void Menupage::Showfadeobj() {
  kx::set_active(Fadeobj, true);
}

void Menupage::Playbuttonsound() {
  if (Butttonsound) Butttonsound->play();
}

void Menupage::BganimStatus(bool status, kx::Color colorvalue) {
  if (!Bganim) return;
  Bganim->set_enabled(status);
  // The tinted picture is the one on the animator's own object, so without Bganim the colour is
  // not applied either.
  if (auto* picture = Bganim->object().get_component<kx::Image>()) picture->color = colorvalue;
}

KX_COMPONENT(Menupage) {
  t.static_field("Obj", &Menupage::Obj);
  t.static_field("Isstarted", &Menupage::Isstarted, false);
  t.static_field("IsFromChallengespage", &Menupage::IsFromChallengespage, false);
  t.field("Setanim", &Menupage::Setanim);
  t.field("Bganim", &Menupage::Bganim);
  t.field("Fadeobj", &Menupage::Fadeobj);
  t.field("AudiosourceMenu", &Menupage::AudiosourceMenu);
  t.field("Selectionaudiosource", &Menupage::Selectionaudiosource);
  t.field("Bgimage", &Menupage::Bgimage);
  t.field("Normlabg", &Menupage::Normlabg);
  t.field("Levelsbg", &Menupage::Levelsbg);
  t.field("Upgradebg", &Menupage::Upgradebg);
  t.field("Loadingset", &Menupage::Loadingset);
  t.field("Butttonsound", &Menupage::Butttonsound);
  t.field("Colorvalue", &Menupage::Colorvalue);
  t.op("ShowChallengespage", &Menupage::ShowChallengespage);
  t.op("ShowUpgradenow", &Menupage::ShowUpgradenow);
  t.op("ShowSettingsnow", &Menupage::ShowSettingsnow);
  t.op("Showachievements", &Menupage::Showachievements);
  t.op("Showleaderboard", &Menupage::Showleaderboard);
  // Other pages reach this operation by its string through invoke, as Closepopup does with
  // "Disablenow", so a rename must reach those callers too.
  t.op("Menupageup", &Menupage::Menupageup);
  t.op("MenupageDown", &Menupage::MenupageDown);
  t.op("Closepopup", &Menupage::Closepopup);
  t.op("Disablenow", &Menupage::Disablenow);
  t.op("Showfadeobj", &Menupage::Showfadeobj);
  t.op("Playbuttonsound", &Menupage::Playbuttonsound);
  t.op("BganimStatus", &Menupage::BganimStatus);
}
