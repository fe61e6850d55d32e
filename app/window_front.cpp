#include "app/window_front.h"

#include <dlfcn.h>

#include <cstring>

#include <filesystem>
#include <mutex>
#include <system_error>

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
  const std::string path = window_module_path();
  if (path.empty()) {
    out.why = "the executable's folder is not known, so the window module cannot be found";
    return out;
  }
  // Kept for the rest of the process: the window's objects and the engine's hooks into it
  // live as long as the engine.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    out.why = "the window module " + path + " cannot be loaded: " + (e ? e : "unknown error");
    return out;
  }
  using Stamp = const char* (*)();
  auto stamp = reinterpret_cast<Stamp>(dlsym(handle, kWindowBuildSymbol));
  const char* build = stamp ? stamp() : nullptr;
  if (!build || std::strcmp(build, kWindowBuild) != 0) {
    out.why = "the window module " + path + " is from another build (" + (build ? build : "no stamp") +
              ", this executable's is " + kWindowBuild + "): build the two together";
    return out;
  }
  using Entry = const WindowFront* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kWindowFrontSymbol));
  if (!entry) {
    out.why = "the window module " + path + " has no " + kWindowFrontSymbol;
    return out;
  }
  out.front = entry();
  if (!out.front) out.why = "the window module " + path + " gave no front end";
  return out;
}

}  // namespace

void provide_window_front(const WindowFront* front) {
  linked = front;
}

std::string window_module_path() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  return (exe.parent_path() / "korvantix_window.so").string();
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
  if (window_) front_->close(*window_);
}

}  // namespace kx
