// StartupMenu: the start-up scene's (build index 0) hand-over to the menu scene. The ad
// placement manager (AdManager, of the services layer) owns the start-up flow when it is
// in the scene: then this does nothing. Without it, the menu scene (build index 1) is
// loaded before the first frame is over.
#pragma once
#include "engine/core/component.h"

class StartupMenu : public kx::Component {
 public:
  void on_start() override;
};
