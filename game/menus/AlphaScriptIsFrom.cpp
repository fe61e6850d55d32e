/*
 * Runs a fade through a tween that calls back by name: apply_alpha with each value, then
 * fade_complete at the end. IsText chooses the component that both callbacks write to, and a
 * missing component is passed over without a message. The two callback names must stay registered
 * as operations.
 */
#include "game/menus/AlphaScriptIsFrom.h"

#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

void AlphaScriptIsFrom::on_create() {
  myScript = this;
}

void AlphaScriptIsFrom::on_enable() {
  if (!IsOnStart) return;
  kx::Tween::value_to(
      object(), IsFrom, AlphaValue, TimeInSec,
      {.ease = "linear", .delay = Delay, .on_update = "apply_alpha", .on_complete = "fade_complete"});
}

void AlphaScriptIsFrom::apply_alpha(float value) {
  // With IsText set and no text on the object nothing changes, even if there is a picture.
  if (IsText) {
    if (auto* text = object().get_component<kx::Text>()) text->color.a = value;
  } else if (auto* picture = object().get_component<kx::Image>()) {
    picture->color.a = value;
  }
}

void AlphaScriptIsFrom::fade_complete() {
  if (IsText) {
    if (auto* text = object().get_component<kx::Text>()) text->color.a = AlphaValue;
    // Text leaves here, so IsNeedImageFalse has no effect on a text fade.
    return;
  }
  if (IsNeedImageFalse) object().set_active(false);
  if (auto* picture = object().get_component<kx::Image>()) picture->color.a = AlphaValue;
}

KX_COMPONENT(AlphaScriptIsFrom) {
  t.static_field("myScript", &AlphaScriptIsFrom::myScript);
  t.field("IsText", &AlphaScriptIsFrom::IsText);
  t.field("AlphaValue", &AlphaScriptIsFrom::AlphaValue);
  t.field("TimeInSec", &AlphaScriptIsFrom::TimeInSec);
  t.field("Delay", &AlphaScriptIsFrom::Delay);
  t.field("IsOnStart", &AlphaScriptIsFrom::IsOnStart);
  t.field("IsNeedImageFalse", &AlphaScriptIsFrom::IsNeedImageFalse);
  t.field("IsFrom", &AlphaScriptIsFrom::IsFrom);
  t.op("apply_alpha", &AlphaScriptIsFrom::apply_alpha);
  t.op("fade_complete", &AlphaScriptIsFrom::fade_complete);
}
