// The progress part of Upgradepage. The page part and the registration of the class are in
// game/menus/Upgradepage.cpp.
#include "game/progress/Upgradepage.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/reader.h>

#include "engine/core/log.h"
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

// Reads a scene description's text for its first upgrade page (Upgradepage::read_mission_tables).
// Every value's place is known from its container and key: the scene's object lists, an
// object, its component list, a component record and the page's two tables; anything else
// is passed over. Returning false stops the reading: the description is one to build.
class MissionTablesReader {
 public:
  bool found() const { return have_best_; }
  Upgradepage::MissionTables take() { return std::move(best_); }

  bool Null() { return scalar(Kind::Null, {}); }
  bool Bool(bool) { return scalar(Kind::Bool, {}); }
  bool Int(int) { return false; }  // numbers come as their text (RawNumber)
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return scalar(Kind::Number, {s, n}); }
  bool String(const char* s, rapidjson::SizeType n, bool) { return scalar(Kind::String, {s, n}); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    Frame& top = stack_.back();
    std::string_view k(s, n);
    if (std::find(top.keys.begin(), top.keys.end(), k) != top.keys.end()) return false;  // written twice
    top.keys.emplace_back(k);
    return true;
  }
  bool StartObject() { return open(true); }
  bool StartArray() { return open(false); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool EndArray(rapidjson::SizeType) { return close(); }

 private:
  enum class Role { Scene, ObjectList, Object, ComponentList, Component, Table, Other };
  enum class Kind { Null, Bool, Number, String };
  struct Frame {
    Role role;
    bool is_object;
    std::vector<std::string> keys;  // an object's keys so far; the last one is the current
    std::vector<int> at;            // an object's place in the scene; a list's owner's
    int next = 0;                   // a list's next element
    // A component record:
    std::string type;
    bool tables_good = true;
    Upgradepage::MissionTables tables;
    // A table: which one.
    bool themes = false;
  };

  // The role of a value about to start in the innermost container; Role::Other for one the
  // reader passes over; nothing when the description is one to build.
  std::optional<Role> role_of_next(bool container, bool is_object) {
    if (stack_.empty()) return is_object ? std::optional(Role::Scene) : std::nullopt;
    Frame& top = stack_.back();
    const std::string_view key = top.is_object ? std::string_view(top.keys.back()) : std::string_view();
    switch (top.role) {
      case Role::Scene:
        if (key == "objects" && container && !is_object) return Role::ObjectList;
        return std::nullopt;  // variants, or what the loader refuses
      case Role::ObjectList:
        if (container && is_object) return Role::Object;
        return std::nullopt;
      case Role::Object:
        if (key == "template" || key == "overrides") return std::nullopt;
        if (key == "components" || key == "children") {
          if (!container || is_object) return std::nullopt;
          return key == "components" ? Role::ComponentList : Role::ObjectList;
        }
        return Role::Other;
      case Role::ComponentList:
        if (container && is_object) return Role::Component;
        return std::nullopt;
      case Role::Component:
        if (key == "Themenumbers" || key == "ground_levels") {
          if (container && !is_object) return Role::Table;
          top.tables_good = false;  // anything but an array is for the loader to refuse
        }
        return Role::Other;
      case Role::Table:
      case Role::Other:
        return Role::Other;
    }
    return std::nullopt;
  }

  bool open(bool is_object) {
    std::optional<Role> role = role_of_next(true, is_object);
    if (!role) return false;
    Frame f{*role, is_object, {}, {}, 0, {}, true, {}, false};
    if (!stack_.empty()) {
      Frame& top = stack_.back();
      switch (*role) {
        case Role::Object:
          f.at = top.at;
          f.at.push_back(top.next++);
          break;
        case Role::ObjectList:
          f.at = top.at;  // the scene's list: no owner
          break;
        case Role::ComponentList:
          f.at = top.at;
          break;
        case Role::Component:
          f.at = top.at;
          f.at.push_back(-1);  // an object's own components come before its children
          f.at.push_back(top.next++);
          break;
        case Role::Table:
          f.themes = top.keys.back() == "Themenumbers";
          break;
        default:
          if (top.role == Role::Table) mark_table_bad();  // a table of tables
          break;
      }
    }
    stack_.push_back(std::move(f));
    return true;
  }

  bool close() {
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    if (done.role == Role::Table) {
      Frame& component = stack_.back();
      if (done.themes)
        component.tables.Themenumbers = std::move(done.tables.Themenumbers);
      else
        component.tables.ground_levels = std::move(done.tables.ground_levels);
      if (!done.tables_good) component.tables_good = false;
    } else if (done.role == Role::Component && done.type == "Upgradepage") {
      if (!have_best_ || done.at < best_at_) {
        have_best_ = true;
        best_at_ = std::move(done.at);
        best_good_ = done.tables_good;
        best_ = std::move(done.tables);
      }
    }
    if (stack_.empty() && have_best_ && !best_good_)
      return false;  // the page's tables are for the loader to refuse
    return true;
  }

  void mark_table_bad() { stack_.back().tables_good = false; }

  bool scalar(Kind kind, std::string_view text) {
    std::optional<Role> role = role_of_next(false, false);
    if (!role) return false;
    Frame& top = stack_.back();
    if (top.role == Role::Component && top.keys.back() == "type") {
      if (kind != Kind::String) return false;  // the loader refuses a record without a type name
      top.type = text;
    } else if (top.role == Role::Table) {
      if (top.themes) {
        std::optional<int> n = kind == Kind::Number ? whole_number(text) : std::nullopt;
        if (n)
          top.tables.Themenumbers.push_back(*n);
        else
          top.tables_good = false;
      } else if (kind == Kind::String) {
        top.tables.ground_levels.emplace_back(text);
      } else {
        top.tables_good = false;
      }
    }
    if (top.is_object) return true;
    ++top.next;
    return true;
  }

  // A number as an int field of a component takes it: an integer within 32 bits, or a
  // floating one with no fraction.
  static std::optional<int> whole_number(std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    if (s.find_first_of(".eE") == std::string::npos) {
      const long long x = std::strtoll(s.c_str(), &end, 10);
      if (errno != 0 || end != s.c_str() + s.size() || x < INT32_MIN || x > INT32_MAX) return std::nullopt;
      return static_cast<int>(x);
    }
    if (const char point = *std::localeconv()->decimal_point; point != '.')
      std::replace(s.begin(), s.end(), '.', point);
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d) || std::floor(d) != d ||
        std::fabs(d) >= 2147483647.0)
      return std::nullopt;
    return static_cast<int>(d);
  }

  std::vector<Frame> stack_;
  bool have_best_ = false, best_good_ = true;
  std::vector<int> best_at_;
  Upgradepage::MissionTables best_;
};

}  // namespace

std::optional<Upgradepage::MissionTables> Upgradepage::read_mission_tables(const std::string& scene_text) {
  if (scene_text.find('\0') != std::string::npos) return std::nullopt;
  MissionTablesReader tables;
  rapidjson::Reader reader;
  // Read in place, in a copy of its own: strings and numbers are handed over where they
  // stand instead of copied out one by one.
  std::string text = scene_text;
  rapidjson::InsituStringStream in(text.data());
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;
  if (!reader.Parse<kFlags>(in, tables) || !tables.found()) return std::nullopt;
  return tables.take();
}
