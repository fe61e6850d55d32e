#include "game/mission/Levelshandler.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"

std::optional<int> Levelshandler::mission_number(std::string_view name) {
  constexpr size_t kPrefix = 5;
  if (name.size() <= kPrefix) return std::nullopt;
  std::string_view digits = name.substr(kPrefix);
  int n = 0;
  auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (err != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

void Levelshandler::on_create() {
  AIbehaviour::AlerteveryAI = false;
  for (size_t i = 0; i < Alllevls.size(); ++i) {
    kx::Object* level = Alllevls[i].get();
    if (!level) continue;
    std::optional<int> n = mission_number(level->name());
    if (!n) {
      kx::log_error(object().path() + ":Levelshandler.Alllevls[" + std::to_string(i) + "] \"" +
                    level->name() + "\" does not end in a mission number after its first five characters");
      continue;
    }
    if (*n == UIcontrol::Levelselected) level->set_active(true);
  }
}

KX_COMPONENT(Levelshandler) {
  t.field("Alllevls", &Levelshandler::Alllevls);
}
