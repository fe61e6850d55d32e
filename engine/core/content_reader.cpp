#include "engine/core/content_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace kx {

using nlohmann::json;

namespace {

// Where the parser is, kept while it runs so that a key written twice can be reported
// with its pointer. nlohmann keeps the last of two equal keys without a word.
class KeyTracker {
 public:
  explicit KeyTracker(const std::string& file) : file_(file) {}

  bool operator()(int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        frames_.push_back({false, 0, {}, {}});
        break;
      case json::parse_event_t::array_start:
        frames_.push_back({true, 0, {}, {}});
        break;
      case json::parse_event_t::key: {
        Frame& f = frames_.back();
        const std::string& key = parsed.get_ref<const std::string&>();
        // Most objects hold a handful of keys, where a linear search beats hashing; a
        // large one is hashed, so that no file costs quadratic time.
        bool twice;
        if (f.keys.size() < kLinearKeys) {
          twice = std::find(f.keys.begin(), f.keys.end(), key) != f.keys.end();
        } else {
          if (f.hashed.empty()) f.hashed.insert(f.keys.begin(), f.keys.end());
          twice = !f.hashed.insert(key).second;
        }
        f.keys.push_back(key);
        if (twice)
          throw LoadError(file_, pointer(), "each key once in an object, found a second \"" + key + "\"");
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames_.pop_back();
        element_done();
        break;
      case json::parse_event_t::value:
        element_done();
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool array;
    size_t index;
    std::vector<std::string> keys;  // read so far; the last is where the parser is
    std::unordered_set<std::string> hashed;
  };
  static constexpr size_t kLinearKeys = 16;
  void element_done() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  std::string pointer() const {
    LoadContext place(file_);
    for (const Frame& f : frames_) {
      if (f.array)
        place.push(f.index);
      else
        place.push(f.keys.back());
    }
    return place.pointer();
  }
  const std::string& file_;
  std::vector<Frame> frames_;
};

}  // namespace

json read_json_file(const std::string& path) {
  std::ifstream f(path);
  if (!f) throw LoadError(path, "", "a readable file");
  KeyTracker keys(path);
  try {
    return json::parse(f, std::ref(keys));
  } catch (const json::parse_error& e) {
    throw LoadError(path, "", std::string("valid JSON (") + e.what() + ")");
  }
}

void ContentReader::only_keys(const json& j, const std::vector<std::string_view>& keys) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
    std::string list;
    for (std::string_view k : keys) list += (list.empty() ? "\"" : ", \"") + std::string(k) + "\"";
    fail_at(it.key(), (keys.size() == 1 ? "only the key " : "one of the keys ") + list +
                          ", found unknown key \"" + it.key() + "\"");
  }
}

long long ContentReader::whole(const json& j, const std::string& what, long long lo, long long hi) const {
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    if (hi >= 0 && u <= static_cast<unsigned long long>(hi) && static_cast<long long>(u) >= lo)
      return static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    auto v = j.get<long long>();
    if (v >= lo && v <= hi) return v;
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::isfinite(d) && std::floor(d) == d && d >= static_cast<double>(lo) &&
        d <= static_cast<double>(hi))
      return static_cast<long long>(d);
  }
  fail(what);
}

std::string ContentReader::content_path(const json& j) const {
  const std::string what = "a relative path below the content folder (no absolute path, no \"..\")";
  std::string p = string(j, what);
  std::filesystem::path path(p);
  bool contained = !p.empty() && p.find('\0') == std::string::npos && !path.is_absolute() &&
                   !path.has_root_name() && !path.has_root_directory();
  for (auto& part : path)
    if (part == "..") contained = false;
  if (!contained) fail(what + ", found \"" + p + "\"");
  return p;
}

}  // namespace kx
