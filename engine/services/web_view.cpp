/*
 * Pages go to the browser through open_url, while the exit page is a dialog that back_key builds
 * when first needed. The layer is then kept and only switched on and off. preload_exit has to
 * store a link before back_key can open the dialog.
 */
#include "engine/services/web_view.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/services/overlay.h"

namespace kx {

KX_SYSTEM(WebView);

bool WebView::show(std::string_view url) {
  if (url.empty()) {
    log_warning("web view: no page to show");
    return false;
  }
  return open_url(url);
}

void WebView::preload_exit(std::string url) {
  // An empty address skips the check and clears the exit page; a refused one leaves the earlier
  // link in place.
  if (!url.empty() && !url_allowed(url)) {
    log_error("web view: the exit page \"" + url + "\" is not an http, https or market address; not kept");
    return;
  }
  exit_url_ = std::move(url);
}

bool WebView::showing_exit_view() const {
  return exit_layer_ && exit_layer_->active_in_hierarchy();
}

void WebView::hide_exit_view() {
  if (exit_layer_) exit_layer_->set_active(false);
}

void WebView::back_key() {
  // Closing comes before the link check, so an open dialog can still be dismissed after its link
  // was cleared.
  if (showing_exit_view()) {
    hide_exit_view();
    return;
  }
  if (!has_exit_page()) return;
  if (!exit_layer_) {
    Object* layer = overlay::layer("ExitPageOverlay", overlay::kServicesOrder);
    overlay::blocker(layer->transform());
    Image* page = overlay::panel(layer->transform(), "Page", {0, 0}, {820, 440}, {0.12f, 0.16f, 0.2f, 0.98f});
    Transform& p = page->object().transform();
    overlay::label(p, "Title", "Leaving already?", {0, 150}, {760, 60}, 42, {1, 0.85f, 0.3f, 1});
    overlay::label(p, "Body", "Find more games before you go.", {0, 60}, {760, 50}, 26);
    // Reads exit_url_ when pressed, so a link preloaded after the dialog was built is the one
    // opened.
    overlay::button(p, "Visit", "MORE GAMES", {0, -40}, {320, 80}, [this] { open_url(exit_url_); });
    overlay::button(p, "Quit", "QUIT", {-150, -150}, {240, 70}, [] { request_quit(); });
    overlay::button(p, "Stay", "STAY", {150, -150}, {240, 70}, [this] { hide_exit_view(); });
    exit_layer_ = layer;
  }
  exit_layer_->set_active(true);
}

}  // namespace kx
