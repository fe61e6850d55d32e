/*
 * A share is a browser page opened on the configured address with the encoded link at its end.
 * shareIt goes through FBShare, so one function checks the setting, records the link and opens the
 * page.
 */
#include "engine/services/share.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"

namespace kx::share {

namespace {
std::string g_last;
}

// Not a component in scenes: registered so that a new run forgets the last share.
class ShareBridge : public Component {};

KX_COMPONENT(ShareBridge) {
  t.static_field("lastShared", &g_last, std::string());
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. For example '/' is
// 0x2F, whose halves 2 and 15 give "%2F".
std::string percent_encode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool FBShare(std::string_view url) {
  std::string page = setting("share_page");
  if (page.empty()) {
    log_warning("share: no share page is set; nothing shared");
    return false;
  }
  // Recorded unencoded and before the open, so a link the browser refuses still replaces the last
  // one.
  g_last = std::string(url);
  return open_url(page + percent_encode(url));
}

bool shareIt(int kind) {
  log_info("share: the game's page, kind " + std::to_string(kind));
  return FBShare("https://play.google.com/store/apps/details?id=" + application_id());
}

const std::string& last_shared() {
  return g_last;
}

}  // namespace kx::share
