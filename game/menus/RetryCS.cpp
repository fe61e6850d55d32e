/*
 * Reloads the active scene, asking the engine for its name at the moment of the call, so no name
 * has to be configured.
 */
#include "game/menus/RetryCS.h"

#include "engine/core/engine.h"

void RetryCS::on_create() {
  myScript = this;
}

void RetryCS::LoadScene() {
  kx::engine().load_scene(kx::engine().active_scene_name());
}

KX_COMPONENT(RetryCS) {
  t.static_field("myScript", &RetryCS::myScript);
  t.op("LoadScene", &RetryCS::LoadScene);
}
