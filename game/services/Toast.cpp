/*
 * Shows one message at a time by switching the panel on and scheduling Hide by name.
 */
#include "game/services/Toast.h"

#include "engine/core/log.h"
#include "game/services/Serviceshelpers.h"

void Toast::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  kx::set_active(Panel, false);
}

void Toast::Show(std::string msg) {
  kx::log_info("toast: " + msg);
  if (Message) Message->text = std::move(msg);
  kx::set_active(Panel, true);
  // Without this, a message shown 2 s after another would be hidden 0.5 s later by the older call.
  cancel_invoke("Hide");
  invoke("Hide", kShowseconds);
}

void Toast::Hide() {
  kx::set_active(Panel, false);
}

KX_COMPONENT(Toast) {
  t.static_field("instance", &Toast::instance);
  t.field("Panel", &Toast::Panel);
  t.field("Message", &Toast::Message);
  t.op("Show", &Toast::Show);
  t.op("Hide", &Toast::Hide);
}
