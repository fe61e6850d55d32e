// How the command line reaches the window front end (engine/render). The executable is not
// linked with it: the front end and the libraries it needs (SDL2, OpenGL and theirs, about
// half of the shared libraries the game would load) are a module of their own,
// korvantix_window.so beside the executable, loaded the first time a window is wanted. A
// headless run never loads it, so it starts without them.
//
//   std::string why;
//   if (const kx::WindowFront* f = kx::window_front(&why)) f->run_window(options);
//   else ... no window: `why` says what failed
//
// Programs that link the front end themselves (tests, benchmarks) have app/window_linked.cpp
// in them (kx_link_modules adds it), which hands its table over at start-up; then nothing is
// loaded.
#pragma once
#include <string>

#include "app/loaded_module.h"
#include "engine/render/window.h"

namespace kx {

// The parts of engine/render/window.h the command line uses, as functions of the module.
struct WindowFront {
  int (*run_window)(const WindowOptions& options);
  // The frame-at-a-time window (kx::Window): made, used and destroyed through the module.
  Window* (*make_window)();
  void (*destroy_window)(Window* w);
  int (*open)(Window& w, const WindowOptions& options);
  bool (*frame)(Window& w);
  void (*redraw)(Window& w);
  bool (*screenshot)(Window& w, const std::string& path);
  void (*show)(Window& w);
  void (*close)(Window& w);
};

// The front end: the one this program links, else the module loaded from beside the
// executable (once; later calls return the same). Null when it cannot be had, with the
// reason in `why` (also logged as an error).
const WindowFront* window_front(std::string* why = nullptr);

// Whether the front end is in this process now (linked, or its module loaded).
bool window_front_present();

// For app/window_linked.cpp: the table of the front end linked into this program.
void provide_window_front(const WindowFront* front);

// The file the module is loaded from: korvantix_window.so in the executable's folder.
std::string window_module_path();

// This build's stamp (app/loaded_module.h).
inline constexpr const char* kWindowBuild = kBuildStamp;

// The module's entry point, by the name it is looked up with.
inline constexpr const char* kWindowFrontSymbol = "korvantix_window_front";
// The module's stamp (its kWindowBuild), looked up before the entry point: a module left
// from another build would call into the executable with other layouts, so it is refused.
inline constexpr const char* kWindowBuildSymbol = "korvantix_window_build";

// A frame-at-a-time window through the front end; does nothing (open fails) without one.
class FrontWindow {
 public:
  FrontWindow() = default;
  ~FrontWindow();
  FrontWindow(const FrontWindow&) = delete;
  FrontWindow& operator=(const FrontWindow&) = delete;

  int open(const WindowOptions& options);  // kWindowOk, or why not
  bool frame();
  void redraw();
  bool screenshot(const std::string& path);
  void show();
  void close();

 private:
  const WindowFront* front_ = nullptr;
  Window* window_ = nullptr;
};

}  // namespace kx
