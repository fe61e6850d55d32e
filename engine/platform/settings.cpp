#include "engine/platform/settings.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/store/store.h"

namespace kx {

namespace {

// "NAME=VALUE" entries of this run, later ones winning. A static field, so that the reset
// of static fields at a new run clears them.
std::vector<std::string> g_run;

// The value of `name` in the settings file at `path`, if it has one.
std::optional<std::string> from_file(const std::string& path, std::string_view name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log_error(path + ": a settings file holds one JSON object of text values; this one is skipped");
    return std::nullopt;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) {
      log_error(path + ": the setting \"" + it.key() + "\" is not text; the file is skipped");
      return std::nullopt;
    }
  }
  auto it = doc.find(std::string(name));
  if (it == doc.end()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Not a component in scenes: carries the run values as a static field.
class Settings : public Component {};

KX_COMPONENT(Settings) {
  t.static_field("run", &g_run, std::vector<std::string>());
}

bool valid_setting_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string setting(std::string_view name) {
  std::string key = std::string(name) + "=";
  for (auto it = g_run.rbegin(); it != g_run.rend(); ++it)
    if (it->compare(0, key.size(), key) == 0) return it->substr(key.size());
  std::string installation;
  try {
    installation = data_dir() + "/settings.json";
  } catch (const StoreError& e) {
    log_warning(std::string("settings: no data directory for the installation's settings: ") + e.what());
  }
  if (!installation.empty())
    if (auto v = from_file(installation, name)) return *v;
  if (auto v = from_file(content_dir() + "/settings.json", name)) return *v;
  return {};
}

void set_setting(std::string_view name, std::string_view value) {
  g_run.push_back(std::string(name) + "=" + std::string(value));
}

void clear_run_settings() {
  g_run.clear();
}

}  // namespace kx
