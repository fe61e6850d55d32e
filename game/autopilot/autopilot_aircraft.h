// What the third-person autopilot knows of enemy aircraft: their parts that a shot must
// meet are tagged "Helicopter", and since they fly above and pass over the soldier (a
// bomber on its run is in reach only a few seconds), they are fired at from farther off
// than soldiers are.
#pragma once
#include <string_view>

namespace autopilot_aircraft {

inline constexpr std::string_view kPartTag = "Helicopter";
inline constexpr float kReach = 45;  // units from the soldier to the part

// How far off a zone with this tag is fought: kReach for an aircraft's part, else `soldiers`.
float reach(std::string_view zone_tag, float soldiers);

}  // namespace autopilot_aircraft
