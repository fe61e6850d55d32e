// MyGamePrefs: the key names of the third-person missions' progress. These keys are apart
// from Upgradepage's: coins earned in a third-person mission never show on the upgrade page.
//
// No operation writes defaults for them; absent keys read 0 or "" (kx::prefs()).
// StarCount[i] is the key of the star string of level slot i + 1 ("StarCount1" ...
// "StarCount50"): three characters, '1' for an earned star.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

class MyGamePrefs : public kx::Component {
 public:
  static inline std::string UnlockedLevels = "UnlockedLevels";
  static inline std::string TotalCash = "TotalCashA";
  static inline std::string TotalBadge = "TotalBadgeB";
  static inline std::string TotalGrenades = "TotalGrenadesA";
  static inline std::string TotalFireBottles = "TotalFireBottlesA";
  static inline std::string TotalMedKit = "TotalMedKitC";
  static std::vector<std::string> StarCount;

  static constexpr int kStarSlots = 50;
  static std::vector<std::string> default_star_count();
};
