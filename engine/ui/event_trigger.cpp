/*
 * Runs a separate binding list for each of four pointer events, and has the UI system track the
 * trigger while it is enabled.
 */
#include "engine/ui/event_trigger.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui_system.h"

namespace kx {

void EventTrigger::pointer_down(const PointerEvent&) {
  // No event value is passed here or in the other three handlers, so a binding without an argument
  // calls its operation with none.
  invoke_bindings(on_pointer_down, object().path() + ":EventTrigger.onPointerDown");
}
void EventTrigger::pointer_up(const PointerEvent&) {
  invoke_bindings(on_pointer_up, object().path() + ":EventTrigger.onPointerUp");
}
void EventTrigger::pointer_enter(const PointerEvent&) {
  invoke_bindings(on_pointer_enter, object().path() + ":EventTrigger.onPointerEnter");
}
void EventTrigger::pointer_exit(const PointerEvent&) {
  invoke_bindings(on_pointer_exit, object().path() + ":EventTrigger.onPointerExit");
}

void EventTrigger::on_enable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, true);
}
void EventTrigger::on_disable() {
  if (auto* ui = system<UiSystem>()) ui->track(this, false);
}

KX_COMPONENT(EventTrigger) {
  // These names are the keys of the lists in scene data; a changed name no longer matches existing
  // scenes.
  t.field("onPointerDown", &EventTrigger::on_pointer_down);
  t.field("onPointerUp", &EventTrigger::on_pointer_up);
  t.field("onPointerEnter", &EventTrigger::on_pointer_enter);
  t.field("onPointerExit", &EventTrigger::on_pointer_exit);
}

}  // namespace kx
