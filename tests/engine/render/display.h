// A display for window tests: an Xvfb server started for the test run (1280 x 720 x 24,
// on a display number it picks itself), else the display the tests were started on.
// Window tests skip, saying why, only when neither can be had.
#pragma once
#include <string>

namespace kx::testing {

struct TestDisplay {
  bool ok = false;
  std::string name;  // ":N"
  std::string why;   // when not ok
};

// Starts Xvfb on first use and points DISPLAY at it; it is stopped when the tests end.
const TestDisplay& test_display();

}  // namespace kx::testing

// Skips the test when no display can be had.
#define KX_REQUIRE_DISPLAY()                                               \
  do {                                                                     \
    const auto& d_ = ::kx::testing::test_display();                        \
    if (!d_.ok) GTEST_SKIP() << "no display for window tests: " << d_.why; \
  } while (0)
