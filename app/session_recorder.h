// A session recording: a played session written, as it runs, as an ordinary scenario that
// plays it again (`korvantix play --record FILE`; `korvantix scenario FILE` replays it).
//
//   kx::scenario::SessionRecorder rec(file, start);   // header, seed, frame time, progress
//   rec.start_mission(2);                              // or rec.start_scene("Menu")
//   rec.attach(window.on_frame, window.before_step);  // the window reports its frames
//   ... run ...
//   rec.finish();                                      // the final frames and checks
//
// What the file holds, in order:
//   - the header line (kRecordingHeader), then `seed`, `frame-time` (the engine's headless
//     frame time: a recorded window runs at that fixed step), `test-keys` and `screen`;
//   - the store as the session found it, one `prefs-int` / `prefs-string` line a key (a
//     scenario starts with an empty store);
//   - the start as the command line made it: `call UIcontrol.start_mission N` or
//     `load SCENE`, and `autopilot on` when the built-in player plays;
//   - every frame: the input the window delivered before it, as `touch-down` / `touch-move`
//     / `touch-up` (the mouse is finger 0), `key-down` / `key-up`, `axis`, `scroll` and
//     `screen` (when the window's size changed) lines, then the frames that ran, joined
//     into `frames N` lines of at most kFramesPerLine; a comment for each scene the game
//     loaded, at its frame;
//   - at the end, `expect` lines for the final scene, the game's state named by
//     kFinalChecks (the mission result) and every key of the store, so the replay checks
//     itself. A store that failed during the session is noted in a comment, and one that
//     cannot be read at the end is not checked.
//
// Only what the window fed between input_begins and input_ends is the player's: input the
// game feeds itself while a frame runs (the autopilot) is not recorded, since the replay's
// game feeds it again.
//
// Nothing private goes in: no paths, no environment, nothing but the game's own progress
// keys, the seed and the input.
//
// Writing goes through a RecordingFile (buffered, written by a thread of its own, written
// out on a crash). A crash leaves the frames completed so far; a kill loses at most the
// last kFramesPerLine frames and a line cut short, which the replay leaves out.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/recording_file.h"
#include "engine/input/input.h"
#include "engine/math/vector.h"

namespace kx {
class Engine;
}

namespace kx::scenario {

// The game's state a recording checks at its end, beside the scene and the store: the
// mission, its kills and head-shots, and whether it is over and how (the result title).
// Targets that name nothing at the end (no mission scene) are left out.
inline const std::vector<std::string> kFinalChecks = {
    "UIcontrol.Levelselected",   "UIcontrol.Noofenemieskilled",       "UIcontrol.Noofheadshots",
    "UIcontrol.is_mission_over", "UIcontrol.Levelstatustitle.sprite",
};

class SessionRecorder {
 public:
  // Frames joined into one `frames N` line at most: what a kill can lose.
  static constexpr int kFramesPerLine = 30;

  // Opens `path` (RecordingFileError: the path and why) and writes the start: the header,
  // the seed, the engine's frame time, whether the test keys are on, the screen size and
  // the store. `checks` are written at the end as described above.
  SessionRecorder(const std::string& path, uint64_t seed, std::vector<std::string> checks = kFinalChecks);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // The session starts mission `n` (UIcontrol::start_mission): call it just before.
  void start_mission(int n);
  // The session starts ground mission `n` in the level scene `scene`
  // (GameManager::start_ground_mission): call it just before.
  void start_ground_mission(int n, const std::string& scene);
  // The session starts by loading `scene` in its first frame (Engine::load_scene).
  void start_scene(const std::string& scene);
  // The built-in player plays (kx::Autopilot::set(true), before the first frame).
  void autopilot_on();

  // A frame begins: what is fed from now until input_ends is the player's input.
  void input_begins();
  // The frame's input is complete and the frame runs next.
  void input_ends();
  // Makes a window's frame hooks call input_begins and input_ends (keeping what they
  // already did: on_frame's own work runs first).
  void attach(std::function<void(int)>& on_frame, std::function<void(int)>& before_step);

  // Writes the last frames and the checks, and closes the file (RecordingFileError when
  // something could not be written). Safe to repeat; the destructor does it too.
  void finish();
  const std::string& path() const { return file_.path(); }

 private:
  void line(const std::string& text);
  void flush_frames();
  void frame_completed();
  // Comments for the scenes loaded since the last note.
  void note_loads(const std::string& when);
  void watch(const Input::Feed& f);

  RecordingFile file_;
  std::vector<std::string> checks_;
  std::vector<std::string> start_keys_;
  std::vector<std::string> fed_;  // this frame's input lines
  bool capturing_ = false;
  bool in_flight_ = false;  // a frame's input was written and the frame is running
  bool finished_ = false;
  int failures_at_start_ = 0;  // store_failures().count when the recording began
  long long pending_ = 0;      // completed frames not yet written
  long long frames_ = 0;       // frames completed in all
  Vec2 screen_;
  // A start by `load`: the line is written before the first frame, and frames run inside
  // it until the scene is live.
  std::string load_scene_;
  bool load_written_ = false, in_load_ = false;
  struct Loads {
    std::vector<std::string> names;
  };
  std::shared_ptr<Loads> loads_ = std::make_shared<Loads>();
  size_t loads_seen_ = 0;
};

}  // namespace kx::scenario
