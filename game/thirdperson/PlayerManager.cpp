/*
 * Takes blows off the player's health and carries out what follows when it runs out: either play
 * goes on with some health back, or the player dies and the level fails. PlayerDamage acts only
 * while health is above 0 and the level clock, if there is one, is running, so ResetGameFromVideo
 * restores both before blows count again. Other subsystems are reached through static handles that
 * may be null, and a missing one just drops its step.
 */
#include "game/thirdperson/PlayerManager.h"

#include "engine/core/random.h"
#include "engine/scene/screen_overlay.h"
#include "game/mission/UIcontrol.h"
#include "game/thirdperson/GameManager.h"
#include "game/thirdperson/SoundsManager.h"
#include "game/thirdperson/TPS_Controls.h"
#include "game/thirdperson/TimerScript.h"
#include "game/thirdperson/Tween_VideoPopUp.h"

void PlayerManager::on_create() {
  myScript = this;
}

void PlayerManager::on_start() {
  if (kx::AudioSource* src = Currentaudiosource.get()) {
    src->loop = false;
    src->volume = kHurtVolume;
  }
}

void PlayerManager::PlayerDamage(int DamageValue) {
  // A scene without a level clock (a sniper mission) always takes the damage.
  TimerScript* clock = TimerScript::myScript.get();
  if (PlayerHealth <= 0 || (clock && !clock->Is_RunTimer)) return;
  PlayerHealth -= DamageValue;
  if (kx::ScreenOverlay* blood = kx::ScreenOverlay::first()) blood->flash(kBloodIntensity);
  if (kx::AudioSource* src = Currentaudiosource.get(); src && !src->is_playing() && !Hurtsounds.empty()) {
    int pick = kx::random().range(0, static_cast<int>(Hurtsounds.size()) - 1);
    src->clip = Hurtsounds[static_cast<size_t>(pick)];
    src->play();
  }
  UIcontrol* ui = UIcontrol::Obj.get();
  if (ui) ui->CheckHealth();
  if (PlayerHealth <= 0) {
    // Overshoot is dropped so that health given back counts from 0: 10 health less a blow of 25 is
    // -15, set to 0 here, and ResetGameFromVideo then makes it 50, not 35.
    PlayerHealth = 0;
    if (ui) {
      // count goes up only after this test, so it holds the number of earlier falls: 0 and 1 lead
      // to the resume page, 2 to the fail.
      if (count > 1)
        ui->ShowLevelFail();
      else
        ui->ShowResuemPage();
    }
    ++count;
  }
}

void PlayerManager::ResetGameFromVideo() {
  if (Tween_VideoPopUp* offers = Tween_VideoPopUp::myScript.get()) offers->Hide_PopUps();
  PlayerHealth += kHealthBack;
  if (TimerScript* clock = TimerScript::myScript.get()) clock->Is_RunTimer = true;
}

void PlayerManager::PlayerDieCallHold() {
  SoundsManager::stop_all_and_play(&SoundsManager::Sound_Die);
  PlayerDieCall();
  // Set here as well because PlayerDieCall returns early once the level has ended; at 0 health
  // PlayerDamage ignores further blows.
  PlayerHealth = 0;
}

void PlayerManager::PlayerDieCall() {
  GameManager* gm = GameManager::myScript.get();
  if (gm && (gm->CurrentGameState == GameManager::GameStates::At_LC ||
             gm->CurrentGameState == GameManager::GameStates::At_LF))
    return;
  if (Text_LF) Text_LF->text = "You Dead!";
  if (TPS_Controls* tps = TPS_Controls::Obj.get()) tps->DeadCall_In();
  if (gm) gm->LevelFail_Call();
}

void PlayerManager::SetPlayerPosition() {}

KX_COMPONENT(PlayerManager) {
  t.static_field("myScript", &PlayerManager::myScript);
  t.field("PlayerHealth", &PlayerManager::PlayerHealth);
  t.field("Text_LF", &PlayerManager::Text_LF);
  t.field("Hurtsounds", &PlayerManager::Hurtsounds);
  t.field("Currentaudiosource", &PlayerManager::Currentaudiosource);
  t.field("count", &PlayerManager::count);
  t.op("PlayerDamage", &PlayerManager::PlayerDamage);
  t.op("ResetGameFromVideo", &PlayerManager::ResetGameFromVideo);
  t.op("PlayerDieCallHold", &PlayerManager::PlayerDieCallHold);
  t.op("PlayerDieCall", &PlayerManager::PlayerDieCall);
  t.op("SetPlayerPosition", &PlayerManager::SetPlayerPosition);
}
