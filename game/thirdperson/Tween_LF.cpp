/*
 * Plays the fail screen's entrance as tweens started together and set apart by their delays. The
 * mask is opened by height and not by scale, so its tween produces plain numbers and RectValueLF
 * writes each one into the rectangle.
 */
#include "game/thirdperson/Tween_LF.h"

#include "engine/tween/tween.h"
#include "game/thirdperson/SoundsManager.h"

void Tween_LF::on_create() {
  myScript = this;
}

void Tween_LF::on_start() {
  invoke("LF_In", 1.0f);
}

void Tween_LF::LF_In() {
  SoundsManager::stop_all_and_play(&SoundsManager::Sound_LF);
  kx::Tween::scale_to(Ttl, {1, 1, 1}, 0.75f, {.ease = "easeOutElastic", .delay = 0.25f, .local = true});
  if (DownPanel) {
    kx::Vec3 at = DownPanel->transform().local_position();
    kx::Tween::move_to(DownPanel, {0, at.y, at.z}, 0.75f,
                       {.ease = "easeOutElastic", .delay = 0.25f, .local = true});
  }
  // Starts from the mask's present height and ends 0.5 + 0.75 = 1.25 s after LF_In; the elastic
  // ease swings past kOpenedMask before it settles.
  if (Mask_LF)
    kx::Tween::value_to(object(), Mask_LF->size_delta.y, kOpenedMask, 0.75f,
                        {.ease = "easeOutElastic", .delay = 0.5f, .on_update = "RectValueLF"});
}

void Tween_LF::RectValueLF(float Value) {
  if (Mask_LF) Mask_LF->size_delta.y = Value;
}

KX_COMPONENT(Tween_LF) {
  t.static_field("myScript", &Tween_LF::myScript);
  t.field("Ttl", &Tween_LF::Ttl);
  t.field("DownPanel", &Tween_LF::DownPanel);
  t.field("Mask_LF", &Tween_LF::Mask_LF);
  t.op("LF_In", &Tween_LF::LF_In);
  t.op("RectValueLF", &Tween_LF::RectValueLF);
}
