// PlayerManager: the third-person player's health (0 to 100; 100 is full), damage, hurt
// sounds and death. Everything that hurts the player calls PlayerDamage.
//
// PlayerDamage(d): ignored while the player has no health or the level clock is stopped
// (an offer is showing). Otherwise health goes down by d, the screen-blood overlay
// flashes at 0.45 (it fades by itself), and one of Hurtsounds plays unless one is playing.
// In a scene with a sniper-mission controller (UIcontrol) the damage also refreshes its
// health bar, and reaching 0 health opens its resume offer the first two times and fails
// the mission the third time. In a third-person level the enemy that dealt the blow
// opens the extra-life offer instead (Tween_VideoPopUp.Show_LifePopUp).
//
// The offer's accept path gives 50 health back (ResetGameFromVideo); its decline
// (PlayerDieCallHold) plays the death sound, sets "You Dead!", puts the controller in its
// dead state and fails the level, unless the level has already ended.
#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/ui/text.h"

class PlayerManager : public kx::Component {
 public:
  static constexpr float kBloodIntensity = 0.45f;  // screen-blood overlay at each hit
  static constexpr float kHurtVolume = 0.5f;
  static constexpr int kHealthBack = 50;  // what the accepted extra-life offer gives

  static inline kx::Handle<PlayerManager> myScript;

  // ---- scene values and state ----
  int PlayerHealth = 100;
  kx::Handle<kx::Text> Text_LF;
  std::vector<const kx::AudioClip*> Hurtsounds;
  kx::Handle<kx::AudioSource> Currentaudiosource;
  int count = 0;

  void PlayerDamage(int DamageValue);
  void ResetGameFromVideo();
  void PlayerDieCallHold();
  void PlayerDieCall();
  void SetPlayerPosition();

  void on_create() override;
  void on_start() override;
};
