// Rows of broken content files for the table tests of the content readers. Every kind of
// content file is read by the one strict reader (engine/core/content_reader.h), so a fault
// in any of them names the file, the JSON pointer of the value at fault and what was
// expected there, in the same words.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/scene.h"

namespace kx::testing {

struct ContentFault {
  const char* what;
  const char* json;
  const char* pointer;   // where the error must point ("" for the whole file)
  const char* expected;  // a piece of the expectation text
};

inline void PrintTo(const ContentFault& c, std::ostream* os) {
  *os << c.what;
}

// Writes the row's document to `path`, then `read` must throw the LoadError the row
// describes, worded "file: at pointer: expected what".
inline void expect_content_fault(const ContentFault& c, const std::string& path,
                                 const std::function<void()>& read) {
  std::ofstream(path) << c.json;
  std::optional<LoadError> error;
  try {
    read();
  } catch (const LoadError& e) {
    error = e;
  }
  ASSERT_TRUE(error) << c.what << ": read without a fault";
  EXPECT_EQ(error->file, path) << c.what;
  EXPECT_EQ(error->pointer, c.pointer) << c.what << ": " << error->what();
  EXPECT_NE(error->expected.find(c.expected), std::string::npos) << c.what << ": " << error->what();
  EXPECT_EQ(std::string(error->what()), path + ": at " + (error->pointer.empty() ? "/" : error->pointer) +
                                            ": expected " + error->expected)
      << c.what;
}

}  // namespace kx::testing
