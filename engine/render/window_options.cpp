/*
 * Turns command-line arguments into WindowOptions fields, one option per call, and looks for a
 * display in the environment. Number checks leave their target untouched on failure. The error
 * string is written only on failure and not cleared on success, so the caller should pass it in
 * empty.
 */
#include <cstdlib>
#include <string>

#include "engine/render/window.h"

namespace kx {

namespace {
bool whole_number(const std::string& s, int lo, int hi, int& out) {
  // Nine digits at most (999999999) fit a 32-bit int, so with the digits-only loop below std::stoi
  // cannot throw.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  int v = std::stoi(s);
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

bool parse_window_option(const std::vector<std::string>& args, size_t& i, WindowOptions& o,
                         std::string& error) {
  const std::string& a = args[i];
  auto value = [&](std::string& out) {
    // With no argument left, i stays where it is.
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  std::string v;
  if (a == "--headless")
    o.headless = true;
  else if (a == "--fullscreen")
    o.fullscreen = true;
  else if (a == "--no-vsync")
    o.vsync = false;
  else if (a == "--no-audio")
    o.audio = false;
  else if (a == "--fixed-step")
    o.fixed_step = true;
  else if (a == "--width" || a == "--height") {
    // A missing value short-circuits here, keeping the message already set by value().
    if (value(v) && !whole_number(v, 64, 16384, a == "--width" ? o.width : o.height))
      error = a + " needs a whole number from 64 to 16384, not \"" + v + "\"";
  } else if (a == "--size") {
    if (value(v)) {
      // "1280x720" splits at index 4; a second x stays in the height part and fails its digit
      // check.
      size_t x = v.find('x');
      if (x == std::string::npos || !whole_number(v.substr(0, x), 64, 16384, o.width) ||
          !whole_number(v.substr(x + 1), 64, 16384, o.height))
        error = "--size needs WIDTHxHEIGHT, each from 64 to 16384, not \"" + v + "\"";
    }
  } else if (a == "--frames") {
    if (value(v) && !whole_number(v, 1, 100000000, o.frames))
      error = "--frames needs a whole number of at least 1, not \"" + v + "\"";
  } else if (a == "--render-scale") {
    if (value(v)) {
      char* end = nullptr;
      const float f = std::strtof(v.c_str(), &end);
      // "0.5x" fails because parsing stops before the end; the negated range also rejects NaN,
      // which strtof accepts.
      if (v.empty() || end != v.c_str() + v.size() || !(f >= 0.25f && f <= 1.0f))
        error = "--render-scale needs a number from 0.25 to 1, not \"" + v + "\"";
      else
        o.render_scale = f;
    }
  } else if (a == "--screenshot") {
    if (value(v)) {
      if (v.empty())
        error = "--screenshot needs a file name";
      else
        o.screenshot = v;
    }
  } else {
    return false;
  }
  return true;
}

bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset.
  return (x && *x) || (w && *w);
}

}  // namespace kx
