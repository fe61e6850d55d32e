// The web view: pages shown over the game on a phone (the more-games page, the exit page),
// and the back key while one of them is up.
//
//   auto* web = kx::system<kx::WebView>();
//   web->preload_exit(exit_link);      // the exit page, ready for the back key
//   web->show(more_games_link);        // the more-games page
//   if (web->has_exit_page()) web->back_key();
//
// On this desktop build a page opens in the browser (open_url: only http, https and market
// addresses), so showing_web_view() stays false. The exit page is a dialog over the game,
// the layer "ExitPageOverlay" ("Page/Title", "Page/Visit" opening the preloaded link,
// "Page/Quit" quitting the game, "Page/Stay" closing the page); back_key() opens it, and
// closes it again when it shows.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/system.h"

namespace kx {

class Object;

class WebView : public System {
 public:
  // Opens a page; false when the address is refused.
  bool show(std::string_view url);
  bool showing_web_view() const { return false; }

  void preload_exit(std::string url);
  const std::string& exit_page() const { return exit_url_; }
  bool has_exit_page() const { return !exit_url_.empty(); }
  bool showing_exit_view() const;
  // What the back key does while the game hands it over: the exit page shows, or goes.
  void back_key();
  void hide_exit_view();

 private:
  std::string exit_url_;
  Handle<Object> exit_layer_;
};

}  // namespace kx
