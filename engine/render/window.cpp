#include "engine/render/window.h"

#include <algorithm>
#include <memory>

#include <SDL2/SDL.h>
#include <stb/stb_image_write.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/audio_output.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/window_input.h"
#include "engine/ui/ui.h"

namespace kx {

namespace {
// The longest frame the game is advanced by: after a stall (a window drag, a breakpoint)
// the game takes a few short steps rather than one leap through walls.
constexpr float kMaxFrameTime = 1.0f / 3.0f;
// How far a fixed-step window may fall behind its schedule before it stops trying to catch
// up: after a stall it goes on at normal speed from where it is, instead of rushing.
constexpr double kMaxPaceLagSeconds = 0.25;
}  // namespace

struct Window::State {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool video = false;
  bool pads = false;
  bool was_headless = true;
  bool is_full = false;
  bool open = false;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<AudioOutput> audio;
  WindowInput events;
  double freq = 1;
  Uint64 start = 0, last = 0;
  int frames = 0;
  Vec2 drawable;
  Vec2 view;  // the size the last frame was drawn at
  // Fixed step: when the frame after this one is due (performance counter ticks).
  double due = 0;
};

Window::Window() = default;
Window::~Window() {
  close();
}

int Window::frames_run() const {
  return s_ ? s_->frames : 0;
}

void Window::close() {
  if (!s_) return;
  // GL objects go before their context, the context before the window.
  s_->audio.reset();
  s_->events.release_devices();
  s_->ui.reset();
  s_->scene.reset();
  if (s_->context) SDL_GL_DeleteContext(s_->context);
  if (s_->window) SDL_DestroyWindow(s_->window);
  if (s_->pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (s_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  set_headless(s_->was_headless);
  s_.reset();
}

int Window::open(const WindowOptions& o) {
  close();
  if (!Engine::exists()) {
    log_error("window: no engine is running");
    return kWindowFailed;
  }
  s_ = std::make_unique<State>();
  State& s = *s_;
  s.options = o;
  s.was_headless = headless();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log_error(std::string("window: no display (") + SDL_GetError() + ")");
    close();
    return kWindowUnavailable;
  }
  s.video = true;
  // Game pads are welcome but not needed: without the subsystem the keyboard and mouse play.
  s.pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (o.fullscreen) set_full_screen(true);
  s.is_full = full_screen();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.is_full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                              o.height, flags);
  if (!s.window) {
    log_error(std::string("window: cannot be opened (") + SDL_GetError() + ")");
    close();
    return kWindowUnavailable;
  }
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) {
    log_error(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    close();
    return kWindowUnavailable;
  }
  // Runs of a fixed length (screenshots, benchmarks) go as fast as they can.
  SDL_GL_SetSwapInterval(o.vsync && o.frames == 0 ? 1 : 0);
  set_headless(false);
  try {
    s.scene = std::make_unique<SceneRenderer>();
    s.scene->set_render_scale(s.options.render_scale);
    s.ui = std::make_unique<UiRenderer>(Font::packaged_path());
    if (o.audio) s.audio = std::make_unique<AudioOutput>();
  } catch (const std::exception& e) {
    log_error(std::string("window: ") + e.what());
    close();
    return kWindowFailed;
  }
  s.freq = static_cast<double>(SDL_GetPerformanceFrequency());
  s.start = s.last = SDL_GetPerformanceCounter();
  s.due = static_cast<double>(s.start);
  s.open = true;
  return kWindowOk;
}

bool Window::frame() {
  if (!s_ || !s_->open) return false;
  State& s = *s_;
  Engine& eng = Engine::get();
  if (s.options.on_frame) s.options.on_frame(s.frames);
  if (full_screen() != s.is_full) {
    s.is_full = full_screen();
    SDL_SetWindowFullscreen(s.window, s.is_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(s.window, &ww, &wh);
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  const Vec2 window{static_cast<float>(ww), static_cast<float>(wh)};
  s.drawable = {static_cast<float>(std::max(dw, 1)), static_cast<float>(std::max(dh, 1))};
  if (s.options.fixed_step && s.options.frames == 0) pace(eng.headless_frame_time);
  if (s.options.feed_input) {
    input().set_screen_size(s.drawable);
    Object* look = ui_mouse_look_area();
    s.events.set_look(look != nullptr, look ? ui_screen_center(*look).value_or(s.drawable * 0.5f) : Vec2{});
  } else if (Vec2 want = input().screen_size();
             !s.is_full && (want.x != s.drawable.x || want.y != s.drawable.y)) {
    // A replay's window takes the size the run has (in window units, which high-density
    // displays scale), so its picture shows whole.
    SDL_SetWindowSize(s.window, static_cast<int>(want.x * window.x / s.drawable.x),
                      static_cast<int>(want.y * window.y / s.drawable.y));
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (!s.options.feed_input) {
      if (e.type == SDL_QUIT) s.open = false;
      continue;
    }
    if (!s.events.handle(e, window, s.drawable)) s.open = false;
  }

  const Uint64 now = SDL_GetPerformanceCounter();
  float dt = static_cast<float>(static_cast<double>(now - s.last) / s.freq);
  s.last = now;
  // Fixed-step runs and runs of a fixed length advance by the headless frame time: their
  // course and their pictures then do not depend on the machine's speed.
  if (s.options.fixed_step || s.options.frames > 0 || s.frames == 0 || dt <= 0)
    dt = eng.headless_frame_time;
  else
    dt = std::min(dt, kMaxFrameTime);
  if (s.options.feed_input) s.events.update(dt, s.drawable);  // the right stick turns the view
  if (s.options.before_step) s.options.before_step(s.frames);
  eng.frame(dt);

  draw(static_cast<double>(now - s.start) / s.freq);
  if (s.audio) s.audio->update();
  ++s.frames;
  if (eng.quit_requested) s.open = false;
  return s.open;
}

void Window::draw(double seconds) {
  State& s = *s_;
  s.view = s.options.feed_input ? s.drawable : input().screen_size();
  s.scene->draw(s.view, seconds);
  s.ui->draw(s.view);
}

void Window::redraw() {
  if (!s_ || !s_->window) return;
  draw(static_cast<double>(SDL_GetPerformanceCounter() - s_->start) / s_->freq);
}

void Window::pace(float frame_time) {
  State& s = *s_;
  const double step = static_cast<double>(frame_time) * s.freq;
  double now = static_cast<double>(SDL_GetPerformanceCounter());
  if (now - s.due > kMaxPaceLagSeconds * s.freq) s.due = now;
  // Whole milliseconds: a frame that starts up to 1 ms early is made up by the next one,
  // since the schedule, not the last wake-up, says when that one is due.
  if (s.due > now) SDL_Delay(static_cast<Uint32>((s.due - now) * 1000.0 / s.freq));
  s.due += step;
}

void Window::set_shadows(bool on) {
  if (s_ && s_->scene) s_->scene->set_shadows(on);
}

const SceneDrawStats& Window::scene_stats() const {
  static const SceneDrawStats none;
  return s_ && s_->scene ? s_->scene->stats() : none;
}

const UiDrawStats& Window::ui_stats() const {
  static const UiDrawStats none;
  return s_ && s_->ui ? s_->ui->stats() : none;
}

void Window::set_render_scale(float scale) {
  if (s_ && s_->scene) s_->scene->set_render_scale(scale);
}

void Window::show() {
  if (s_ && s_->window) SDL_GL_SwapWindow(s_->window);
}

bool Window::screenshot(const std::string& path) {
  if (!s_ || !s_->window) return false;
  const int w = static_cast<int>(std::min(s_->view.x, s_->drawable.x)),
            h = static_cast<int>(std::min(s_->view.y, s_->drawable.y));
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the window is opaque
  std::string error;
  if (!write_png(path, w, h, px, error)) {
    log_error("screenshot: " + error);
    return false;
  }
  log_info("screenshot: wrote " + path);
  return true;
}

bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
               std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    error = path + ": no picture to write";
    return false;
  }
  // PNG rows run top first; a negative stride walks the bottom-up rows backwards.
  const int stride = width * 4;
  const unsigned char* last_row = rgba.data() + static_cast<size_t>(height - 1) * stride;
  if (!stbi_write_png(path.c_str(), width, height, 4, last_row, -stride)) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

int run_window(const WindowOptions& o) {
  Window w;
  if (int status = w.open(o); status != kWindowOk) return status;
  int status = kWindowOk;
  try {
    bool going = true;
    while (going && (o.frames == 0 || w.frames_run() < o.frames)) {
      going = w.frame();
      // The picture is read before it is shown: after the swap the back buffer is undefined.
      const bool last = !going || (o.frames > 0 && w.frames_run() == o.frames);
      if (last && !o.screenshot.empty() && !w.screenshot(o.screenshot)) status = kWindowFailed;
      w.show();
    }
  } catch (const std::exception& e) {
    log_error(std::string("window: ") + e.what());
    status = kWindowFailed;
  }
  return status;
}

}  // namespace kx
