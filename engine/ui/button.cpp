/*
 * Runs a button's bindings and then its code listeners on a click, and has the UI system track the
 * button while it is enabled.
 */
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui_system.h"

namespace kx {

void Button::click() {
  Handle<Component> self(this);
  invoke_bindings(on_click, object().path() + ":Button.onClick");
  auto run = listeners;
  for (auto& f : run) {
    // A listener may destroy the button; the remaining ones are then skipped.
    if (!self) return;
    f();
  }
}

void Button::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, true);
}
void Button::on_disable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, false);
}

KX_COMPONENT(Button) {
  t.field("interactable", &Button::interactable);
  t.field("onClick", &Button::on_click);
  t.op("Click", &Button::click);
}

}  // namespace kx
