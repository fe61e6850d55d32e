/*
 * Picks the table of window functions, preferring one handed over by the program and otherwise
 * loading the module on first request. FrontWindow then forwards its calls through that table to a
 * window it owns, created at the first open.
 */
#include "app/window_front.h"

#include <mutex>

#include "engine/core/log.h"

namespace kx {

namespace {

const WindowFront* linked = nullptr;

struct Loaded {
  const WindowFront* front = nullptr;
  std::string why;
};

Loaded load_module() {
  Loaded out;
  const void* entry = enter_module("korvantix_window.so", "the window module", kWindowBuildSymbol,
                                   kWindowFrontSymbol, out.why);
  out.front = static_cast<const WindowFront*>(entry);
  // Keeps the failure from being logged and returned with an empty reason.
  if (!out.front && out.why.empty())
    out.why = "the window module " + window_module_path() + " gave no front end";
  return out;
}

}  // namespace

void provide_window_front(const WindowFront* front) {
  linked = front;
}

std::string window_module_path() {
  return module_beside_executable("korvantix_window.so");
}

namespace {
std::once_flag load_once;
Loaded loaded;
}  // namespace

bool window_front_present() {
  return linked || loaded.front;
}

const WindowFront* window_front(std::string* why) {
  if (linked) return linked;
  // A failed load is kept too: later calls get the same null and reason without another try or log
  // line.
  std::call_once(load_once, [] {
    loaded = load_module();
    if (!loaded.front) log_error(loaded.why);
  });
  if (why) *why = loaded.why;
  return loaded.front;
}

// ---- FrontWindow --------------------------------------------------------------------------

FrontWindow::~FrontWindow() {
  if (window_) front_->destroy_window(window_);
}

int FrontWindow::open(const WindowOptions& options) {
  // Reopening reuses the existing window. front_ is set before window_, so a non-null window_
  // implies a usable table in the other methods.
  if (!window_) {
    front_ = window_front();
    if (!front_) return kWindowUnavailable;
    window_ = front_->make_window();
  }
  return front_->open(*window_, options);
}

bool FrontWindow::frame() {
  return window_ && front_->frame(*window_);
}

void FrontWindow::redraw() {
  if (window_) front_->redraw(*window_);
}

bool FrontWindow::screenshot(const std::string& path) {
  return window_ && front_->screenshot(*window_, path);
}

void FrontWindow::show() {
  if (window_) front_->show(*window_);
}

void FrontWindow::close() {
  // The window object outlives this call; the destructor frees it.
  if (window_) front_->close(*window_);
}

}  // namespace kx
