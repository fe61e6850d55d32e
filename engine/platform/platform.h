// Platform services: the application identifier, the platform kind, opening a web
// address, quitting, the full-screen flag, network reachability and the wall clock.
//
// A new run (Registry::reset_statics, as every test does) restores the full-screen flag,
// reachability, the last opened address and the wall clock's shift; the application
// identifier and the headless flag describe the process and are kept.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace kx {

// The identifier the stores know the game by ("market://details?id=" + it).
const std::string& application_id();
void set_application_id(std::string id);  // default "com.korvantix.game"

enum class PlatformKind { Desktop, Android, IPhone };
PlatformKind platform_kind();  // Desktop: the only kind this build runs on

// Whether `url` may be opened: only http://, https:// and market:// addresses (the scheme
// in any case) with something after the scheme, and no blanks or control characters
// (a real address has them percent-encoded).
bool url_allowed(std::string_view url);
// Opens an allowed address in the desktop's browser and returns true; anything else is
// logged as an error and refused. The browser is started as "xdg-open <url>" directly,
// never through a shell. Headless runs only log the address.
bool open_url(std::string_view url);
// The last address open_url accepted ("" when none), for tests and scenarios.
const std::string& last_opened_url();

// Headless (the default): nothing outside the process is started. The window front end
// switches it off.
bool headless();
void set_headless(bool on);

// Asks the running engine to quit after the current frame (Engine::quit_requested).
void request_quit();

bool full_screen();
void set_full_screen(bool on);

// Whether the network can be reached (true by default). Tests and scenarios switch it
// off; HTTP requests then fail at once.
bool network_reachable();
void set_network_reachable(bool on);

// The device's date and time (not game time: it runs on between runs of the game), moved
// by a shift that tests and scenarios set to see what a start days later does
// (PlatformSettings.wallClockShift, in seconds).
std::chrono::system_clock::time_point wall_clock_now();
void shift_wall_clock(double seconds);

}  // namespace kx
