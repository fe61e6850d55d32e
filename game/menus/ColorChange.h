// ColorChange: a colour that wanders at random. Every TimeToTranslate seconds the picture
// (Is_Image) and/or the text (Is_Text) of its object reach a target colour, and a new
// target is drawn (red, green and blue each from [0, 1], alpha 1); in between they blend
// linearly toward it. The first target is transparent black, reached on the first frame.
#pragma once
#include "engine/core/component.h"
#include "engine/math/color.h"

class ColorChange : public kx::Component {
 public:
  static inline kx::Handle<ColorChange> myScript;

  bool Is_Image = false;
  bool Is_Text = false;
  float TimeToTranslate = 1;

  float timeLeft = 0;
  kx::Color targetColor{0, 0, 0, 0};

  void on_create() override;
  void on_update() override;
};
