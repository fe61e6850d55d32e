// The animator system: advances every live animator once per frame, on game time, after
// delayed calls, routines and tweens (frame slot 4).
#pragma once
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"

namespace kx {

class Animator;

class AnimatorSystem : public System {
 public:
  // Animators join when they are created; destroyed ones drop out by themselves.
  void add(Animator* a);
  void advance(float dt) override;
  // After the tween system (order 0), as the frame order asks.
  int order() const override { return 10; }
  size_t count() const { return animators_.size(); }

 private:
  std::vector<Handle<Animator>> animators_;
};

}  // namespace kx
