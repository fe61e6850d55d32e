// The notice: a message over everything the game shows, for what the player must know at
// once (progress that could not be saved, a store that cannot be opened). It is a canvas of
// its own, the root object "Notice" kept across scene loads and drawn above every other
// canvas, so headless runs and scenarios see it as the window shows it:
//
//   Notice            Canvas (sorting order kNoticeSortingOrder)
//     Band            Image, Button: the dark band that takes the tap
//       Text          Text: the message
//
//   kx::show_notice("Progress could not be saved: ...");              // band across the top
//   kx::show_notice("The store cannot be opened: ...", NoticeKind::Final);
//
// A Banner covers the top of the screen and a tap on it hides it; the game goes on under
// it. A Final notice covers the whole screen and a tap on it ends the run
// (Engine::quit_requested), for a game that cannot go on. Showing a notice again replaces
// its text and kind.
#pragma once
#include <string>

namespace kx {

enum class NoticeKind { Banner, Final };

// Above any canvas a scene holds.
inline constexpr int kNoticeSortingOrder = 32000;

// Needs a running engine.
void show_notice(const std::string& text, NoticeKind kind = NoticeKind::Banner);
void hide_notice();
// The message on show, or "" when no notice shows.
std::string notice_text();

}  // namespace kx
