/*
 * Matches layout names with mission numbers. on_create clears the shared alert flag and switches
 * on the layouts whose number equals UIcontrol::Levelselected, while mission_error gathers the
 * numbers in the scene and words a refusal. Both read names through mission_number, so they agree
 * on which layouts count.
 */
#include "game/mission/Levelshandler.h"

#include <algorithm>
#include <charconv>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/mission/UIcontrol.h"
#include "game/mission_ai/AIbehaviour.h"

std::optional<int> Levelshandler::mission_number(std::string_view name) {
  constexpr size_t kPrefix = 5;
  if (name.size() <= kPrefix) return std::nullopt;
  std::string_view digits = name.substr(kPrefix);
  int n = 0;
  // from_chars stops at the first character that is no digit, so the end check refuses trailing
  // text: "Level12" gives 12, "Level4b" gives nothing. A number too large for int fails through
  // err.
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

std::string Levelshandler::mission_error(int mission) {
  std::vector<int> missions;
  if (kx::Engine::exists())
    for (Levelshandler* h : kx::engine().find_components<Levelshandler>(true))
      for (const auto& level : h->Alllevls)
        if (level)
          if (std::optional<int> n = mission_number(level->name())) missions.push_back(*n);
  std::sort(missions.begin(), missions.end());
  // unique removes equal neighbours only, so the sort has to come first; the binary search needs
  // it too.
  missions.erase(std::unique(missions.begin(), missions.end()), missions.end());
  if (std::binary_search(missions.begin(), missions.end(), mission)) return "";
  std::string which;
  if (missions.empty()) {
    which = "the mission scene has none";
  } else if (missions.back() - missions.front() + 1 == static_cast<int>(missions.size())) {
    which = "the missions are " + std::to_string(missions.front()) + " to " + std::to_string(missions.back());
  } else {
    for (int n : missions) which += (which.empty() ? "the missions are " : ", ") + std::to_string(n);
  }
  return "there is no mission " + std::to_string(mission) + ": " + which;
}

KX_COMPONENT(Levelshandler) {
  t.field("Alllevls", &Levelshandler::Alllevls);
}
