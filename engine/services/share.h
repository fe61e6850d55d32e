// The platform share bridge: hands a link, or the game's own share text, to the device's
// way of sharing. The two operations are those the game's share buttons call.
//
// This desktop build has no share sheet: FBShare opens the share page of the setting
// "share_page" (an address that the link is appended to, percent-encoded) in the browser,
// through open_url's allow-list; shareIt shares the game's store page the same way. Both
// remember what they shared (last_shared) and return whether the browser took it.
#pragma once
#include <string>
#include <string_view>

namespace kx::share {

bool FBShare(std::string_view url);
// `kind` says what is shared (the game passes its reward description number); only logged.
bool shareIt(int kind);
// The link of the last share ("" when none this run).
const std::string& last_shared();

// `text` with everything but letters, digits and -._~ percent-encoded.
std::string percent_encode(std::string_view text);

}  // namespace kx::share
