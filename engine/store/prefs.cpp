// The data directory and the stores in it.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace kx {

namespace {

std::string chosen_dir;    // set_data_dir's, or empty
std::string resolved_dir;  // what data_dir() last returned
// By name: "prefs" is the game's own.
std::map<std::string, std::unique_ptr<Store>, std::less<>> stores;
StoreFailures failures;
std::function<void(const StoreError&)> failure_listener;

// Installed on each store by data_store, which makes Store::deliver call this instead of throwing:
// a failed read then returns its default. Errors met while opening a store still throw.
void game_store_failed(const StoreError& e) {
  log_error(std::string("store failed: ") + e.what());
  ++failures.count;
  failures.last = e.what();
  if (failure_listener) failure_listener(e);
}

// With XDG_DATA_HOME "data" and HOME "/h" the result is "/h/.local/share/korvantix".
std::string environment_dir() {
  // Relative XDG paths are invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/korvantix";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/korvantix";
  throw StoreError("<data directory>", "neither XDG_DATA_HOME nor HOME is set; give one with --data-dir");
}

}  // namespace

const std::string& data_dir() {
  // The choice is kept until set_data_dir clears it, but the folder is made again on each call if
  // it has gone.
  if (resolved_dir.empty()) resolved_dir = chosen_dir.empty() ? environment_dir() : chosen_dir;
  std::error_code ec;
  std::filesystem::create_directories(resolved_dir, ec);
  if (ec || !std::filesystem::is_directory(resolved_dir, ec))
    throw StoreError(resolved_dir,
                     "cannot make the data directory: " + (ec ? ec.message() : "not a directory"));
  return resolved_dir;
}

void set_data_dir(const std::string& path) {
  chosen_dir = path;
  // Stores already open stay at their old path; the new directory counts once they are closed and
  // fetched again.
  resolved_dir.clear();
}

Store& data_store(std::string_view name) {
  auto it = stores.find(name);
  if (it == stores.end()) {
    it = stores.emplace(std::string(name), std::make_unique<Store>()).first;
    it->second->set_failure_handler(&game_store_failed);
  }
  Store& s = *it->second;
  // Also reopens a store after close_prefs, and tries again after an open that threw.
  if (!s.is_open()) s.open(data_dir() + "/" + std::string(name) + ".db");
  return s;
}

Store& prefs() {
  return data_store("prefs");
}

void close_prefs() {
  // Closes every store, not just the game's own. The entries stay in the map, so references to
  // them remain valid.
  for (auto& [name, s] : stores) s->close();
}

const StoreFailures& store_failures() {
  return failures;
}

void clear_store_failures() {
  failures = {};
}

void on_store_failure(std::function<void(const StoreError&)> listener) {
  // Replaces the previous listener; an empty function removes it.
  failure_listener = std::move(listener);
}

}  // namespace kx
