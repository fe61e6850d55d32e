// SoundsManager: the registry of the game's sound sources (each field an object carrying
// one audio source) and StopAllSounds, which every new music or jingle follows:
// level start then Sound_PlayBGBS; the first shot, nothing; the win, nothing, then the
// complete screen's Sound_LC and later Sound_GO; the fail screen, Sound_LF; the declined
// extra life, Sound_Die. The weapon plays Sound_Bullet's clip on every shot.
//
// The manager survives scene loads (its object must be a root); myScript is the one made
// last. Choices where the rules leave it open, so that sounds never pile up: a new manager
// replaces one kept from an earlier scene (the old one is destroyed with its sounds), and
// a kept manager stops its looping sources (music, ambience) once the scene it came from
// has gone, letting one-shot sounds end.
#pragma once
#include "engine/core/component.h"

class SoundsManager : public kx::Component {
 public:
  static inline kx::Handle<SoundsManager> myScript;

  kx::Handle<kx::Object> Sound_Menu, Sound_Ttl1, Sound_Ttl2, Sound_WindAmb, Sound_PlayBGBS, Sound_PlayBGAS,
      Sound_PageTrans, Sound_Reload, Sound_Btn1, Sound_Btn2, Sound_LC, Sound_LF, Sound_GO, Sound_Bullet,
      Sound_Die;

  void StopAllSounds();

  // When a sound manager exists: StopAllSounds, then play the source of `which`.
  static void stop_all_and_play(kx::Handle<kx::Object> SoundsManager::*which);
  // Plays the audio source on `sound`, when there is one.
  static void play(const kx::Handle<kx::Object>& sound);

  void on_create() override;
  void on_update() override;

 private:
  bool left_home_scene_ = false;
};
