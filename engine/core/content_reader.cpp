#include "engine/core/content_reader.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

// SSE2 is part of every x86-64 processor: RapidJSON then skips whitespace 16 bytes at a time.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

namespace kx {

using nlohmann::json;

bool ascii_only(const char* text, size_t size) {
  // Eight characters at a time.
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    high |= word;
  }
  for (; i < size; ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080u) == 0;
}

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

// The value of a number as RapidJSON hands it over (valid JSON number syntax), without
// strtod, where that gives the same value to the bit: an integer of at most 18 digits; a
// decimal whose digits, without the point, make an integer m below 2^53 and whose power
// of ten p (counting the exponent and the digits after the point) lies within 22 of zero.
// Then m and 10^|p| are both exact doubles, and one multiplication or division rounds
// correctly, as strtod does. Anything else returns false, for the general way.
bool exact_number(const char* s, size_t n, json& out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr uint64_t kExactBelow = uint64_t{1} << 53;
  size_t i = 0;
  const bool minus = s[0] == '-';
  if (minus) ++i;
  uint64_t m = 0;
  int digits = 0;  // in m, leading zeros left out
  int power = 0;
  bool integer = true;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    m = m * 10 + static_cast<uint64_t>(s[i] - '0');
    if (m != 0 && ++digits > 18) return false;
  }
  if (i < n && s[i] == '.') {
    integer = false;
    for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
      m = m * 10 + static_cast<uint64_t>(s[i] - '0');
      --power;
      if (m != 0 && ++digits > 18) return false;
    }
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    integer = false;
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int e = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
      e = e * 10 + (s[i] - '0');
      if (e > 1000) return false;
    }
    power += negative ? -e : e;
  }
  if (i != n) return false;
  if (integer) {
    if (minus)
      out = static_cast<json::number_integer_t>(-static_cast<int64_t>(m));
    else
      out = static_cast<json::number_unsigned_t>(m);
    return true;
  }
  if (m >= kExactBelow || power < -22 || power > 22) return false;
  double x = static_cast<double>(m);
  x = power < 0 ? x / kPowers[-power] : x * kPowers[power];
  out = static_cast<json::number_float_t>(minus ? -x : x);
  return true;
}

// Builds the document from RapidJSON's reading (several times faster than nlohmann's own
// parser, most of whose time goes to scanning). It stops at a key written twice; anything
// it does not read, nlohmann's parser reads again and reports (content_reader.h).
class DocumentBuilder {
 public:
  bool duplicate = false;

