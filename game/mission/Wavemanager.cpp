/*
 * Runs a mission as a row of enemy waves: it sets the player down, creates one wave of soldiers at
 * a time and sends the player to that wave's posts. Progress comes from the shared kill count
 * UIcontrol::Noofenemieskilled, which CheckWavenow compares with the soldiers due so far. A match
 * starts the next wave or, after the last one, reports completion to UIcontrol.
 */
#include "game/mission/Wavemanager.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/mission/Checkwave.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"

void Wavemanager::on_create() {
  Obj = this;
}

// Returns null, with a logged error, for a bad index, an empty entry or an object without
// Checkwave; callers then skip that wave.
Checkwave* Wavemanager::wave(int index) const {
  if (index < 0 || index >= static_cast<int>(Allwaves.size()) || !Allwaves[static_cast<size_t>(index)]) {
    kx::log_error(object().path() + ":Wavemanager.Allwaves has no wave " + std::to_string(index) + " (" +
                  std::to_string(Allwaves.size()) + " waves)");
    return nullptr;
  }
  Checkwave* w = Allwaves[static_cast<size_t>(index)]->get_component<Checkwave>();
  if (!w)
    kx::log_error(object().path() + ":Wavemanager.Allwaves[" + std::to_string(index) +
                  "] carries no Checkwave");
  return w;
}

void Wavemanager::on_start() {
  if (Playercontrol* p = Playercontrol::Obj.get()) {
    if (PlayerInitialpos) p->transform().set_position(PlayerInitialpos->transform().position());
    if (p->_Agent) p->_Agent->set_enabled(false);
  }
  invoke("Moveplayernow", kMoveDelay);
  if (Checkwave* w = wave(0)) w->CreateAIplayersnow();
  Wavenumber = 0;
}

void Wavemanager::Moveplayernow() {
  if (Playercontrol* p = Playercontrol::Obj.get())
    if (p->_Agent) p->_Agent->set_enabled(true);
  if (Checkwave* w = wave(0)) w->MoveplayertoWaveposition();
}

void Wavemanager::CheckWavenow() {
  // The target is a running sum: with waves of 3 and 4 soldiers it is 3 in wave 0 and 7 in wave 1.
  // It is rebuilt from zero on each check, so repeated checks do not inflate it.
  Checknextwavetarget = 0;
  for (int i = 0; i <= Wavenumber && i < static_cast<int>(Allwaves.size()); ++i)
    if (Checkwave* w = wave(i)) Checknextwavetarget += static_cast<int>(w->AIplayerpostions.size());
  if (Checknextwavetarget != UIcontrol::Noofenemieskilled) return;
  if (Wavenumber < static_cast<int>(Allwaves.size()) - 1) {
    ++Wavenumber;
    if (Checkwave* w = wave(Wavenumber)) {
      w->MoveplayertoWaveposition();
      w->CreateAIplayersnow();
    }
  } else if (UIcontrol* ui = UIcontrol::Obj.get()) {
    ui->ShowLevelComplete();
  }
}

// Moves on without looking at the kills; the skipped wave's soldiers still count towards the next
// target.
void Wavemanager::Testmoveplayer() {
  if (Wavenumber + 1 >= static_cast<int>(Allwaves.size())) {
    kx::log_warning(object().path() + ":Wavemanager.Testmoveplayer: wave " + std::to_string(Wavenumber) +
                    " is the last; there is no next wave");
    return;
  }
  ++Wavenumber;
  if (Checkwave* w = wave(Wavenumber)) {
    w->MoveplayertoWaveposition();
    w->CreateAIplayersnow();
  }
}

KX_COMPONENT(Wavemanager) {
  t.static_field("Obj", &Wavemanager::Obj);
  t.field("Allwaves", &Wavemanager::Allwaves);
  t.field("PlayerInitialpos", &Wavemanager::PlayerInitialpos);
  t.field("Wavenumber", &Wavemanager::Wavenumber);
  t.field("Checknextwavetarget", &Wavemanager::Checknextwavetarget);
  t.op("Moveplayernow", &Wavemanager::Moveplayernow);
  t.op("CheckWavenow", &Wavemanager::CheckWavenow);
  t.op("Testmoveplayer", &Wavemanager::Testmoveplayer);
}
