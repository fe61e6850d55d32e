/*
 * Writes a running session down as a scenario script that can be replayed. The constructor records
 * the settings and the store's contents; after that each frame passes through input_begins, which
 * closes the previous frame and opens capture, watch, which collects the input lines, and
 * input_ends, which writes them. Frames without input are only counted in pending_ and written
 * together as one line. finish appends expectations about the scene, the chosen targets and the
 * store, so the replay can check where it arrived.
 */
#include "app/session_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/scenario_parser.h"
#include "app/targets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace kx::scenario {

namespace {

// A number as the scenario reader reads it back to the same float.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string quoted(const std::string& s) {
  return show(Value::of(s));
}

std::string whole(float v) {
  return std::to_string(std::lround(v));
}

}  // namespace

SessionRecorder::SessionRecorder(const std::string& path, uint64_t seed, std::vector<std::string> checks)
    : file_(path), checks_(std::move(checks)) {
  Engine& engine = Engine::get();
  line(kRecordingHeader);
  line("# Replay it with: korvantix scenario FILE (or korvantix play --replay FILE)");
  line("seed " + std::to_string(seed));
  line("frame-time " + num(engine.headless_frame_time));
  line(std::string("test-keys ") + (input().test_keys ? "on" : "off"));
  screen_ = input().screen_size();
  line("screen " + whole(screen_.x) + " " + whole(screen_.y));
  // The store as the session found it: a scenario starts with an empty one.
  failures_at_start_ = store_failures().count;
  const std::vector<Store::Entry> start = prefs().entries();
  if (store_failures().count != failures_at_start_)
    line("# the store could not be read: the replay starts with an empty one");
  for (const Store::Entry& e : start) {
    start_keys_.push_back(e.key);
    line(e.is_int ? "prefs-int " + quoted(e.key) + " " + std::to_string(e.int_value)
                  : "prefs-string " + quoted(e.key) + " " + quoted(e.text));
  }
  // The callback holds only a weak pointer, so a scene loaded after the recorder is gone is
  // ignored.
  std::weak_ptr<Loads> loads = loads_;
  engine.on_scene_loaded([loads](Scene& s) {
    if (auto l = loads.lock()) l->names.push_back(s.name);
  });
  input().watch_feeds([this](const Input::Feed& f) { watch(f); });
}

SessionRecorder::~SessionRecorder() {
  try {
    // finish does nothing if it already ran. A file error is logged because an exception leaving a
    // destructor would terminate the program.
    finish();
  } catch (const RecordingFileError& e) {
    log_error(e.what());
  }
}

void SessionRecorder::line(const std::string& text) {
  file_.append(text);
  file_.append("\n");
}

void SessionRecorder::start_mission(int n) {
  line("call UIcontrol.start_mission " + std::to_string(n));
}

void SessionRecorder::start_ground_mission(int n, const std::string& scene) {
  line("call GameManager.start_ground_mission " + std::to_string(n) + " \"" + scene + "\"");
}

void SessionRecorder::start_scene(const std::string& scene) {
  // Only remembered here; input_ends writes the load line once, after that frame's input.
  load_scene_ = scene;
}

void SessionRecorder::autopilot_on() {
  line("autopilot on");
}

void SessionRecorder::watch(const Input::Feed& f) {
  // Input fed outside the window between input_begins and input_ends is not recorded.
  if (!capturing_) return;
  using F = Input::Feed;
  const std::string finger = std::to_string(f.finger);
  switch (f.kind) {
    case F::TouchDown:
      fed_.push_back("touch-down " + finger + " " + num(f.pos.x) + " " + num(f.pos.y));
      break;
    case F::TouchMove:
      fed_.push_back("touch-move " + finger + " " + num(f.pos.x) + " " + num(f.pos.y));
      break;
    case F::TouchUp:
      fed_.push_back("touch-up " + finger);
      break;
    case F::KeyDown:
      fed_.push_back("key-down " + quoted(f.name));
      break;
    case F::KeyUp:
      fed_.push_back("key-up " + quoted(f.name));
      break;
    case F::Axis:
      fed_.push_back("axis " + quoted(f.name) + " " + num(f.value));
      break;
    case F::Scroll:
      fed_.push_back("scroll " + num(f.value));
      break;
  }
}

void SessionRecorder::flush_frames() {
  if (pending_ > 0) line("frames " + std::to_string(pending_));
  pending_ = 0;
}

void SessionRecorder::input_begins() {
  frame_completed();
  capturing_ = !finished_;
}

void SessionRecorder::input_ends() {
  if (finished_) return;
  capturing_ = false;
  note_loads("before frame " + std::to_string(frames_ + 1));
  Vec2 screen = input().screen_size();
  if (screen.x != screen_.x || screen.y != screen_.y) {
    screen_ = screen;
    // Put in front so that the replay has the new size before it gives this frame's touches.
    fed_.insert(fed_.begin(), "screen " + whole(screen.x) + " " + whole(screen.y));
  }
  const bool start_load = !load_scene_.empty() && !load_written_;
  if (!fed_.empty() || start_load) {
    // Completed frames must be written before the input that followed them: three quiet frames and
    // then a key give "frames 3", then the key-down line.
    flush_frames();
    if (in_load_ && !fed_.empty())
      line("# input while the first scene loads: the replay gives it once the load is done");
    for (const std::string& l : fed_) line(l);
    fed_.clear();
  }
  if (start_load) {
    line("load " + quoted(load_scene_));
    load_written_ = in_load_ = true;
  }
  // The frame is about to run; it is counted when the next input_begins, or finish, calls
  // frame_completed.
  in_flight_ = true;
}

