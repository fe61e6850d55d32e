// Feeds arbitrary text to the scenario parser: it must either read a script or throw
// ScriptError, never crash, overflow the stack or throw anything else. The values of `let`
// lines are evaluated too (with no variables), which walks every value the parser built.
#include <cstdint>
#include <string_view>

#include "app/scenario_parser.h"
#include "app/scenario_values.h"

namespace {

void evaluate_lets(const std::vector<kx::scenario::Command>& block) {
  for (const kx::scenario::Command& c : block) {
    if (c.kind == kx::scenario::Command::Kind::Let && !c.has_target) {
      try {
        kx::scenario::Variables none;
        kx::scenario::evaluate(c.args[0], none);
      } catch (const kx::scenario::ScriptError&) {
      }
    }
    evaluate_lets(c.body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    kx::scenario::Script script = kx::scenario::parse_script(text, "fuzz.scn");
    evaluate_lets(script.commands);
  } catch (const kx::scenario::ScriptError&) {
  }
  return 0;
}
