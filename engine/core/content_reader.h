// Reading content files. Every JSON file under content/ (the build list, the project
// settings, the sound and sprite lists, animator graphs, scenes and templates) is read
// through this one strict reader, so every fault is reported the same way: a LoadError
// with the file, the JSON pointer of the value at fault and what was expected there.
//
//   content/sounds.json: at /clips/3/length: expected a length in seconds, 0 or more
//
// Strict means: the file must be valid JSON with each key at most once per object; an
// unknown key, a missing member, a value of the wrong kind or out of range is a fault.
//
// A reader walks one parsed document and knows where it is. `at` descends into a member
// or an element while its function runs, so a fault raised inside points there:
//
//   nlohmann::json doc = read_json_file(path);
//   LoadContext ctx(path);
//   ContentReader r(ctx);
//   r.object(doc, "a clip list");
//   r.only_keys(doc, {"clips"});
//   const nlohmann::json& clips = r.need(doc, "clips", "the list of clips");
//   r.at("clips", [&] {
//     r.each(clips, "a list of clips", [&](const nlohmann::json& clip) { ... });
//   });
//
// Only files that read content include this header: it carries the whole JSON library.
#pragma once
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"

namespace kx {

// Reads and parses a JSON file. A file that cannot be read, malformed JSON (with the
// parser's line and column) and a key written twice in one object throw LoadError naming
// the file.
nlohmann::json read_json_file(const std::string& path);
// The same for JSON text already read; `path` names it in faults. The document is the one
// nlohmann's parser makes of the text, number kinds and all (integers written with a minus
// signed, without one unsigned, the rest floating): a faster reader builds it, and whatever
// that reader does not take (malformed text, a key written twice) nlohmann's parser reads
// again, so faults are reported in its words.
nlohmann::json parse_json_text(const std::string& text, const std::string& path);
// Whether `size` characters of text are ASCII alone (and so valid UTF-8 throughout).
bool ascii_only(const char* text, size_t size);

class ContentReader {
 public:
  explicit ContentReader(LoadContext& ctx) : ctx_(ctx) {}
  LoadContext& context() { return ctx_; }
  const std::string& file() const { return ctx_.file(); }

  // A fault at the current place, or at one of its members.
  [[noreturn]] void fail(const std::string& expected) const { ctx_.fail(expected); }
  [[noreturn]] void fail_at(std::string_view key, const std::string& expected) {
    ctx_.push(std::string(key));
    ctx_.fail(expected);
  }
  [[noreturn]] void fail_at(size_t index, const std::string& expected) {
    ctx_.push(index);
    ctx_.fail(expected);
  }

  // Runs f() with the place moved to the member `key` (or the element `index`) and back;
  // returns what f returns.
  template <class F>
  auto at(std::string_view key, F&& f) {
    ctx_.push(std::string(key));
    return finish(std::forward<F>(f));
  }
  template <class F>
  auto at(size_t index, F&& f) {
    ctx_.push(index);
    return finish(std::forward<F>(f));
  }

  // The value at the current place is an object (`what` says which), or an array.
  void object(const nlohmann::json& j, const std::string& what) const {
    if (!j.is_object()) fail(what + " (an object)");
  }
  void array(const nlohmann::json& j, const std::string& what) const {
    if (!j.is_array()) fail(what + " (an array)");
  }
  // Every key of the object at the current place is one of `keys`.
  void only_keys(const nlohmann::json& j, std::initializer_list<std::string_view> keys) {
    only_keys(j, std::vector<std::string_view>(keys));
  }
  void only_keys(const nlohmann::json& j, const std::vector<std::string_view>& keys);
  // The member `key` of an object, or null when it has none.
  static const nlohmann::json* opt(const nlohmann::json& j, std::string_view key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }
  // The member `key`, which the object at the current place must have.
  const nlohmann::json& need(const nlohmann::json& j, std::string_view key, const std::string& what) const {
    if (const nlohmann::json* v = opt(j, key)) return *v;
    fail("a \"" + std::string(key) + "\" member: " + what);
  }
  // Runs f(value) at the member `key`, which the object at the current place must have;
  // returns what f returns.
  template <class F>
  auto member(const nlohmann::json& j, std::string_view key, const std::string& what, F&& f) {
    const nlohmann::json& v = need(j, key, what);
    return at(key, [&] { return f(v); });
  }
  // Runs f(element), or f(index, element), for each element of the array at the current
  // place, at its index.
  template <class F>
  void each(const nlohmann::json& arr, const std::string& what, F&& f) {
    array(arr, what);
    for (size_t i = 0; i < arr.size(); ++i)
      at(i, [&] {
        if constexpr (std::is_invocable_v<F&, size_t, const nlohmann::json&>)
          f(i, arr[i]);
        else
          f(arr[i]);
      });
  }

  // Scalars at the current place.
  std::string string(const nlohmann::json& j, const std::string& what = "a string") const {
    if (!j.is_string()) fail(what);
    return j.get<std::string>();
  }
  // A non-empty string.
  std::string name(const nlohmann::json& j, const std::string& what = "a non-empty name string") const {
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) fail(what);
    return j.get<std::string>();
  }
  bool boolean(const nlohmann::json& j) const {
    if (!j.is_boolean()) fail("true or false");
    return j.get<bool>();
  }
  // A finite number within [lo, hi].
  double number(const nlohmann::json& j, const std::string& what, double lo = -HUGE_VAL,
                double hi = HUGE_VAL) const {
    if (!j.is_number()) fail(what);
    double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) fail(what);
    return v;
  }
  // A whole number within [lo, hi].
  long long whole(const nlohmann::json& j, const std::string& what, long long lo, long long hi) const;
  // A relative path below the content folder: no absolute path, no "..".
  std::string content_path(const nlohmann::json& j) const;

 private:
  template <class F>
  auto finish(F&& f) {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      ctx_.pop();
    } else {
      auto r = f();
      ctx_.pop();
      return r;
    }
  }
  LoadContext& ctx_;
};

}  // namespace kx