void SessionRecorder::note_loads(const std::string& when) {
  const auto& names = loads_->names;
  for (; loads_seen_ < names.size(); ++loads_seen_) {
    // Flushed first so that the note stands after the frames that ran before the load.
    flush_frames();
    line("# scene loaded: " + names[loads_seen_] + " (" + when + ")");
  }
}

void SessionRecorder::frame_completed() {
  if (!in_flight_) return;
  in_flight_ = false;
  ++frames_;
  const auto& names = loads_->names;
  // Frames spent loading are left out of pending_, including the one in which the scene appears,
  // or the replay would run them twice. The search starts at loads_seen_ to ignore earlier loads,
  // so it must come before note_loads moves that index on.
  if (in_load_) {
    // The `load` line runs the frames up to the one in which its scene is live.
    if (std::find(names.begin() + static_cast<std::ptrdiff_t>(loads_seen_), names.end(), load_scene_) !=
        names.end())
      in_load_ = false;
  } else {
    ++pending_;
  }
  note_loads("in frame " + std::to_string(frames_));
  if (pending_ >= kFramesPerLine) flush_frames();
  // A crash in the next frame keeps the frames completed until then.
  std::string tail = pending_ > 0 ? "frames " + std::to_string(pending_) + "\n" : "";
  file_.set_crash_tail(tail + "# the recording ends here: the game crashed\n");
}

// Wraps the callbacks already set and runs them first, so input fed by the caller's before_step is
// still captured while input fed by its on_frame is not. Both wrappers hold this, so the recorder
// must outlive their use.
void SessionRecorder::attach(std::function<void(int)>& on_frame, std::function<void(int)>& before_step) {
  on_frame = [this, own = std::move(on_frame)](int frame) {
    if (own) own(frame);
    input_begins();
  };
  before_step = [this, own = std::move(before_step)](int frame) {
    if (own) own(frame);
    input_ends();
  };
}

void SessionRecorder::finish() {
  if (finished_) return;
  // Counts the last frame, which no further input_begins will close.
  frame_completed();
  finished_ = true;
  capturing_ = false;
  flush_frames();
  line("# the session ended after " + std::to_string(frames_) + " frames; the replay checks where it got");
  if (!Engine::exists()) {  // nothing left to check
    file_.set_crash_tail("");
    file_.close();
    return;
  }
  // The watcher holds this and must not stay registered once the session is over.
  input().watch_feeds({});
  line("expect scene == " + quoted(Engine::get().active_scene_name()));
  for (const std::string& text : checks_) {
    Reading r;
    try {
      r = read_target(parse_target(text), {});
    } catch (const ScriptError&) {
      continue;  // a name this build does not have
    }
    if (!r.found) continue;
    const Value& v = r.value;
    if (v.kind == Value::Kind::List) continue;
    // 2.5 is written with ~=, which allows the default tolerance; 3 and non-numbers are written
    // with ==.
    bool fraction = v.kind == Value::Kind::Number && v.number != std::floor(v.number);
    line("expect " + text + (fraction ? " ~= " : " == ") + show(v));
  }
  // A store that failed is checked for what it kept, which a replay on a working store
  // need not match; one that cannot be read now is not checked at all (it would read empty).
  const int failed = store_failures().count - failures_at_start_;
  if (failed > 0)
    line("# the store failed " + std::to_string(failed) + (failed == 1 ? " time" : " times") +
         " during the session: the checks below are of what it kept");
  const std::vector<Store::Entry> end = prefs().entries();
  // A further rise in the count means the read just made failed. Going on would turn each starting
  // key into a false expectation that it is gone.
  if (store_failures().count - failures_at_start_ != failed) {
    line("# the store could not be read at the end: it is not checked");
    file_.set_crash_tail("");
    file_.close();
    return;
  }
  std::vector<std::string> end_keys;
  for (const Store::Entry& e : end) {
    end_keys.push_back(e.key);
    line(e.is_int ? "expect prefs-int " + quoted(e.key) + " == " + std::to_string(e.int_value)
                  : "expect prefs-string " + quoted(e.key) + " == " + quoted(e.text));
  }
  // Keys present at the start but missing now were deleted during the session, so the replay must
  // delete them too.
  for (const std::string& k : start_keys_)
    if (std::find(end_keys.begin(), end_keys.end(), k) == end_keys.end())
      line("expect prefs-has " + quoted(k) + " == false");
  // Cleared before closing, since the session ended normally and the crash note no longer applies.
  file_.set_crash_tail("");
  file_.close();
}

}  // namespace kx::scenario
