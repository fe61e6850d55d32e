// A component whose operations record how bindings called them.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace kx::testing {

class UiProbe : public Component {
 public:
  std::vector<std::string> calls;  // "name" or "name(arg)"
  void Pausegame(int n) { calls.push_back("Pausegame(" + std::to_string(n) + ")"); }
  void Resume() { calls.push_back("Resume"); }
  void Sensitivity(float v) { calls.push_back("Sensitivity(" + std::to_string(v) + ")"); }
  void Down() { calls.push_back("Down"); }
  void Up() { calls.push_back("Up"); }
  void Enter() { calls.push_back("Enter"); }
  void Exit() { calls.push_back("Exit"); }
  void Fail() { throw std::runtime_error("the probe failed on purpose"); }
};

}  // namespace kx::testing
