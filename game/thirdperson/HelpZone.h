// HelpZone: one of the tutorial's own controls in a level (the tutorial's move and cover
// hints end when the player does what they ask). A trigger zone that calls `op` on the
// help manager while the player stands in it and the help manager's flag `while_flag` is
// set, with `in_cover` only once the player has taken cover (TPS_Controls Crouch): the
// move hint ends at a zone ahead of the start, the cover hint at the first crouch point.
#pragma once
#include <string>

#include "engine/core/component.h"

class HelpZone : public kx::Component {
 public:
  std::string op;
  std::string while_flag;
  bool in_cover = false;

  void on_trigger_stay(kx::Collider& other) override;
};
