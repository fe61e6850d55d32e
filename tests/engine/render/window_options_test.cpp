// The window's command-line options: the render scale's values and its faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/window.h"

namespace kx {
namespace {

// Passes small argument lists straight to parse_window_option and looks at its four results: the
// returned flag, the options, the error text and the index. The table holds both ends of the
// accepted range, values outside it and text that is not wholly a number, and a last call leaves
// the value out. Each row starts from fresh options, so a refused value shows up as the untouched
// default scale of 1.
TEST(WindowOptions, RenderScaleTakesAFractionFromAQuarterToOne) {
  struct Case {
    const char* value;
    float scale;        // what the option holds after it
    const char* fault;  // the start of the error, or "" for none
  };
  for (const Case& c : {Case{"0.75", 0.75f, ""}, Case{"1", 1, ""}, Case{"0.25", 0.25f, ""},
                        Case{"0.5", 0.5f, ""}, Case{"0.2", 1, "--render-scale needs a number from 0.25 to 1"},
                        Case{"1.5", 1, "--render-scale needs a number from 0.25 to 1"},
                        Case{"half", 1, "--render-scale needs a number from 0.25 to 1"},
                        Case{"0.5x", 1, "--render-scale needs a number from 0.25 to 1"},
                        Case{"nan", 1, "--render-scale needs a number from 0.25 to 1"},
                        Case{"", 1, "--render-scale needs a number from 0.25 to 1"}}) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> args{"--render-scale", c.value};
    size_t i = 0;
    WindowOptions o;
    std::string error;
    // True means that the option was recognised, even when its value is refused; only the error
    // text tells the two apart.
    EXPECT_TRUE(parse_window_option(args, i, o, error));
    EXPECT_EQ(o.render_scale, c.scale);
    // rfind with position 0 can match only at the start, so this is a prefix test. An empty prefix
    // matches any text, which is why the next check is needed too.
    EXPECT_EQ(error.rfind(c.fault, 0), 0u) << error;
    EXPECT_EQ(error.empty(), std::string(c.fault).empty()) << error;
    EXPECT_EQ(i, 1u) << "the value is taken either way";
  }
  std::vector<std::string> bare{"--render-scale"};
  size_t i = 0;
  WindowOptions o;
  std::string error;
  EXPECT_TRUE(parse_window_option(bare, i, o, error));
  EXPECT_EQ(error, "--render-scale needs a value");
}

}  // namespace
}  // namespace kx
