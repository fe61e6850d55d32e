/*
 * Registers a label's fields and the nine alignment names, which follow the order of the
 * TextAnchor enumerators, row by row.
 */
#include "engine/ui/text.h"

namespace kx {

KX_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
        "LowerLeft", "LowerCenter", "LowerRight");

KX_COMPONENT(Text) {
  t.field("text", &Text::text);
  t.field("color", &Text::color);
  t.field("fontSize", &Text::font_size);
  t.field("alignment", &Text::alignment);
  t.field("shadowColor", &Text::shadow_color);
}

}  // namespace kx
