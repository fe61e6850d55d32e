// The progress part of Upgradepage. The page part and the registration of the class are in
// game/menus/Upgradepage.cpp.
#include "game/progress/Upgradepage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// As in the content reader (engine/core/content_reader.cpp): whitespace is skipped 16 bytes
// at a time, so a text read in place is followed by 16 zeros.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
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

// What the rules below ask of a value, for nlohmann's documents and RapidJSON's alike.
const nlohmann::json* member(const nlohmann::json& o, std::string_view key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}
const nlohmann::json& elements(const nlohmann::json& a) {
  return a;
}
bool is_array(const nlohmann::json& j) {
  return j.is_array();
}
bool is_object(const nlohmann::json& j) {
  return j.is_object();
}
size_t members(const nlohmann::json& o) {
  return o.size();
}
bool is_string(const nlohmann::json& j, std::string_view* text = nullptr) {
  if (!j.is_string()) return false;
  if (text) *text = j.get_ref<const std::string&>();
  return true;
}
std::optional<int> whole_number(const nlohmann::json& j) {
  return kx::whole_number(j);
}

// Keys are unique in a RapidJSON object read here (see no_key_twice), so the first match
// is the only one.
const rapidjson::Value* member(const rapidjson::Value& o, std::string_view key) {
  for (const auto& m : o.GetObject())
    if (std::string_view(m.name.GetString(), m.name.GetStringLength()) == key) return &m.value;
  return nullptr;
}
auto elements(const rapidjson::Value& a) {
  return a.GetArray();
}
bool is_array(const rapidjson::Value& j) {
  return j.IsArray();
}
bool is_object(const rapidjson::Value& j) {
  return j.IsObject();
}
size_t members(const rapidjson::Value& o) {
  return o.MemberCount();
}
bool is_string(const rapidjson::Value& j, std::string_view* text = nullptr) {
  if (!j.IsString()) return false;
  if (text) *text = std::string_view(j.GetString(), j.GetStringLength());
  return true;
}
// The number as kx::whole_number takes it from nlohmann's document of the same text: the
// integers RapidJSON keeps as integers are those nlohmann keeps as integers (both turn a
// longer one into a double), and its doubles are rounded as strtod rounds them.
std::optional<int> whole_number(const rapidjson::Value& j) {
  if (j.IsInt64()) {
    const int64_t v = j.GetInt64();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
  }
  if (j.IsUint64()) return std::nullopt;  // 2^63 or more
  if (j.IsDouble()) {
    const double d = j.GetDouble();
    if (std::floor(d) == d && std::fabs(d) < 2147483647.0) return static_cast<int>(d);
  }
  return std::nullopt;
}

// Whether no object anywhere in the document holds a key twice (the content reader
// refuses such a text). Walked without recursion: the reader takes nesting of any depth.
bool no_key_twice(const rapidjson::Value& root) {
  std::vector<const rapidjson::Value*> open{&root};
  std::vector<std::string_view> keys;
  while (!open.empty()) {
    const rapidjson::Value& v = *open.back();
    open.pop_back();
    if (v.IsArray()) {
      for (const auto& e : v.GetArray())
        if (e.IsObject() || e.IsArray()) open.push_back(&e);
    } else if (v.IsObject()) {
      keys.clear();
      for (const auto& m : v.GetObject()) {
        keys.emplace_back(m.name.GetString(), m.name.GetStringLength());
        if (m.value.IsObject() || m.value.IsArray()) open.push_back(&m.value);
      }
      std::sort(keys.begin(), keys.end());
      if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return false;
    }
  }
  return true;
}

// Looks for the first upgrade page in `objects` in the order a find over the built scene
// meets it: an object's own components before its children's, earlier objects before later
// ones. Build: only building the scene can tell (a template instance or overrides on the
// way, a list or record the loader refuses).
template <class Json>
Look find_page(const Json& objects, const Json*& page) {
  if (!is_array(objects)) return Look::Build;
  for (const Json& o : elements(objects)) {
    if (!is_object(o) || member(o, "template") || member(o, "overrides")) return Look::Build;
    if (const Json* list = member(o, "components")) {
      if (!is_array(*list)) return Look::Build;
      for (const Json& record : elements(*list)) {
        if (!is_object(record)) return Look::Build;
        const Json* type = member(record, "type");
        std::string_view name;
        if (!type || !is_string(*type, &name)) return Look::Build;
        if (name == "Upgradepage") {
          page = &record;
          return Look::Found;
        }
      }
    }
    if (const Json* children = member(o, "children"))
      if (Look l = find_page(*children, page); l != Look::None) return l;
  }
  return Look::None;
}

// The tables of a whole scene document, as read_mission_tables says.
template <class Json>
std::optional<Upgradepage::MissionTables> tables_of(const Json& scene) {
  // Anything beside the object list (variants) is the loader's to read.
  if (!is_object(scene) || members(scene) != 1) return std::nullopt;
  const Json* objects = member(scene, "objects");
  const Json* page = nullptr;
  if (!objects || find_page(*objects, page) != Look::Found) return std::nullopt;
  Upgradepage::MissionTables t;
  if (const Json* themes = member(*page, "Themenumbers")) {
    if (!is_array(*themes)) return std::nullopt;
    for (const Json& n : elements(*themes)) {
      std::optional<int> theme = whole_number(n);
      if (!theme) return std::nullopt;
      t.Themenumbers.push_back(*theme);
    }
  }
  if (const Json* levels = member(*page, "ground_levels")) {
    if (!is_array(*levels)) return std::nullopt;
    for (const Json& level : elements(*levels)) {
      std::string_view text;
      if (!is_string(level, &text)) return std::nullopt;
      t.ground_levels.emplace_back(text);
    }
  }
  return t;
}

}  // namespace

std::optional<Upgradepage::MissionTables> Upgradepage::read_mission_tables(const std::string& scene_text) {
  // Text with a NUL in it is left to the loader.
  if (scene_text.find('\0') != std::string::npos) return std::nullopt;
  // RapidJSON's document of the text, in place in a copy, where RapidJSON takes the text:
  // it accepts no more than the content reader does (the whole text one value, strings
  // valid UTF-8, which a text of ASCII alone is throughout), and a key written twice is
  // looked for. It costs a tenth of the content
  // reader's document. Text it refuses (a byte order mark, which the content reader
  // skips, or a fault) goes to the content reader.
  {
    constexpr unsigned kFlags =
        rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    std::string copy = scene_text;
    copy.append(16, '\0');
    rapidjson::Document doc;
    if (kx::ascii_only(scene_text.data(), scene_text.size()))
      doc.ParseInsitu<kFlags>(copy.data());
    else
      doc.ParseInsitu<kFlags | rapidjson::kParseValidateEncodingFlag>(copy.data());
    if (!doc.HasParseError()) {
      if (!no_key_twice(doc)) return std::nullopt;  // the built scene reports it
      return tables_of<rapidjson::Value>(doc);
    }
  }
  nlohmann::json scene;
  try {
    scene = kx::parse_json_text(scene_text, "the menu scene");
  } catch (const std::exception&) {
    return std::nullopt;  // the built scene reports it
  }
  return tables_of(scene);
}
