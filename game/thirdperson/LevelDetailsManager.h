// LevelDetailsManager: the reward of each level slot (see LevelManager): x medals and
// y coins. One table of 50 slots serves both third-person scenes.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class LevelDetailsManager : public kx::Component {
 public:
  static inline kx::Handle<LevelDetailsManager> myScript;

  std::vector<kx::Vec2> LevelReward;

  // The reward of `slot`; (0, 0) with an error naming the table when it has none.
  kx::Vec2 reward_of(int slot) const;

  void on_create() override;
};
