#include "engine/core/content_reader.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <vector>

#include <rapidjson/reader.h>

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

namespace {

// Builds the document from RapidJSON's reading (several times faster than nlohmann's own
// parser, most of whose time goes to scanning). It stops at a key written twice; anything
// it does not read, nlohmann's parser reads again and reports (content_reader.h).
class DocumentBuilder {
 public:
  json root;
  bool duplicate = false;

  bool Null() { return put(json(nullptr)); }
  bool Bool(bool b) { return put(json(b)); }
  bool Int(int) { return false; }  // numbers come as their text (RawNumber)
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  // A number turned into a value as nlohmann's parser turns it: an integer written without
  // a minus unsigned and one with a minus signed, while they fit (strtoull, strtoll); the
  // rest floating (strtod, with the locale's decimal point). A number too large for a
  // double is left to nlohmann, which refuses it.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    number_.assign(s, n);
    const bool integer = number_.find_first_of(".eE") == std::string::npos;
    char* end = nullptr;
    if (integer) {
      errno = 0;
      if (number_[0] == '-') {
        const long long x = std::strtoll(number_.c_str(), &end, 10);
        if (errno == 0 && end == number_.c_str() + n)
          return put(json(static_cast<json::number_integer_t>(x)));
      } else {
        const unsigned long long x = std::strtoull(number_.c_str(), &end, 10);
        if (errno == 0 && end == number_.c_str() + n)
          return put(json(static_cast<json::number_unsigned_t>(x)));
      }
    }
    if (const char point = *std::localeconv()->decimal_point; point != '.')
      std::replace(number_.begin(), number_.end(), '.', point);
    const double x = std::strtod(number_.c_str(), &end);
    if (end != number_.c_str() + n || !std::isfinite(x)) return false;
    return put(json(static_cast<json::number_float_t>(x)));
  }
  bool String(const char* s, rapidjson::SizeType n, bool) { return put(json(std::string(s, n))); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    key_.assign(s, n);
    return true;
  }
  bool StartObject() { return open(json::object()); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(json::array()); }
  bool EndArray(rapidjson::SizeType) { return close(); }

 private:
  // Only the innermost open container takes new values, so the open ones never move.
  json* add(json&& v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& top = *open_.back();
    if (top.is_array()) {
      auto& a = top.get_ref<json::array_t&>();
      a.push_back(std::move(v));
      return &a.back();
    }
    auto [at, fresh] = top.get_ref<json::object_t&>().emplace(std::move(key_), std::move(v));
    if (!fresh) {
      duplicate = true;
      return nullptr;
    }
    return &at->second;
  }
  bool put(json&& v) { return add(std::move(v)) != nullptr; }
  bool open(json&& v) {
    json* p = add(std::move(v));
    if (!p) return false;
    open_.push_back(p);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  std::vector<json*> open_;
  std::string key_;
  std::string number_;
};

// RapidJSON accepts no more than nlohmann does with these flags: the whole text one value,
// strings valid UTF-8; numbers are handed over as written (RawNumber); nesting of any depth
// is read without recursion.
constexpr unsigned kFastFlags = rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

}  // namespace

json parse_json_text(const std::string& text, const std::string& path) {
  DocumentBuilder b;
  rapidjson::Reader reader;
  rapidjson::StringStream in(text.c_str());
  // A text with a NUL inside it is left to nlohmann, which reads past it.
  if (text.find('\0') == std::string::npos && reader.Parse<kFastFlags>(in, b) && !b.duplicate)
    return std::move(b.root);
  KeyTracker keys(path);
  try {
    return json::parse(text, std::ref(keys));
  } catch (const json::exception& e) {  // a parse error, or a number too large (out of range)
    throw LoadError(path, "", std::string("valid JSON (") + e.what() + ")");
  }
}

json read_json_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw LoadError(path, "", "a readable file");
  // In one read where the size is known (a plain file), else as it comes.
  std::string text;
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  if (size >= 0) {
    f.seekg(0, std::ios::beg);
    text.resize(static_cast<size_t>(size));
    f.read(text.data(), size);
    text.resize(static_cast<size_t>(f.gcount()));
  } else {
    f.clear();
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  if (f.bad()) throw LoadError(path, "", "a readable file");
  return parse_json_text(text, path);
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
