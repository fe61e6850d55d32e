// Levelshandler: switches on the level layout of the chosen mission and clears the alert
// left by an earlier mission. Each layout's name is five characters followed by its
// mission number in decimal ("Level4"); layouts of other missions are left as the scene
// has them (switched off).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

class Levelshandler : public kx::Component {
 public:
  std::vector<kx::Handle<kx::Object>> Alllevls;

  // The mission number a layout's name carries, or nothing when the name is not five
  // characters followed by a decimal number.
  static std::optional<int> mission_number(std::string_view name);

  // Why mission `mission` cannot be played in the loaded mission scene ("there is no mission
  // 16: the missions are 1 to 15"), or "" when one of its layouts is for it. For starting a
  // mission by number (the executable's --mission); the menu offers only missions that exist.
  static std::string mission_error(int mission);

  void on_create() override;
};
