// HelpZone: one of the tutorial's own controls in a level (the tutorial's move and cover
// hints end when the player does what they ask). A trigger zone that calls `op` on the
// help manager while the player stands in it and the help manager's flag `while_flag` is
// set, with `in_cover` only once the player has taken cover (TPS_Controls Crouch): the
// move hint ends at a zone ahead of the start, the cover hint at the first crouch point.
//
// The zones that are switched on (enabled on an active object) are listed in enabled(), in
// the order they were switched on, so that a reader needs no search of the scene.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class HelpZone : public kx::Component {
 public:
  std::string op;
  std::string while_flag;
  bool in_cover = false;

  void on_trigger_stay(kx::Collider& other) override;
  void on_enable() override;
  void on_disable() override;

  static const std::vector<kx::Handle<HelpZone>>& enabled() { return enabled_; }

 private:
  static inline std::vector<kx::Handle<HelpZone>> enabled_;
};
