/*
 * Moves a colour toward a target a little each frame, then lands on it and draws the next.
 * timeLeft and targetColor carry the blend between frames, and picture and text share them.
 */
#include "game/menus/ColorChange.h"

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

void ColorChange::on_create() {
  myScript = this;
}

void ColorChange::on_update() {
  const float dt = kx::delta_time();
  kx::Image* picture = Is_Image ? object().get_component<kx::Image>() : nullptr;
  kx::Text* text = Is_Text ? object().get_component<kx::Text>() : nullptr;
  if (timeLeft <= dt) {
    if (picture) picture->color = targetColor;
    if (text) text->color = targetColor;
    float r = kx::random().range(0.0f, 1.0f);
    float g = kx::random().range(0.0f, 1.0f);
    float b = kx::random().range(0.0f, 1.0f);
    targetColor = {r, g, b, 1};
    timeLeft = TimeToTranslate;
  } else {
    // Dividing by the time still left keeps the pace even: with 1 s left and frames of 0.25 s, the
    // steps are 1/4, 1/3 and 1/2 of the remaining gap, and the fourth frame lands exactly.
    float t = dt / timeLeft;
    if (picture) picture->color = kx::lerp(picture->color, targetColor, t);
    if (text) text->color = kx::lerp(text->color, targetColor, t);
    timeLeft -= dt;
  }
}

KX_COMPONENT(ColorChange) {
  t.static_field("myScript", &ColorChange::myScript);
  t.field("Is_Image", &ColorChange::Is_Image);
  t.field("Is_Text", &ColorChange::Is_Text);
  t.field("TimeToTranslate", &ColorChange::TimeToTranslate);
  t.field("timeLeft", &ColorChange::timeLeft);
  t.field("targetColor", &ColorChange::targetColor);
}
