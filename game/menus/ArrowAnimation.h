// ArrowAnimation: chasing arrows. With 5 arrows the routine Anim switches them on one
// after another, 0.1 s apart, and starts again (a cycle of 0.5 s); with 3 arrows Anim2
// does the same (0.3 s); with any other number nothing happens. The routines only switch
// arrows on: an auto-off component (Disableit) on each arrow makes the chase a run of
// short flashes.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

class ArrowAnimation : public kx::Component {
 public:
  static inline kx::Handle<ArrowAnimation> myScript;

  std::vector<kx::Handle<kx::Object>> Arrows;

  kx::Routine Anim();
  kx::Routine Anim2();

  void on_create() override;
  void on_start() override;

 private:
  kx::Routine chase();
};
