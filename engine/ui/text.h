// Text: a label drawn inside its element's rectangle.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace kx {

enum class TextAnchor : int {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Component {
 public:
  std::string text;
  Color color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
  int font_size = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  // A shadow drawn under the letters, offset down and right by a tenth of the font size
  // (screen pixels), so that text over a moving picture stays readable; transparent (the
  // default) for none.
  Color shadow_color{0, 0, 0, 0};
};

}  // namespace kx
