/*
 * Loads the menu scene on start unless an ad manager is found by name, which then keeps control.
 */
#include "game/menus/StartupMenu.h"

#include "engine/core/engine.h"
#include "game/shared/Peers.h"

namespace {
constexpr int kMenuScene = 1;  // build index of "Menu"
}

void StartupMenu::on_start() {
  if (Peers::instance("AdManager", "instance")) return;
  kx::engine().load_scene(kMenuScene);
}

KX_COMPONENT(StartupMenu) {}
