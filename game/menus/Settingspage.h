// Settingspage: the settings popup, opened over the main menu; it switches all game sound
// on or off.
//
// IsMute (true: sound is off) and the master volume it sets are settings of the whole
// run: they hold in the mission scenes too, and neither is stored, so a new run starts
// with sound on. Of the two buttons Soundon and Soundoff only the one that offers the
// opposite of the current state is shown.
//
// Like every page but the main menu it switches itself off when it is created, so the
// scene holds it switched on for its creation to run at load.
#pragma once
#include "engine/animation/animator.h"
#include "engine/core/component.h"

class Settingspage : public kx::Component {
 public:
  static inline kx::Handle<Settingspage> Obj;
  static inline bool IsMute = false;

  // ---- scene values ----
  kx::Handle<kx::Animator> Setanim;
  kx::Handle<kx::Object> Soundon;
  kx::Handle<kx::Object> Soundoff;

  // ---- operations ----
  void Settingsup();
  void SettingsDown();
  void ShowMenunow();
  void Soundonfunc();
  void Soundofffunc();
  void CheckSoundStatus();
  void Closepopup();
  void Disablenow();

  void on_create() override;
};
