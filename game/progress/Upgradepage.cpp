// The progress part of Upgradepage. The page part and the registration of the class are in
// game/menus/Upgradepage.cpp.
#include "game/progress/Upgradepage.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/store/store.h"
#include "game/progress/Counters.h"

void Upgradepage::Initializedata() {
  kx::Store& s = kx::prefs();
  // A store that holds every key is left alone: it need not even be writable then.
  const std::string* keys[] = {&Gunsunlocked, &Totalcash, &Totalmissionsunlocked, &Sensitivityvalue,
                               &Grenadesavailable};
  if (std::all_of(std::begin(keys), std::end(keys), [&s](const std::string* k) { return s.has(*k); })) return;
  // The keys are looked at again inside one transaction, so that a read that fails cannot
  // pass for an absent key and reset what is stored.
  kx::Transaction defaults(s);
  if (!s.has(Gunsunlocked)) s.set_string(Gunsunlocked, kDefaultGunsUnlocked);
  if (!s.has(Totalcash)) s.set_int(Totalcash, 0);
  if (!s.has(Totalmissionsunlocked)) s.set_int(Totalmissionsunlocked, 1);
  if (!s.has(Sensitivityvalue)) s.set_int(Sensitivityvalue, 5);
  if (!s.has(Grenadesavailable)) s.set_int(Grenadesavailable, 2);
  defaults.commit();
}

int Upgradepage::CheckCash() {
  return kx::prefs().get_int(Totalcash);
}

void Upgradepage::Addcash(int Cashvalue) {
  kx::Store& s = kx::prefs();
  kx::Transaction change(s);
  s.set_int(Totalcash, Counters::add(s.get_int(Totalcash), Cashvalue, "coins"));
  change.commit();
}

void Upgradepage::Deductcash(int Cashvalue) {
  kx::Store& s = kx::prefs();
  kx::Transaction change(s);
  s.set_int(Totalcash, Counters::add(s.get_int(Totalcash), -static_cast<int64_t>(Cashvalue), "coins"));
  change.commit();
}

void Upgradepage::Unlockbikenow(int indexvalue) {
  kx::Store& s = kx::prefs();
  kx::Transaction change(s);
  std::string guns = s.get_string(Gunsunlocked);
  if (indexvalue < 0 || indexvalue >= static_cast<int>(guns.size())) {
    kx::log_warning("Upgradepage.Unlockbikenow: gun index " + std::to_string(indexvalue) +
                    " is outside the stored unlock string of " + std::to_string(guns.size()) +
                    " characters; nothing unlocked");
    return;
  }
  guns[static_cast<size_t>(indexvalue)] = '1';
  s.set_string(Gunsunlocked, guns);
  change.commit();
}

bool Upgradepage::is_gun_owned(int index) {
  std::string guns = kx::prefs().get_string(Gunsunlocked);
  return index >= 0 && index < static_cast<int>(guns.size()) && guns[static_cast<size_t>(index)] == '1';
}

namespace {

enum class Look { None, Found, Build };

// Looks for the first upgrade page in `objects` in the order a find over the built scene
// meets it: an object's own components before its children's, earlier objects before later
// ones. Build: only building the scene can tell (a template instance or overrides on the
// way, a list or record the loader refuses).
Look find_page(const nlohmann::json& objects, const nlohmann::json*& page) {
  if (!objects.is_array()) return Look::Build;
  for (const nlohmann::json& o : objects) {
    if (!o.is_object() || o.contains("template") || o.contains("overrides")) return Look::Build;
    if (auto list = o.find("components"); list != o.end()) {
      if (!list->is_array()) return Look::Build;
      for (const nlohmann::json& record : *list) {
        if (!record.is_object()) return Look::Build;
        auto type = record.find("type");
        if (type == record.end() || !type->is_string()) return Look::Build;
        if (*type == "Upgradepage") {
          page = &record;
          return Look::Found;
        }
      }
    }
    if (auto children = o.find("children"); children != o.end())
      if (Look l = find_page(*children, page); l != Look::None) return l;
  }
  return Look::None;
}

}  // namespace

std::optional<Upgradepage::MissionTables> Upgradepage::read_mission_tables(const std::string& scene_text) {
  // Text with a NUL in it is left to the loader.
  if (scene_text.find('\0') != std::string::npos) return std::nullopt;
  nlohmann::json scene;
  try {
    scene = kx::parse_json_text(scene_text, "the menu scene");
  } catch (const std::exception&) {
    return std::nullopt;  // the built scene reports it
  }
  // Anything beside the object list (variants) is the loader's to read.
  if (!scene.is_object() || scene.size() != 1 || !scene.contains("objects")) return std::nullopt;
  const nlohmann::json* page = nullptr;
  if (find_page(scene["objects"], page) != Look::Found) return std::nullopt;
  MissionTables t;
  if (auto themes = page->find("Themenumbers"); themes != page->end()) {
    if (!themes->is_array()) return std::nullopt;
    for (const nlohmann::json& n : *themes) {
      std::optional<int> theme = kx::whole_number(n);
      if (!theme) return std::nullopt;
      t.Themenumbers.push_back(*theme);
    }
  }
  if (auto levels = page->find("ground_levels"); levels != page->end()) {
    if (!levels->is_array()) return std::nullopt;
    for (const nlohmann::json& level : *levels) {
      if (!level.is_string()) return std::nullopt;
      t.ground_levels.push_back(level.get<std::string>());
    }
  }
  return t;
}
