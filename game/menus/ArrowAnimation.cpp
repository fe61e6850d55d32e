/*
 * Starts an endless chase when the list has 3 or 5 arrows; the two named routines share one body,
 * which waits before each arrow and skips empty handles.
 */
#include "game/menus/ArrowAnimation.h"

namespace {
constexpr double kArrowStep = 0.1;  // seconds between two arrows
}

void ArrowAnimation::on_create() {
  myScript = this;
}

void ArrowAnimation::on_start() {
  if (Arrows.size() == 5)
    start_routine(Anim(), "Anim");
  else if (Arrows.size() == 3)
    start_routine(Anim2(), "Anim2");
}

kx::Routine ArrowAnimation::chase() {
  // The loop suspends only inside the list, so Arrows must not be empty; the size tests in
  // on_start keep to that.
  for (;;) {
    for (auto& arrow : Arrows) {
      co_await kx::wait_seconds(kArrowStep);
      if (arrow) arrow->set_active(true);
    }
  }
}

kx::Routine ArrowAnimation::Anim() {
  return chase();
}
kx::Routine ArrowAnimation::Anim2() {
  return chase();
}

KX_COMPONENT(ArrowAnimation) {
  t.static_field("myScript", &ArrowAnimation::myScript);
  t.field("Arrows", &ArrowAnimation::Arrows);
  t.routine("Anim", &ArrowAnimation::Anim);
  t.routine("Anim2", &ArrowAnimation::Anim2);
}
