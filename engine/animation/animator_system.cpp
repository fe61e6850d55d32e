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
  // Events may create animators; those join the end of the list and start in the next
  // frame. Nothing leaves the list during the pass (destroyed ones read as null).
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (!a) continue;
    Engine::get().guarded(a, "animator", [&] { a->advance(dt); });
  }
}

}  // namespace kx
