/*
 * Keeps the process-wide platform state in globals behind free functions. Four of those globals
 * are also registered as static fields, which is how a reset reaches them. Opening an address goes
 * through url_allowed, is recorded, and then ends in a log line or a spawned opener, depending on
 * the headless flag.
 */
#include "engine/platform/platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

extern char** environ;

namespace kx {

namespace {

std::string g_application_id = "com.korvantix.game";
bool g_headless = true;
std::string g_last_url;
bool g_full_screen = false;
bool g_reachable = true;
double g_clock_shift = 0;

// Only `s` is folded to lower case, so `prefix` must be given in lower case. The cast keeps
// std::tolower defined for bytes above 0x7f.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Starts the desktop opener with the address as its one argument and reaps it when it
// exits, so no zombie is left behind.
bool spawn_opener(const std::string& url) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, so the message is made from
  // `rc`.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log_error("open_url: cannot start xdg-open: " + std::string(std::strerror(rc)));
    return false;
  }
  // waitpid blocks until the opener exits, so it runs off the calling thread; `pid` is captured by
  // value because this function returns first.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

// Not a component in scenes: registered so that the reset of static fields at a new run
// covers these settings, and scenarios can read them by name.
class PlatformSettings : public Component {};

KX_COMPONENT(PlatformSettings) {
  t.static_field("lastOpenedUrl", &g_last_url, std::string());
  t.static_field("fullScreen", &g_full_screen, false);
  t.static_field("networkReachable", &g_reachable, true);
  t.static_field("wallClockShift", &g_clock_shift, 0.0);
}

const std::string& application_id() {
  return g_application_id;
}
void set_application_id(std::string id) {
  g_application_id = std::move(id);
}

PlatformKind platform_kind() {
  return PlatformKind::Desktop;
}

bool url_allowed(std::string_view url) {
  size_t rest = 0;
  for (std::string_view scheme : {"http://", "https://", "market://"})
    if (starts_with_nocase(url, scheme)) rest = scheme.size();
  if (rest == 0 || rest == url.size()) return false;
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    // Without the unsigned cast, UTF-8 bytes could be negative and count as control characters.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool open_url(std::string_view url) {
  if (!url_allowed(url)) {
    log_error("open_url: refused \"" + std::string(url) + "\": only http, https and market addresses open");
    return false;
  }
  g_last_url = std::string(url);
  if (g_headless) {
    log_info("open_url: " + g_last_url);
    return true;
  }
  return spawn_opener(g_last_url);
}

const std::string& last_opened_url() {
  return g_last_url;
}

bool headless() {
  return g_headless;
}
void set_headless(bool on) {
  g_headless = on;
}

void request_quit() {
  if (Engine::exists()) Engine::get().quit_requested = true;
}

bool full_screen() {
  return g_full_screen;
}
void set_full_screen(bool on) {
  g_full_screen = on;
}

bool network_reachable() {
  return g_reachable;
}
void set_network_reachable(bool on) {
  g_reachable = on;
}

}  // namespace kx

namespace kx {

std::chrono::system_clock::time_point wall_clock_now() {
  auto shift = std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(g_clock_shift));
  return std::chrono::system_clock::now() + shift;
}

void shift_wall_clock(double seconds) {
  // Shifts add up: 86400 and then 3600 puts the clock 90000 seconds ahead, and a negative value
  // moves it back.
  g_clock_shift += seconds;
}

}  // namespace kx
