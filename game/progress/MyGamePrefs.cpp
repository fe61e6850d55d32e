/*
 * Builds the list of star keys and registers the key names as static fields along with their
 * initial values.
 */
#include "game/progress/MyGamePrefs.h"

std::vector<std::string> MyGamePrefs::default_star_count() {
  std::vector<std::string> keys;
  keys.reserve(kStarSlots);
  for (int i = 0; i < kStarSlots; ++i) keys.push_back("StarCount" + std::to_string(i + 1));
  return keys;
}

std::vector<std::string> MyGamePrefs::StarCount = MyGamePrefs::default_star_count();

KX_COMPONENT(MyGamePrefs) {
  t.static_field("UnlockedLevels", &MyGamePrefs::UnlockedLevels, "UnlockedLevels");
  t.static_field("TotalCash", &MyGamePrefs::TotalCash, "TotalCashA");
  t.static_field("TotalBadge", &MyGamePrefs::TotalBadge, "TotalBadgeB");
  t.static_field("TotalGrenades", &MyGamePrefs::TotalGrenades, "TotalGrenadesA");
  t.static_field("TotalFireBottles", &MyGamePrefs::TotalFireBottles, "TotalFireBottlesA");
  t.static_field("TotalMedKit", &MyGamePrefs::TotalMedKit, "TotalMedKitC");
  // The list is built anew instead of being copied from StarCount, so it does not depend on
  // whether that static has been initialised or changed by the time this runs.
  t.static_field("StarCount", &MyGamePrefs::StarCount, MyGamePrefs::default_star_count());
}
