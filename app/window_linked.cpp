// The window front end's table (app/window_front.h) from the front end linked with this
// file: the entry point of the window module korvantix_window.so, and in programs that link
// the front end themselves, the table they hand to the command line at start-up.
#include "app/window_front.h"

namespace {

const kx::WindowFront table = {
    [](const kx::WindowOptions& o) { return kx::run_window(o); },
    [] { return new kx::Window(); },
    [](kx::Window* w) { delete w; },
    [](kx::Window& w, const kx::WindowOptions& o) { return w.open(o); },
    [](kx::Window& w) { return w.frame(); },
    [](kx::Window& w) { w.redraw(); },
    [](kx::Window& w, const std::string& path) { return w.screenshot(path); },
    [](kx::Window& w) { w.show(); },
    [](kx::Window& w) { w.close(); },
};

// Linked into a program (not loaded as the module), the table is there from the start.
const bool provided = (kx::provide_window_front(&table), true);

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* korvantix_window_build() {
  return kx::kWindowBuild;
}

extern "C" __attribute__((visibility("default"))) const kx::WindowFront* korvantix_window_front() {
  return &table;
}
