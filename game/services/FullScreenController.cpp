/*
 * Makes the full-screen switch through a delayed call, with the stored flag as its only memory
 * between starts.
 */
#include "game/services/FullScreenController.h"

#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "game/services/Serviceshelpers.h"

void FullScreenController::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  if (kx::prefs().get_int("EnableFullScreen", 0) == 0) {
    kx::set_full_screen(false);
    invoke("ShowFullScreen", kDelayseconds);
  }
}

// The flag is stored here and not in on_create, so a start that ends before the delay is over
// repeats the switch next time.
void FullScreenController::ShowFullScreen() {
  kx::set_full_screen(true);
  kx::prefs().set_int("EnableFullScreen", 1);
}

KX_COMPONENT(FullScreenController) {
  t.static_field("instance", &FullScreenController::instance);
  t.op("ShowFullScreen", &FullScreenController::ShowFullScreen);
}