  // The document read, once the reader took the whole text.
  json take() { return std::move(values_.back()); }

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
  // double is left to nlohmann, which refuses it. Most numbers of content files are short:
  // those are worked out directly (exact_number), to the same value.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    if (json v; exact_number(s, n, v)) return put(std::move(v));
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
  bool String(const char* s, rapidjson::SizeType n, bool) {
    json v(json::value_t::string);
    v.get_ref<json::string_t&>().assign(s, n);
    return put(std::move(v));
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    keys_.emplace_back(s, n);
    return true;
  }
  bool StartObject() { return true; }
  bool StartArray() { return true; }
  // A container is made when it ends, from the last of the values read (and of the keys),
  // so that each array is allocated once at its size.
  bool EndObject(rapidjson::SizeType n) {
    json o(json::value_t::object);
    auto& members = o.get_ref<json::object_t&>();
    const size_t first = values_.size() - n, first_key = keys_.size() - n;
    for (size_t i = 0; i < n; ++i)
      if (!members.emplace(std::move(keys_[first_key + i]), std::move(values_[first + i])).second) {
        duplicate = true;
        return false;
      }
    keys_.resize(first_key);
    values_.resize(first);
    return put(std::move(o));
  }
  bool EndArray(rapidjson::SizeType n) {
    const auto first = values_.end() - static_cast<std::ptrdiff_t>(n);
    json a = json::array_t(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
    values_.erase(first, values_.end());
    return put(std::move(a));
  }

 private:
  bool put(json&& v) {
    values_.push_back(std::move(v));
    return true;
  }
  std::vector<json> values_;       // read and not yet in their container, innermost last
  std::vector<std::string> keys_;  // the keys of the open objects' members read so far
  std::string number_;
};

// RapidJSON accepts no more than nlohmann does with these flags: the whole text one value,
// strings valid UTF-8; numbers are handed over as written (RawNumber); nesting of any depth
// is read without recursion. It reads a copy of the text, in place (strings and numbers are
// handed over where they lie in the copy). A text of ASCII characters alone is valid UTF-8
// throughout, so it is read without checking the encoding of each string.
constexpr unsigned kFastFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
constexpr unsigned kFastCheckedFlags = kFastFlags | rapidjson::kParseValidateEncodingFlag;

// The document of `text` as RapidJSON reads it, or nothing when it does not take the text.
// The scans read whole 16-byte blocks: a text read in place ends in a block of zeros.
constexpr size_t kPadding = 16;

// A buffer for `size` characters of text and the padding after them.
std::unique_ptr<char[]> text_buffer(size_t size) {
  std::unique_ptr<char[]> buffer(new char[size + kPadding]);
  std::memset(buffer.get() + size, 0, kPadding);
  return buffer;
}

// The document of the `size` characters at `text` (followed by kPadding zeros) as RapidJSON
// reads it in place, which leaves the text changed; false when it does not take the text.
bool fast_parse(char* text, size_t size, json& out) {
  // A text with a NUL inside it is left to nlohmann, which reads past it.
  if (std::memchr(text, '\0', size)) return false;
  DocumentBuilder b;
  rapidjson::Reader reader;
  rapidjson::InsituStringStream in(text);
  const bool read = ascii_only(text, size) ? static_cast<bool>(reader.Parse<kFastFlags>(in, b))
                                           : static_cast<bool>(reader.Parse<kFastCheckedFlags>(in, b));
  if (!read || b.duplicate) return false;
  out = b.take();
  return true;
}

// The file's text, or null when it cannot be read; `size` is set to its length.
std::unique_ptr<char[]> read_file(const std::string& path, size_t& size) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return nullptr;
  // In one read where the size is known (a plain file), else as it comes.
  f.seekg(0, std::ios::end);
  const std::streamoff length = f.tellg();
  std::unique_ptr<char[]> text;
  if (length >= 0) {
    f.seekg(0, std::ios::beg);
    text = text_buffer(static_cast<size_t>(length));
    f.read(text.get(), length);
    size = static_cast<size_t>(f.gcount());
    std::memset(text.get() + size, 0, kPadding);
  } else {
    f.clear();
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size = all.size();
    text = text_buffer(size);
    std::memcpy(text.get(), all.data(), size);
  }
  if (f.bad()) return nullptr;
  return text;
}

// nlohmann's parser, for the texts the fast reader does not take: its faults name the file.
json slow_parse(const std::string& text, const std::string& path) {
  KeyTracker keys(path);
  try {
    return json::parse(text, std::ref(keys));
  } catch (const json::exception& e) {  // a parse error, or a number too large (out of range)
    throw LoadError(path, "", std::string("valid JSON (") + e.what() + ")");
  }
}

}  // namespace

json parse_json_text(const std::string& text, const std::string& path) {
  std::unique_ptr<char[]> copy = text_buffer(text.size());
  std::memcpy(copy.get(), text.data(), text.size());
  if (json doc; fast_parse(copy.get(), text.size(), doc)) return doc;
  return slow_parse(text, path);
}

json read_json_file(const std::string& path) {
  size_t size = 0;
  std::unique_ptr<char[]> text = read_file(path, size);
  if (!text) throw LoadError(path, "", "a readable file");
  if (json doc; fast_parse(text.get(), size, doc)) return doc;
  // The reading in place changed the text: it is read again for nlohmann's parser.
  text = read_file(path, size);
  if (!text) throw LoadError(path, "", "a readable file");
  return slow_parse(std::string(text.get(), size), path);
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
