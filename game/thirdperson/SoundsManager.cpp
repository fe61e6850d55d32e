/*
 * Starts and stops the game's sounds through objects that each carry an audio source, skipping a
 * field that is unset or has no source. One manager at a time is reached through myScript; it
 * outlives its scene, and the next one created takes its place. Callers that want a single sound
 * to take over go through stop_all_and_play, which silences the whole set first.
 */
#include "game/thirdperson/SoundsManager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace {
kx::AudioSource* source_of(const kx::Handle<kx::Object>& o) {
  return o ? o->get_component<kx::AudioSource>() : nullptr;
}
}  // namespace

void SoundsManager::on_create() {
  // The earlier manager is found through myScript, so this must come before the handle is
  // overwritten. One that was not kept across loads is left alone.
  if (SoundsManager* earlier = myScript.get();
      earlier && earlier != this && earlier->object().kept_across_loads()) {
    earlier->StopAllSounds();
    earlier->object().destroy();
  }
  myScript = this;
  object().keep_across_loads();
}

void SoundsManager::on_update() {
  // A null scene shows that the home scene has gone. The flag makes the stop below run once, so a
  // loop started later is not cut off.
  if (left_home_scene_ || object().scene()) return;
  // Kept across a load: the scene this manager belongs to has gone.
  left_home_scene_ = true;
  for (auto field : {&SoundsManager::Sound_Menu, &SoundsManager::Sound_WindAmb,
                     &SoundsManager::Sound_PlayBGBS, &SoundsManager::Sound_PlayBGAS})
    if (kx::AudioSource* s = source_of(this->*field); s && s->loop) s->stop();
}

void SoundsManager::StopAllSounds() {
  // The list is written out by hand: a sound field not added to it would play on through every
  // stop.
  for (auto field :
       {&SoundsManager::Sound_Menu, &SoundsManager::Sound_Ttl1, &SoundsManager::Sound_Ttl2,
        &SoundsManager::Sound_WindAmb, &SoundsManager::Sound_PlayBGBS, &SoundsManager::Sound_PlayBGAS,
        &SoundsManager::Sound_PageTrans, &SoundsManager::Sound_Reload, &SoundsManager::Sound_Btn1,
        &SoundsManager::Sound_Btn2, &SoundsManager::Sound_Bullet, &SoundsManager::Sound_LC,
        &SoundsManager::Sound_GO, &SoundsManager::Sound_LF, &SoundsManager::Sound_Die})
    if (kx::AudioSource* s = source_of(this->*field)) s->stop();
}

void SoundsManager::play(const kx::Handle<kx::Object>& sound) {
  if (kx::AudioSource* s = source_of(sound)) s->play();
}

void SoundsManager::stop_all_and_play(kx::Handle<kx::Object> SoundsManager::*which) {
  SoundsManager* m = myScript.get();
  if (!m) return;
  // Stopping comes first because the chosen source is in that list too and would otherwise be
  // silenced as soon as it started.
  m->StopAllSounds();
  play(m->*which);
}

KX_COMPONENT(SoundsManager) {
  t.static_field("myScript", &SoundsManager::myScript);
  t.field("Sound_Menu", &SoundsManager::Sound_Menu);
  t.field("Sound_Ttl1", &SoundsManager::Sound_Ttl1);
  t.field("Sound_Ttl2", &SoundsManager::Sound_Ttl2);
  t.field("Sound_WindAmb", &SoundsManager::Sound_WindAmb);
  t.field("Sound_PlayBGBS", &SoundsManager::Sound_PlayBGBS);
  t.field("Sound_PlayBGAS", &SoundsManager::Sound_PlayBGAS);
  t.field("Sound_PageTrans", &SoundsManager::Sound_PageTrans);
  t.field("Sound_Reload", &SoundsManager::Sound_Reload);
  t.field("Sound_Btn1", &SoundsManager::Sound_Btn1);
  t.field("Sound_Btn2", &SoundsManager::Sound_Btn2);
  t.field("Sound_LC", &SoundsManager::Sound_LC);
  t.field("Sound_LF", &SoundsManager::Sound_LF);
  t.field("Sound_GO", &SoundsManager::Sound_GO);
  t.field("Sound_Bullet", &SoundsManager::Sound_Bullet);
  t.field("Sound_Die", &SoundsManager::Sound_Die);
  t.op("StopAllSounds", &SoundsManager::StopAllSounds);
}
