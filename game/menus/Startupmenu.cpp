/*
 * Moves on to the menu scene at start, but yields when the name lookup finds an ad manager.
 */
#include "game/menus/Startupmenu.h"

#include "engine/core/engine.h"
#include "game/shared/Peers.h"

namespace {
constexpr int kMenuscene = 1;  // build index of "Menu"
}

void Startupmenu::on_start() {
  if (Peers::instance("AdManager", "instance")) return;
  kx::engine().load_scene(kMenuscene);
}

KX_COMPONENT(Startupmenu) {}
