/*
 * Reads the present alpha of a text or picture and hands a linear tween the way from there to
 * AlphaValue.
 */
#include "game/thirdperson/AlphaScript.h"

#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

float AlphaScript::current_alpha() const {
  if (IsText) {
    if (auto* text = object().get_component<kx::Text>()) return text->color.a;
  } else if (auto* picture = object().get_component<kx::Image>()) {
    return picture->color.a;
  }
  return 1;
}

void AlphaScript::AlphFade() {
  // The start alpha is read at this call, before Delay runs.
  kx::Tween::value_to(
      object(), current_alpha(), AlphaValue, TimeInSec,
      {.ease = "linear", .delay = Delay, .on_update = "Applyalpha", .on_complete = "Fadecomplete"});
}

KX_COMPONENT(AlphaScript) {
  t.base<AlphaScriptIsFrom>();
  t.op("AlphFade", &AlphaScript::AlphFade);
}
