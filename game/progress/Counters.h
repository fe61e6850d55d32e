// Counters: the game's whole-number tallies (coins, grenades, kills, head-shots, medals) are
// 32-bit and never wrap. add() holds the sum at the type's limit instead and logs a warning
// naming the counter, so a huge reward, a pack bought at the limit or a counter edited by
// hand ends at 2147483647 (or -2147483648) rather than turning negative.
//
//   Noofenemieskilled = Counters::add(Noofenemieskilled, 1, "UIcontrol.Noofenemieskilled");
//   s.set_int(MyGamePrefs::TotalBadge, Counters::add(s.get_int(MyGamePrefs::TotalBadge), medals,
//                                                   "medals"));
#pragma once
#include <cstdint>
#include <string_view>

namespace Counters {

int32_t add(int32_t value, int64_t change, std::string_view what);

}  // namespace Counters
