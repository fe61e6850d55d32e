// The content reader's JSON: whatever reads the text, the document is the one nlohmann's
// own parser makes of it (the same values, the same number kinds, floats to the bit), and a
// text it does not take fails in nlohmann's words.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"

namespace kx {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Equal values of the same kinds all the way down (json's == takes 1 and 1.0 as equal, and
// a signed 1 as an unsigned one).
::testing::AssertionResult same_document(const json& a, const json& b, const std::string& at = "") {
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << "at '" << at << "': " << a.type_name() << " " << a.dump()
                                         << " vs " << b.type_name() << " " << b.dump();
  if (a.is_object()) {
    if (a.size() != b.size())
      return ::testing::AssertionFailure() << "at '" << at << "': member counts differ";
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key()) return ::testing::AssertionFailure() << "at '" << at << "': keys differ";
      if (auto r = same_document(*ia, *ib, at + "/" + ia.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "at '" << at << "': lengths differ";
    for (size_t i = 0; i < a.size(); ++i)
      if (auto r = same_document(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float()) {
    // Bit for bit (0.0 and -0.0 differ).
    double x = a.get<double>(), y = b.get<double>();
    if (std::memcmp(&x, &y, sizeof x) != 0)
      return ::testing::AssertionFailure() << "at '" << at << "': " << a.dump() << " vs " << b.dump();
    return ::testing::AssertionSuccess();
  }
  if (a != b) return ::testing::AssertionFailure() << "at '" << at << "': " << a.dump() << " vs " << b.dump();
  return ::testing::AssertionSuccess();
}

TEST(JsonText, ReadsEveryTextAsNlohmannDoes) {
  const char* texts[] = {
      "{}",
      "[]",
      "null",
      "  true ",
      R"({"b": 1, "a": [1, -1, 0, -0, 1.0, -0.0, 1e2, 1E-2, 2.5e+3]})",
      // integer limits, and past them (floating then)
      R"([4294967295, 4294967296, -2147483648, -2147483649, 9223372036854775807, -9223372036854775808,
          18446744073709551615, 18446744073709551616, -9223372036854775809])",
      // floats that need care to round
      R"([0.1, 0.30000000000000004, 1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324,
          5e-324, 1e-400, 0.000000000000000000000000000001, 123456789012345678901234567890.5,
          2.4703282292062327e-324, 9007199254740993])",
      // around the limits of short numbers worked out without strtod: 18 and 19 digits,
      // mantissas about 2^53, powers of ten about 22, leading and trailing zeros
      R"([999999999999999999, 1000000000000000000, -999999999999999999, -1000000000000000000,
          9007199254740991.0, 9007199254740992.0, 9007199254740993.0, 900719925474099.3,
          1e22, 1e23, 1e-22, 1e-23, 123456789012345e-22, 1.5e21, 4.35e-7, 0.1e-21, 0.1e-22,
          0.0000000000000000000001, 0.5e1, 1.000000000000000000001, 0.00e5, -0e0, -0.0e-30,
          3.4028234663852886e38, 0.3, -7.77, 2e+22, 1E+0, 10e21, 0.99999999999999999])",
      // strings: escapes, a NUL written as an escape, UTF-8 and surrogate pairs
      R"({"s": "a\"b\\c\/d\b\f\n\r\t", "z": "x\u0000y", "u": "\u00e9\u4e2d\ud83d\ude00", "raw": "été 中"})",
      R"({"nested": {"deep": [[[{"x": [{}]}]]], "e": ""}, "": "empty key"})",
      "\n\t{\"w\" :\r\n 1 }\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    json ours = parse_json_text(text, "t.json");
    EXPECT_TRUE(same_document(ours, json::parse(text)));
  }
}

TEST(JsonText, WhatItDoesNotTakeFailsAsNlohmannSaysIt) {
  const char* texts[] = {
      "",
      "{",
      "{\"a\": 1,}",
      "[1 2]",
      "{} {}",
      "01",
      "1.",
      "-",
      ".5",
      "NaN",
      "[Infinity]",
      "// a comment\n{}",
      "{\"a\": \"\x01\"}",     // a raw control character
      "{\"a\": \"\xff\"}",     // not UTF-8
      "{\"a\": \"\\ud800\"}",  // half a surrogate pair
      "{\"a\": 'single'}",
      "[1e400]",  // a number too large: refused as bad JSON of that file, like a parse error
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string says;
    try {
      json parsed = json::parse(text);
      (void)parsed;
    } catch (const json::exception& e) {
      says = e.what();
    }
    try {
      json ours = parse_json_text(text, "t.json");
      // Taken: then nlohmann takes it too, as the same document.
      ASSERT_TRUE(says.empty()) << "read a text nlohmann refuses: " << says;
      EXPECT_TRUE(same_document(ours, json::parse(text)));
    } catch (const LoadError& e) {
      ASSERT_FALSE(says.empty()) << "refused a text nlohmann reads: " << e.what();
      EXPECT_NE(std::string(e.what()).find("t.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("valid JSON (" + says + ")"), std::string::npos) << e.what();
    }
  }
}

TEST(JsonText, AKeyWrittenTwiceIsNamedWhereverItIs) {
  struct Case {
    const char* text;
    const char* pointer;
  };
  for (Case c : {Case{R"({"a": 1, "a": 2})", "/a"}, Case{R"({"x": [0, {"k": {}, "k": []}]})", "/x/1/k"},
                 Case{R"([{"a": {"b": 1, "c": 2, "b": 3}}])", "/0/a/b"}}) {
    SCOPED_TRACE(c.text);
    try {
      EXPECT_FALSE(parse_json_text(c.text, "t.json").is_discarded());
      ADD_FAILURE() << "read a key written twice";
    } catch (const LoadError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.pointer), std::string::npos) << what;
      EXPECT_NE(what.find("a second"), std::string::npos) << what;
    }
  }
}

// The game's own files, each as nlohmann reads it.
TEST(JsonText, EveryContentFileReadsAsNlohmannReadsIt) {
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(content_dir())) {
    if (e.path().extension() != ".json") continue;
    SCOPED_TRACE(e.path().string());
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(same_document(read_json_file(e.path().string()), json::parse(text.str())));
    ++files;
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace kx
