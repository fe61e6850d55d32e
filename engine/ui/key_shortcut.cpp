#include "engine/ui/key_shortcut.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace kx {

KX_COMPONENT(KeyShortcut) {
  t.field("action", &KeyShortcut::action);
}

// The UI system keeps the switched-on look areas, so that no frame searches the world.
void MouseLook::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, true);
}
void MouseLook::on_disable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, false);
}

KX_COMPONENT(MouseLook) {}

}  // namespace kx
