// The window front end: plays the running engine in an SDL2 window with an OpenGL 3.3
// core context, drawn from the same scene data that headless runs keep.
//
//   kx::WindowOptions w;                       // 1280 x 720, windowed
//   for (i...) if (!kx::parse_window_option(args, i, w, error)) ...
//   if (w.headless || !kx::display_available()) run headless;
//   else return kx::run_window(w);             // the engine and its first scene exist
//
// Each frame: SDL events become input (below), the engine advances by the measured frame
// time capped at 1/3 s (Engine::frame), the scene and then the user interface are drawn,
// the sound device gets the playing voices, and the picture is shown. With `frames` the
// loop ends after that many frames and, with `screenshot`, writes the last one as a PNG;
// such runs advance by the engine's headless frame time so the picture does not depend on
// the machine's speed. The loop also ends when the window is closed or the game quits
// (Engine::quit_requested).
//
// Fixed step (`fixed_step`, --fixed-step): every frame advances by the engine's headless
// frame time (Engine::headless_frame_time, 1/60 s unless changed), whatever the machine's
// speed, so a run goes exactly as the same input goes headless. The loop waits out what is
// left of each frame's time, so the game runs at its normal speed on a fast machine and in
// slow motion, never skipping, on a slow one. Runs of a fixed length (`frames`) do not wait.
//
// A window that shows what something else plays (`feed_input` off: a replay) reads its
// events only to be closed, leaves the screen size to the engine (Input::screen_size),
// takes that size for itself (unless full screen) and draws at it.
//
// Input (a window that feeds it): keys by their engine names (see engine/input/input.h: letters, digits,
// arrows, space, return, tab, shift, ctrl, and Escape as "escape", the back key); mouse buttons as the keys
// "mouse 0" (left), "mouse 1" (right) and "mouse 2"; the wheel feeds "Mouse ScrollWheel" (0.1 per notch) and
// presses "wheel up" or "wheel down" once per burst of scrolling; F11 switches full screen. Game pads (SDL's
// game controller interface): the buttons are the keys "pad a" ... "pad start", the d-pad "pad up" ... "pad
// right", the triggers "pad left trigger" and "pad right trigger"; the left stick holds the "Horizontal" and
// "Vertical" axes and the right stick turns the view like the mouse. What the keys do is
// engine/input/key_bindings.h.
//
// The left mouse button is finger 0 (press, drag, release) on the interface, and
// touch-screen fingers are fingers 1 and up, except once the mouse has moved with no button
// held while a MouseLook area is in front at the screen's centre (engine/ui/key_shortcut.h:
// a mission's aiming area with no page over it): then the pointer is captured, its
// movement drags finger 0 across the area (so it aims as a finger would) and the buttons
// are keys only, until a page covers the area. Window pixels count from
// the top left, the engine's from the bottom left: every position is converted, and
// scaled where the drawable differs from the window (high-density displays).
//
// Full screen follows the platform flag (engine/platform/platform.h) every frame; the
// `fullscreen` option sets that flag at start.
//
// Headless runs never call anything here: no SDL and no GL is touched unless run_window is.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"

namespace kx {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool headless = false;    // --headless: the caller runs without a window
  std::string screenshot;   // --screenshot FILE: write the last frame as a PNG
  int frames = 0;           // --frames N: stop after N frames (0: run until closed)
  bool vsync = true;        // off for benchmarks and screenshot runs
  bool audio = true;        // --no-audio
  bool fixed_step = false;  // --fixed-step (above)
  bool feed_input = true;   // off: events do not reach the engine (above)
  // --render-scale F: the 3D view drawn at F (0.25 to 1) of the window's size and stretched
  // over it, the interface at full size (SceneRenderer::set_render_scale).
  float render_scale = 1;
  std::string title = "korvantix";
  // Called at the start of every frame, before events are read (tests push events here).
  std::function<void(int frame)> on_frame;
  // Called once the frame's input has been fed, just before the engine advances.
  std::function<void(int frame)> before_step;
};

// Exit statuses of run_window.
inline constexpr int kWindowOk = 0;
inline constexpr int kWindowFailed = 1;       // an error while running (logged)
inline constexpr int kWindowUnavailable = 3;  // no window could be opened (logged)

// Reads the window option at args[i] (advancing i past its value) and returns true, or
// returns false when args[i] is not a window option. A malformed value sets `error`
// ("--width needs a whole number from 64 to 16384") and returns true.
//   --headless --fullscreen --width N --height N --size WxH --screenshot FILE --frames N
//   --no-vsync --no-audio --fixed-step --render-scale F
bool parse_window_option(const std::vector<std::string>& args, size_t& i, WindowOptions& o,
                         std::string& error);

// Whether a display is configured for this process (DISPLAY or WAYLAND_DISPLAY set).
// Checks the environment only, without touching SDL.
bool display_available();

// Runs the running engine (Engine::get()) in a window until it ends (see above).
int run_window(const WindowOptions& options);

// The same loop a frame at a time, for benchmarks and tools that drive it themselves.
class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window on the running engine: kWindowOk, or why not (logged).
  int open(const WindowOptions& options);
  // Reads events, advances the engine and draws one frame; false once the window was
  // closed or the game asked to quit.
  bool frame();
  // Draws the engine's present state again without advancing it (for a last picture).
  void redraw();
  // Writes the frame just drawn as a PNG; call it between frame() and show().
  bool screenshot(const std::string& path);
  // Shows the frame just drawn.
  void show();
  int frames_run() const;
  void close();
  // Shadows on (the default) or off; for measuring what they cost.
  void set_shadows(bool on);
  // The 3D view's render scale (WindowOptions::render_scale).
  void set_render_scale(float scale);
  // What the last frame drew.
  const SceneDrawStats& scene_stats() const;
  const UiDrawStats& ui_stats() const;

 private:
  struct State;
  void draw(double seconds);
  // Fixed step: waits until this frame is due.
  void pace(float frame_time);
  std::unique_ptr<State> s_;
};

// Converts a window position (pixels from the top left of a window of `window` size) to
// engine screen coordinates (pixels from the bottom left of a drawable of `drawable` size).
Vec2 window_to_screen(Vec2 position, Vec2 window, Vec2 drawable);

// The engine key name of an SDL key code, or "" for keys the game does not use.
std::string key_name(int sdl_keycode);

// Writes RGBA pixels (rows bottom first, as OpenGL reads them) as a PNG file; returns
// false and sets `error` when the file cannot be written.
bool write_png(const std::string& path, int width, int height,
               const std::vector<unsigned char>& rgba_bottom_up, std::string& error);

}  // namespace kx
