#include "engine/animation/animator_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"

namespace kx {

KX_SYSTEM(AnimatorSystem);

void AnimatorSystem::add(Animator* a) {
  animators_.emplace_back(a);
}

void AnimatorSystem::advance(float dt) {
  std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
  // Events may create animators; those start in the next frame.
  std::vector<Handle<Animator>> now = animators_;
  for (auto& h : now) {
    Animator* a = h.get();
    if (!a) continue;
    Engine::get().guarded(a, "animator", [&] { a->advance(dt); });
  }
}

}  // namespace kx
