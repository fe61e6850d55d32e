/*
 * Opens and closes the sound popup and keeps the IsMute flag, the master volume and the two
 * buttons in step. The sound methods change flag and volume, while CheckSoundStatus derives the
 * buttons from the flag alone. Fade and button sound are borrowed from Menupage and left out when
 * it is absent.
 */
#include "game/menus/Settingspage.h"

#include "engine/audio/audio.h"
#include "game/menus/Menupage.h"
#include "game/menus/page_steps.h"

using namespace page_steps;

void Settingspage::on_create() {
  Obj = this;
  object().set_active(false);
}

void Settingspage::Settingsup() {
  object().set_active(true);
  set_trigger(Setanim, "Setin");
  CheckSoundStatus();
}

void Settingspage::SettingsDown() {
  set_trigger(Setanim, "Setout");
  Closepopup();
  if (Menupage::Obj) Menupage::Obj->Playbuttonsound();
}

// Closing is enough, since the main menu was never switched off underneath.
void Settingspage::ShowMenunow() {
  SettingsDown();
}

void Settingspage::Soundonfunc() {
  IsMute = false;
  CheckSoundStatus();
  kx::set_master_volume(1);
}

void Settingspage::Soundofffunc() {
  IsMute = true;
  // The volume drops before CheckSoundStatus plays the button sound, so switching the sound off is
  // not followed by an audible click.
  kx::set_master_volume(0);
  CheckSoundStatus();
}

// Does not touch the volume, so a caller that changes IsMute must set the volume itself.
void Settingspage::CheckSoundStatus() {
  kx::set_active(Soundon, false);
  kx::set_active(Soundoff, false);
  kx::set_active(IsMute ? Soundon : Soundoff, true);
  if (Menupage::Obj) Menupage::Obj->Playbuttonsound();
}

void Settingspage::Closepopup() {
  if (Menupage::Obj) Menupage::Obj->Showfadeobj();
  invoke("Disablenow", 1.0f);
}

void Settingspage::Disablenow() {
  object().set_active(false);
}

KX_COMPONENT(Settingspage) {
  t.static_field("Obj", &Settingspage::Obj);
  t.static_field("IsMute", &Settingspage::IsMute, false);
  t.field("Setanim", &Settingspage::Setanim);
  t.field("Soundon", &Settingspage::Soundon);
  t.field("Soundoff", &Settingspage::Soundoff);
  t.op("Settingsup", &Settingspage::Settingsup);
  t.op("SettingsDown", &Settingspage::SettingsDown);
  t.op("ShowMenunow", &Settingspage::ShowMenunow);
  t.op("Soundonfunc", &Settingspage::Soundonfunc);
  t.op("Soundofffunc", &Settingspage::Soundofffunc);
  t.op("CheckSoundStatus", &Settingspage::CheckSoundStatus);
  t.op("Closepopup", &Settingspage::Closepopup);
  t.op("Disablenow", &Settingspage::Disablenow);
}
