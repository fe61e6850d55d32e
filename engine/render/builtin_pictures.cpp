#include "engine/render/builtin_pictures.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {
bool starts(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}
bool ends(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
}  // namespace

// The first match wins, so order settles overlaps: "Scope_Bg" is a Scope and "Icon_Bg" a Disc,
// because the suffix test comes later.
BuiltinPicture builtin_picture_for(std::string_view n) {
  if (starts(n, "Scope")) return BuiltinPicture::Scope;
  if (n == "Crosshair") return BuiltinPicture::Crosshair;
  if (n == "Ring") return BuiltinPicture::Ring;
  if (n == "Knob" || n == "Coin" || n == "Touchpad" || n == "Star" || starts(n, "Joystick") ||
      starts(n, "Icon"))
    return BuiltinPicture::Disc;
  if (starts(n, "HealthBar") || starts(n, "ProgressBar") || starts(n, "Crosshair_") || n == "Background" ||
      ends(n, "_Bg") || ends(n, "_Fill"))
    return BuiltinPicture::Plain;
  return BuiltinPicture::Panel;
}

std::vector<unsigned char> make_builtin_picture(BuiltinPicture kind, int n) {
  std::vector<unsigned char> px(static_cast<size_t>(n) * n * 4, 255);
  // For n = 64 c is 31.5, so columns 0 and 63 land exactly on -1 and 1.
  const float c = (n - 1) * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (x - c) / c, dy = (y - c) / c;
      float r = std::sqrt(dx * dx + dy * dy);
      float shade = 1, alpha = 1;
      switch (kind) {
        case BuiltinPicture::Plain:
          break;
        case BuiltinPicture::Panel: {
          // Mid-toned, so that light and dark labels both read on a panel of any colour.
          float edge = std::max(std::fabs(dx), std::fabs(dy));
          if (edge > 0.94f)
            shade = 0.45f;
          else
            shade = 0.62f + 0.16f * (dy * 0.5f + 0.5f);  // lit from above
          break;
        }
        case BuiltinPicture::Disc:
          // (1 - r) * c is the distance to the rim in pixels; half of it reaches 1 two pixels
          // inside, and the corners beyond r = 1 clamp to 0.
          alpha = std::clamp((1 - r) * c * 0.5f, 0.0f, 1.0f);  // one soft pixel at the edge
          shade = r > 0.85f ? 0.45f : 0.62f + 0.16f * (dy * 0.5f + 0.5f);
          break;
        case BuiltinPicture::Ring:
          alpha = r <= 1 && r >= 0.78f ? 1.0f : 0.0f;
          break;
        case BuiltinPicture::Crosshair: {
          bool bar = (std::fabs(dx) < 0.06f || std::fabs(dy) < 0.06f) && r > 0.3f && r < 1;
          alpha = bar ? 1.0f : 0.0f;
          break;
        }
        // Tested from the rim inwards, so the reticle cannot cut into the surround. Rows run
        // bottom first, which makes negative dy the lower half.
        case BuiltinPicture::Scope:
          shade = 0.03f;
          if (r > 0.96f)
            alpha = 1;
          else if (r > 0.93f)
            alpha = 0.85f;
          else if ((std::fabs(dx) < 0.004f || std::fabs(dy) < 0.004f) && r > 0.04f)
            alpha = 0.9f;
          else if (std::fabs(dx) < 0.012f && dy < -0.35f)
            alpha = 0.9f;  // the thick lower post
          else
            alpha = 0;
          break;
      }
      unsigned char* p = &px[(static_cast<size_t>(y) * n + x) * 4];
      p[0] = p[1] = p[2] = static_cast<unsigned char>(shade * 255);
      p[3] = static_cast<unsigned char>(alpha * 255);
    }
  return px;
}

}  // namespace kx
