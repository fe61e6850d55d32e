/*
 * Picks a target zone's firing range from its tag alone.
 */
#include "game/autopilot/autopilot_aircraft.h"

namespace autopilot_aircraft {

float reach(std::string_view zone_tag, float soldiers) {
  return zone_tag == kPartTag ? kReach : soldiers;
}

}  // namespace autopilot_aircraft
