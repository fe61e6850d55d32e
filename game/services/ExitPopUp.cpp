/*
 * Handles the back key by toggling the game's own exit dialog or passing the key to the web view.
 * on_update filters the key press and Backkey picks the target; isNativeExtiOpened must change
 * together with the visibility of ExitInNoNet, as each press is judged by it.
 */
#include "game/services/ExitPopUp.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/ad_networks.h"
#include "engine/services/web_view.h"
#include "engine/tween/tween.h"
#include "game/services/AdManager.h"
#include "game/services/Serviceshelpers.h"

void ExitPopUp::on_create() {
  if (!Serviceshelpers::Claiminstance(instance, *this)) return;
  kx::set_active(ExitInNoNet, false);
}

void ExitPopUp::on_update() {
  if (!kx::input().key_down("escape")) return;
  // While an ad is on screen the press is ignored, so no dialog opens behind it.
  if (kx::AdNetworks* ads = kx::system<kx::AdNetworks>(); ads && ads->showing()) return;
  Backkey();
}

void ExitPopUp::Backkey() {
  kx::WebView* web = kx::system<kx::WebView>();
  bool web_showing = web && (web->showing_web_view() || web->showing_exit_view());
  AdManager* ad = AdManager::instance.get();
  bool open;
  // Offline with no web view showing, the key toggles the dialog. Otherwise an open dialog closes
  // first, and only then does a set ExitLink send the key to the web view.
  if (!kx::network_reachable() && !web_showing) {
    open = isNativeExtiOpened;
  } else if (isNativeExtiOpened) {
    open = true;
  } else if (ad && !ad->ExitLink.empty()) {
    if (web) web->back_key();
    return;
  } else {
    open = isNativeExtiOpened;
  }

  if (open) {
    kx::set_active(ExitInNoNet, false);
    isNativeExtiOpened = false;
    return;
  }
  kx::set_active(ExitInNoNet, true);
  // Stops tweens left from an earlier opening, so they do not run against the new ones.
  kx::Tween::stop(PopUp);
  kx::Tween::stop(YesBtn);
  kx::Tween::stop(NoBtn);
  Serviceshelpers::Playentrance(PopUp);
  Serviceshelpers::Popscale(YesBtn, kButtonpopseconds, kYesdelay);
  Serviceshelpers::Popscale(NoBtn, kButtonpopseconds, kNodelay);
  isNativeExtiOpened = true;
}

void ExitPopUp::YesClick() {
  kx::request_quit();
}

void ExitPopUp::NoClick() {
  kx::set_active(ExitInNoNet, false);
  isNativeExtiOpened = false;
}

KX_COMPONENT(ExitPopUp) {
  t.static_field("instance", &ExitPopUp::instance);
  t.field("ExitInNoNet", &ExitPopUp::ExitInNoNet);
  t.field("PopUp", &ExitPopUp::PopUp);
  t.field("YesBtn", &ExitPopUp::YesBtn);
  t.field("NoBtn", &ExitPopUp::NoBtn);
  t.field("isNativeExtiOpened", &ExitPopUp::isNativeExtiOpened);
  t.op("YesClick", &ExitPopUp::YesClick);
  t.op("NoClick", &ExitPopUp::NoClick);
  t.op("Backkey", &ExitPopUp::Backkey);
}
