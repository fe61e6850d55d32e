/*
 * Runs a parsed scenario against a fresh engine and turns the result into an exit status.
 * run_scenario_file reads and parses the text, opens the store in the chosen data folder, then
 * builds an Engine and a Runner. The Runner walks the command tree: run_block hands commands to
 * execute, which calls run_block again for the bodies of if, while and repeat. Commands that need
 * time to pass go through Runner::step, which advances one frame and then checks the queued draws.
 * Failed expectations are only counted, while script faults travel as exceptions up to
 * Runner::run. Teardown order matters: runner, engine, store, then the folder the store lives in.
 */
#include "app/scenario_runner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/scenario_parser.h"
#include "app/targets.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/platform/http.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/services/push.h"
#include "engine/services/services_store.h"
#include "engine/store/store.h"
#include "engine/ui/notice.h"
#include "engine/ui/ui.h"

namespace kx::scenario {

namespace fs = std::filesystem;

namespace {

// Stops a while whose condition never turns false, which would otherwise hang the run.
constexpr int kMaxWhileRounds = 10000;
constexpr auto kNetworkFrameNap = std::chrono::milliseconds(2);
// Bounds the wait in Runner::load; at the default 1/60 s per frame this is about 167 s of frame
// time.
constexpr int kMaxLoadFrames = 10000;
// In seconds of frame time, not real time: at 1/60 s per frame an until without a limit gets 3600
// frames.
constexpr double kDefaultWithin = 60;
// Scenarios are hand-written lines, a few KiB each; this is far beyond any of them.
constexpr size_t kMaxScenarioBytes = 1024 * 1024;
// The widest screen side a window can have (the window's own limit).
constexpr long long kMaxScreen = 16384;

// Result of evaluating a condition once. When `found` is false, `holds` stays false and `actual`
// carries the reason in `absent`, but `expected` and `tolerance` are still filled in for the
// failure message.
struct Outcome {
  bool found = true;
  bool holds = false;
  Reading actual;
  Value expected;
  double tolerance = kDefaultTolerance;
};

// Evaluates both sides and compares them without judging a missing target: expect, if and while
// make that an error, while until treats it as not holding yet.
Outcome evaluate_condition(const Condition& c, const Variables& vars) {
  Outcome o;
  if (c.left_is_value)
    o.actual.value = evaluate(c.left_value, vars);
  else
    o.actual = read_target(c.target, vars);
  // The right side and the tolerance are evaluated before the check for a missing target, so a
  // fault in them is reported even while the target names nothing.
  o.expected = evaluate(c.right, vars);
  if (c.tolerance) {
    Value t = evaluate(*c.tolerance, vars);
    if (t.kind != Value::Kind::Number) throw ScriptError("a tolerance must be a number, not " + show(t));
    o.tolerance = t.number;
  }
  if (!o.actual.found) {
    o.found = false;
    return o;
  }
  // The names of the left side's enum go along, so the comparison can relate an enum reading to a
  // name as well as to a number.
  o.holds = compare(o.actual.value, c.op, o.expected, o.tolerance, o.actual.enum_names());
  return o;
}

std::string left_text(const Condition& c) {
  return c.left_is_value ? c.left_value.text : c.target.text;
}

// The tolerance is shown just for Approx, and it is the one really used, so the default appears
// when the script gave none.
std::string expected_text(const Condition& c, const Outcome& o) {
  std::string s = std::string(op_text(c.op)) + " " + show(o.expected);
  if (c.op == Op::Approx) {
    std::ostringstream t;
    t << o.tolerance;
    s += " +- " + t.str();
  }
  return s;
}

// The "nothing" branch serves until, whose time can run out while the target is still absent;
// expect throws before it gets here.
std::string actual_text(const Outcome& o) {
  if (!o.found) return "nothing (" + o.actual.absent + ")";
  return show(o.actual.value, o.actual.enum_names());
}

// Objects held in variables are kept by path: the object itself may be gone when $NAME is used.
Value detached(const Value& v) {
  if (v.kind == Value::Kind::Object || v.kind == Value::Kind::Component) return Value::of(v.object->path());
  // Lists are copied and converted item by item, nested lists included: a list of an object and 3
  // becomes a list of that object's path and 3.
  if (v.kind == Value::Kind::List) {
    Value out = v;
    for (auto& item : out.list) item = detached(item);
    return out;
  }
  return v;
}

// True when the two are the same object or one is an ancestor of the other. A button and the label
// inside it are related whichever of them was hit; two siblings under one parent are not.
bool related(const Object* a, const Object* b) {
  for (const Object* p = a; p; p = p->parent_object())
    if (p == b) return true;
  for (const Object* p = b; p; p = p->parent_object())
    if (p == a) return true;
  return false;
}

// Removes the temporary data folder of a run when the run ends, however it ends.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvantix-scenario-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer that ends in a null
    // character.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary data folder in " + pattern);
    path_ = buf.data();
  }
  ~TemporaryFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor; whatever
    // could not be removed stays behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reads a scenario file whole into `text`; returns why it cannot, or "". Devices and pipes
// are read as far as the limit too, so /dev/zero is refused like any file too long.
std::string read_scenario_text(const std::string& file, std::string& text) {
  std::error_code ec;
  // Checked before opening, because on some platforms a stream opens a folder without complaint
  // and fails only when read.
  if (fs::is_directory(file, ec)) return "a folder, not a scenario file";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the scenario file";
  // One byte more than the limit tells a file that just fits from one that is too long: 1048576
  // bytes are accepted, and reading 1048577 means refusal.
  text.resize(kMaxScenarioBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's eof and fail bits in normal use, so only
  // bad() counts as a read error here.
  if (in.bad()) return "cannot read the scenario file";
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScenarioBytes)
    return "the scenario file is larger than " + std::to_string(kMaxScenarioBytes / 1024) +
           " KiB; a scenario is a text file of commands";
  return "";
}

}  // namespace

void show_store_failure(const StoreError& e) {
  // The notice is shown only while an engine exists; without one this does nothing.
  if (Engine::exists())
    show_notice(std::string("Progress could not be saved.\n") + e.what() + "\nTap to hide.");
}

void apply_start_state(Engine& engine, uint64_t seed) {
  engine.random().seed(seed);
  // Queued values would be handed to the next draws whatever the seed is, so the queue is emptied
  // along with seeding.
  engine.random().clear_queue();
  engine.headless_frame_time = 1.0f / 60.0f;
  engine.clock().time_scale = 1;
  set_headless(true);
  set_network_reachable(true);
  input().set_screen_size({1280, 720});
  input().test_keys = true;
  if (Autopilot::on()) Autopilot::set(false);
}

Runner::Runner(Engine& engine, const Script& script, std::ostream& out)
    : engine_(engine), script_(script), out_(out) {
  // The callback stays registered with the engine after the runner is gone. It holds a weak
  // pointer, so a scene loaded after that finds nothing to lock and is ignored.
  std::weak_ptr<LoadWatch> watch = watch_;
  engine_.on_scene_loaded([watch](Scene& s) {
    if (auto w = watch.lock()) w->loaded.push_back(s.load_name());
  });
}

std::string Runner::summary() const {
  return "scenario: " + std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed";
}

namespace {
// Thrown by a step when the frame driver stops the run.
struct Stopped {};
}  // namespace

// Stopped is no std::exception and has its own handler. ScriptError is a std::runtime_error, so
// its handler must stand before the general one or its own line number would be lost. A stopped
// run returns 1 even when every expectation so far held.
int Runner::run() {
  try {
    run_block(script_.commands);
  } catch (const Stopped&) {
    out_ << script_.file << ":" << line_
         << ": note: the run was stopped here; what follows was not checked\n";
    return 1;
  } catch (const ScriptError& e) {
    // An error that carries a line wins over the running command: a misfit draw names the line
    // that queued it, not the one that ran the frame.
    out_ << script_.file << ":" << (e.line ? e.line : line_) << ": error: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    out_ << script_.file << ":" << line_ << ": error: " << e.what() << "\n";
    return 2;
  }
  return failed_ ? 1 : 0;
}

void Runner::run_block(const std::vector<Command>& block) {
  for (const Command& c : block) execute(c);
}

void step_headless(Engine& engine) {
  // Headless frames run far faster than real time; while a request is on the wire each
  // frame gives the network a moment, so a few seconds of frames also cover the answer.
  if (http_pending() > 0) std::this_thread::sleep_for(kNetworkFrameNap);
  engine.step();
}

// Runner code advances frames only through here, so the frame driver, the frame count and the draw
// check apply to each of them. A frame the driver refuses is not counted.
void Runner::step() {
  if (!frame_)
    step_headless(engine_);
  else if (!frame_())
    throw Stopped{};
  ++frames_;
  check_draws();
}

// A queued value that did not fit the draw that took it is the script's fault, at the line
// that queued it.
void Runner::check_draws() {
  if (std::optional<Random::Misfit> m = engine_.random().take_misfit())
    throw ScriptError(Random::describe(*m) + " (queued with draws)", m->source);
}

void Runner::steps(long long n) {
  for (long long i = 0; i < n; ++i) step();
}

double Runner::number(const Expr& e, const char* what) {
  Value v = evaluate(e, vars_);
  if (v.kind != Value::Kind::Number)
    throw ScriptError(std::string(what) + " must be a number, not " + show(v));
  return v.number;
}

void Runner::report_failure(const Command& c, const char* heading, const Condition& cond,
                            const std::string& actual, const std::string& expected) {
  out_ << script_.file << ":" << c.line << ": " << heading << ": " << c.text << "\n"
       << "    target:   " << left_text(cond) << "\n"
       << "    expected: " << expected << "\n"
       << "    actual:   " << actual << "\n";
}

// Used by if and while. It changes neither count, so a false condition here is no failure.
bool Runner::condition_now(const Condition& c) {
  Outcome o = evaluate_condition(c, vars_);
  if (!o.found) throw ScriptError(left_text(c) + " names nothing: " + o.actual.absent);
  return o.holds;
}

// A false expectation is reported and the run goes on; a target that names nothing is a script
// error and ends it.
void Runner::expect(const Command& c) {
  Outcome o = evaluate_condition(c.condition, vars_);
  if (!o.found) throw ScriptError(left_text(c.condition) + " names nothing: " + o.actual.absent);
  if (o.holds) {
    ++passed_;
    return;
  }
  ++failed_;
  report_failure(c, "expectation failed", c.condition, actual_text(o), expected_text(c.condition, o));
}

void Runner::until(const Command& c) {
  double limit = c.within ? number(*c.within, "within") : kDefaultWithin;
  if (limit < 0) throw ScriptError("within cannot be negative");
  double dt = engine_.headless_frame_time;
  // Rounds up to whole frames, so part of a frame counts as a full one: 0.02 s at 1/60 s is 1.2
  // frames and gives 2. Taking off 1e-6 first keeps a quotient a hair above a whole number from
  // adding a frame.
  long long max_frames = static_cast<long long>(std::ceil(limit / dt - 1e-6));
  // The condition is tested before the first frame and again after each one. `within 0` therefore
  // tests once and runs no frame, and a limit of 3600 frames allows 3601 tests.
  for (long long n = 0;; ++n) {
    Outcome o = evaluate_condition(c.condition, vars_);
    if (o.found && o.holds) {
      ++passed_;
      return;
    }
    if (n >= max_frames) {
      ++failed_;
      std::ostringstream heading;
      heading << "until did not hold within " << limit << " s";
      report_failure(c, heading.str().c_str(), c.condition, actual_text(o), expected_text(c.condition, o));
      return;
    }
    step();
  }
}

// The order is the order of preference, since the finders return the first match: a file beside
// the scenario hides one of the same name in the source tree. An absolute path is tried only as it
// stands.
std::vector<fs::path> Runner::places(const std::string& path) const {
  fs::path p(path);
  std::vector<fs::path> candidates;
  if (p.is_absolute()) {
    candidates.push_back(p);
  } else {
    candidates.push_back(fs::path(script_.file).parent_path() / p);
    candidates.push_back(fs::current_path() / p);
#ifdef KX_SOURCE_DIR
    candidates.push_back(fs::path(KX_SOURCE_DIR) / p);
#endif
  }
  return candidates;
}

std::string Runner::find_scene_file(const std::string& path) const {
  for (auto& c : places(path)) {
    // With the error_code form, a candidate that cannot be examined counts as not being there, and
    // the search moves on.
    std::error_code ec;
    if (fs::is_regular_file(c, ec)) return c.string();
  }
  return {};
}

std::string Runner::find_folder(const std::string& path) const {
  for (auto& c : places(path)) {
    std::error_code ec;
    if (fs::is_directory(c, ec)) return c.string();
  }
  return {};
}

void Runner::serve_config(const Command& c) {
  if (server_) throw ScriptError("serve-config: a folder is already served in this run");
  std::string folder = find_folder(c.word);
  if (folder.empty())
    throw ScriptError("serve-config: no folder \"" + c.word +
                      "\" (looked beside the scenario, in the working folder and the source tree)");
  ConfigServer::Options o;
  o.folder = folder;
  if (!c.args.empty()) {
    o.delay = number(c.args[0], "a delay");
    // Written as a negated comparison so that a NaN delay is refused too.
    if (!(o.delay >= 0) || o.delay > 600) throw ScriptError("serve-config: the delay is 0 to 600 seconds");
  }
  try {
    // The server belongs to the runner and keeps answering until the runner is destroyed.
    server_ = std::make_unique<ConfigServer>(o);
  } catch (const std::exception& e) {
    throw ScriptError(e.what());
  }
  // The addresses are known only once the server is up, so the settings are written last.
  set_setting("config_host", server_->url());
  set_setting("push_endpoint", server_->push_url());
}

// Counts as one expectation, like expect: a reminder that cannot be opened adds a failure and the
// run continues.
void Runner::open_reminder(const Command& c) {
  std::string why;
  auto* push = system<PushClient>();
  if (push && push->open(c.word, &why)) {
    ++passed_;
    return;
  }
  ++failed_;
  out_ << script_.file << ":" << c.line << ": open-reminder failed: " << (push ? why : "no push client")
       << "\n";
}

// Takes a scene file (a name ending in .json), a build index (digits only) or a scene name from
// the build list. A scene file loads directly and returns without running frames here; the other
// two run frames until the scene is live.
void Runner::load(const std::string& what) {
  if (what.size() > 5 && what.compare(what.size() - 5, 5, ".json") == 0) {
    std::string file = find_scene_file(what);
    if (file.empty())
      throw ScriptError("no scene file \"" + what +
                        "\" (looked beside the scenario, in the working folder and the source tree)");
    try {
      engine_.load_scene_file(file, fs::path(file).stem().string());
    } catch (const LoadError& e) {
      throw ScriptError(std::string("scene file failed to load: ") + e.what());
    }
    return;
  }
  const auto& list = engine_.build_list();
  std::string name;
  // Digits are read as an index before names are looked at, so a scene named "3" cannot be reached
  // by that name.
  bool digits = !what.empty() && what.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    // A number too large for strtoul comes back as its largest value, which the range check below
    // then refuses.
    size_t i = std::strtoul(what.c_str(), nullptr, 10);
    if (i >= list.size())
      throw ScriptError("no scene at build index " + what + " (the build list has " +
                        std::to_string(list.size()) + ")");
    name = list[i];
  } else {
    if (engine_.build_index_of(what) < 0) {
      std::string names;
      for (auto& n : list) names += (names.empty() ? "" : ", ") + n;
      throw ScriptError("no scene \"" + what + "\" in the build list (" + names + ")");
    }
    name = what;
  }
  // Frames run until this scene is live; it may itself ask for the next one as it starts,
  // which must not run yet.
  std::string failure = "scene \"" + name + "\" failed to load";
  // Both counts are taken before the load is requested, so a failure or a load of the same scene
  // earlier in the run is not taken for this one.
  size_t failures_before = log().count(failure);
  size_t loads_before = watch_->loaded.size();
  // Looks through every load since the request, not just the last, because the wanted scene may
  // already have been followed by another.
  auto live = [&] {
    for (size_t i = loads_before; i < watch_->loaded.size(); ++i)
      if (watch_->loaded[i] == name) return true;
    return false;
  };
  // Throws with the best reason at hand: the newest log line about this failure, else the name of
  // the scene that was loaded instead, else the plain failure text.
  auto fail = [&] {
    std::string why;
    for (auto it = log().lines().rbegin(); it != log().lines().rend(); ++it)
      if (it->find(failure) != std::string::npos) {
        why = *it;
        break;
      }
    if (why.empty() && watch_->loaded.size() > loads_before)
      why =
          "scene \"" + name + "\" was not loaded: the game loaded \"" + watch_->loaded.back() + "\" instead";
    throw ScriptError(why.empty() ? failure : why);
  };
  engine_.load_scene(what);
  // Tested before stepping, so a scene that is live at once costs no frame.
  for (int n = 0; !live(); ++n) {
    if (n >= kMaxLoadFrames) throw ScriptError("scene \"" + name + "\" did not finish loading");
    step();
    if (log().count(failure) > failures_before) fail();
    // With no scene change pending and the scene not live, more frames would bring nothing. live()
    // is asked again because a successful load also leaves nothing pending.
    if (!live() && !engine_.scene_change_pending()) fail();
  }
}

void Runner::tap(const std::string& path) {
  Object* o = find_object(path);
  if (!o) throw ScriptError("tap: no object at \"" + path + "\"");
  std::optional<Vec2> at = ui_screen_center(*o);
  if (!at) throw ScriptError("tap: " + path + " is not a user-interface element under a canvas");
  // The touch goes where a finger would; say so when something else is on top there.
  Object* hit = ui_hit_test(*at);
  // This is only a note: the touch is still sent, and the script's later expectations decide
  // whether it worked.
  if (!hit || !related(hit, o))
    out_ << script_.file << ":" << line_ << ": note: the tap at (" << at->x << ", " << at->y << ") lands on "
         << (hit ? "\"" + hit->path() + "\"" : std::string("no element that takes touches")) << "\n";
  // Picks the lowest finger not already down, so a tap does not disturb a touch the script is
  // holding: with finger 0 down, the tap uses finger 1.
  int finger = 0;
  while (input().finger_down(finger)) ++finger;
  // Press and release each get their own frame, so the game sees the finger down for one frame
  // before it lifts.
  input().feed_touch_down(finger, *at);
  step();
  input().feed_touch_up(finger);
  step();
}

void Runner::execute(const Command& c) {
  // Set before anything runs, since store failures, notes and errors without a line of their own
  // are reported at line_.
  line_ = c.line;
  using Kd = Command::Kind;
  try {
    switch (c.kind) {
      case Kd::Seed: {
        // A negative seed is accepted and wraps around: -1 seeds with 18446744073709551615.
        long long s = whole_number(evaluate(c.args[0], vars_), "a seed");
        engine_.random().seed(static_cast<uint64_t>(s));
        break;
      }
      case Kd::Draws:
        // The line goes along with each value because the draw that takes it may come many
        // commands later.
        for (auto& e : c.args) engine_.random().queue(number(e, "a draw"), c.line);
        break;
      case Kd::FrameTime: {
        double t = number(c.args[0], "the frame time");
        // `!(t > 0)` also refuses NaN. The value must stay above 0 because wait and until divide
        // by it.
        if (!(t > 0) || t > 1) throw ScriptError("the frame time must be above 0 and at most 1 second");
        engine_.headless_frame_time = static_cast<float>(t);
        break;
      }
      case Kd::PrefsInt: {
        long long v = whole_number(evaluate(c.args[0], vars_), "a prefs-int value");
        // Checked while still 64 bits wide: 2147483648 is refused rather than wrapped by the cast.
        if (v < INT32_MIN || v > INT32_MAX) throw ScriptError("a prefs-int value must fit in 32 bits");
        prefs().set_int(c.word, static_cast<int32_t>(v));
        break;
      }
      case Kd::PrefsString: {
        Value v = evaluate(c.args[0], vars_);
        if (v.kind != Value::Kind::String) throw ScriptError("prefs-string takes a string in double quotes");
        prefs().set_string(c.word, v.text);
        break;
      }
      case Kd::PrefsDelete:
        prefs().remove(c.word);
        break;
      case Kd::Load:
        load(c.word);
        break;
      case Kd::Frames: {
        long long n = whole_number(evaluate(c.args[0], vars_), "a frame count");
        if (n < 0) throw ScriptError("a frame count cannot be negative");
        steps(n);
        break;
      }
      case Kd::Wait: {
        double s = number(c.args[0], "a wait");
        if (s < 0) throw ScriptError("a wait cannot be negative");
        // Rounds up to whole frames as until does: a wait of 1 s at 1/60 s runs 60 frames, and a
        // wait of 0 runs none.
        steps(static_cast<long long>(std::ceil(s / engine_.headless_frame_time - 1e-6)));
        break;
      }
      case Kd::Until:
        until(c);
        break;
      case Kd::Call: {
        std::vector<Value> args;
        for (auto& e : c.args) args.push_back(evaluate(e, vars_));
        call_target(c.target, c.word, args, vars_);
        break;
      }
      case Kd::Set:
        write_target(c.target, evaluate(c.args[0], vars_), vars_);
        break;
      case Kd::Expect:
        expect(c);
        break;
      case Kd::Let: {
        Value v;
        if (c.has_target) {
          Reading r = read_target(c.target, vars_);
          // let needs a value to store, so an absent target is an error here, while print just
          // writes "nothing" with the reason.
          if (!r.found) throw ScriptError(c.target.text + " names nothing: " + r.absent);
          v = r.value;
        } else {
          v = evaluate(c.args[0], vars_);
        }
        vars_[c.word] = detached(v);
        break;
      }
      case Kd::Print: {
        if (c.has_target) {
          Reading r = read_target(c.target, vars_);
          out_ << c.target.text << " = "
               << (r.found ? show(r.value, r.enum_names()) : "nothing (" + r.absent + ")") << "\n";
        } else {
          out_ << c.args[0].text << " = " << show(evaluate(c.args[0], vars_)) << "\n";
        }
        break;
      }
      case Kd::If:
        if (condition_now(c.condition)) run_block(c.body);
        break;
      case Kd::While: {
        int rounds = 0;
        while (condition_now(c.condition)) {
          // The count rises only after the condition has held, so 10000 rounds may run and the
          // attempt at one more throws.
          if (++rounds > kMaxWhileRounds)
            throw ScriptError("while ran " + std::to_string(kMaxWhileRounds) + " times without ending",
                              c.line);
          run_block(c.body);
          // The body has moved line_ to its own commands; this puts it back so that trouble while
          // testing the condition again is reported at the while.
          line_ = c.line;
        }
        break;
      }
      case Kd::Repeat: {
        long long n = whole_number(evaluate(c.args[0], vars_), "a repeat count");
        if (n < 0) throw ScriptError("a repeat count cannot be negative");
        for (long long i = 0; i < n; ++i) run_block(c.body);
        break;
      }
      case Kd::Tap:
        tap(c.word);
        break;
      case Kd::TouchDown:
      case Kd::TouchMove: {
        int id = static_cast<int>(whole_number(evaluate(c.args[0], vars_), "a finger id"));
        Vec2 p{static_cast<float>(number(c.args[1], "x")), static_cast<float>(number(c.args[2], "y"))};
        // No frame runs for touch-down, touch-move or touch-up, so a script can set several
        // fingers before the next frame.
        if (c.kind == Kd::TouchDown) {
          input().feed_touch_down(id, p);
        } else {
          input().feed_touch_move(id, p);
        }
        break;
      }
      case Kd::TouchUp:
        input().feed_touch_up(static_cast<int>(whole_number(evaluate(c.args[0], vars_), "a finger id")));
        break;
      case Kd::KeyDown:
        input().feed_key_down(c.word);
        break;
      case Kd::KeyUp:
        input().feed_key_up(c.word);
        break;
      case Kd::KeyPress:
        input().feed_key_down(c.word);
        // As with a tap, a frame runs with the key down and another after its release.
        step();
        input().feed_key_up(c.word);
        step();
        break;
      case Kd::Axis:
        input().feed_axis(c.word, static_cast<float>(number(c.args[0], "an axis value")));
        break;
      case Kd::Stick: {
        Object* o = find_object(c.word);
        if (!o) throw ScriptError("stick: no object at \"" + c.word + "\"");
        auto* control = o->get_component<TouchControl>();
        if (!control) throw ScriptError("stick: " + o->path() + " has no Joystick or Touchpad");
        double x = number(c.args[0], "x"), y = number(c.args[1], "y");
        if (std::fabs(x) > 1 || std::fabs(y) > 1) throw ScriptError("stick values are each in [-1, 1]");
        // Both values at 0 let go of the control instead of holding it at its centre.
        if (x == 0 && y == 0)
          control->release();
        else
          control->hold({static_cast<float>(x), static_cast<float>(y)});
        break;
      }
      case Kd::Network:
        set_network_reachable(c.on);
        break;
      case Kd::Autopilot:
        Autopilot::set(c.on);
        break;
      case Kd::Scroll:
        input().feed_scroll(static_cast<float>(number(c.args[0], "a scroll")));
        break;
      case Kd::Screen: {
        long long w = whole_number(evaluate(c.args[0], vars_), "a screen width");
        long long h = whole_number(evaluate(c.args[1], vars_), "a screen height");
        if (w < 1 || h < 1 || w > kMaxScreen || h > kMaxScreen)
          throw ScriptError("the screen is from 1 to " + std::to_string(kMaxScreen) + " pixels each way");
        input().set_screen_size({static_cast<float>(w), static_cast<float>(h)});
        break;
      }
      case Kd::TestKeys:
        input().test_keys = c.on;
        break;
      case Kd::Setting: {
        Value v = evaluate(c.args[0], vars_);
        if (v.kind != Value::Kind::String)
          throw ScriptError("setting takes its value as a string in double quotes");
        if (!valid_setting_name(c.word))
          throw ScriptError("\"" + c.word + "\" is not a setting name (letters, digits, '_', '.', '-')");
        set_setting(c.word, v.text);
        break;
      }
      case Kd::ServeConfig:
        serve_config(c);
        break;
      case Kd::OpenReminder:
        open_reminder(c);
        break;
    }
    check_draws();  // commands that call the game (call, set, tap) may draw at once
  } catch (ScriptError& e) {
    // The innermost command fills in the line first, so an if, while or repeat around it leaves
    // that line alone. The exception is caught by reference, so the rethrown one carries the
    // change.
    if (!e.line) e.line = c.line;
    throw;
  }
}

int run_scenario_file(const RunOptions& options, std::ostream& out) {
  // Every return below goes through here, so the closing count line is printed even when no
  // command ran.
  auto finish = [&](int status, int passed, int failed) {
    out << "scenario: " << passed << " passed, " << failed << " failed" << std::endl;
    return status;
  };
  std::string text;
  if (std::string why = read_scenario_text(options.file, text); !why.empty()) {
    out << options.file << ": error: " << why << "\n";
    return finish(2, 0, 0);
  }
  Script script;
  try {
    script = parse_script(text, options.file);
  } catch (const ScriptError& e) {
    out << options.file << ":" << e.line << ": error: " << e.what() << "\n";
    return finish(2, 0, 0);
  }
  if (script.cut_line)
    out << options.file << ":" << script.cut_line
        << ": note: the recording ends in a line cut short, which is left out\n";

  // Declared outside the engine's block so that the folder outlives the engine and the store that
  // use it.
  std::unique_ptr<TemporaryFolder> temp;
  try {
    if (options.data_dir.empty()) {
      temp = std::make_unique<TemporaryFolder>();
      set_data_dir(temp->path());
    } else {
      set_data_dir(options.data_dir);
    }
    data_dir();  // makes the folder, or reports why it cannot
  } catch (const std::exception& e) {
    out << options.file << ": error: " << e.what() << "\n";
    return finish(2, 0, 0);
  }
  // The store opens before the first line: one that cannot be opened ends the run as it
  // ends the game.
  try {
    // Called for the opening alone; the results are not needed yet.
    prefs();
    services_store();
  } catch (const StoreError& e) {
    out << options.file << ": error: " << e.what() << "\n";
    // The data folder setting is cleared before the return destroys the temporary folder it may
    // point to.
    set_data_dir("");
    return finish(1, 0, 0);
  }

  int status, passed, failed;
  {
    // Statics go back to their defaults before the engine is built, so nothing left by an earlier
    // run in this process reaches it. The runner is declared after the engine and so is destroyed
    // before it.
    Registry::get().reset_statics();
    Engine engine;
    engine.log().set_level(options.log_level);
    apply_start_state(engine, options.seed);
    Runner runner(engine, script, out);
    // Starts the count from zero, so the check after the run sees only failures from here on.
    clear_store_failures();
    // A store failure is the game's, not the script's: the run goes on, and does not pass.
    on_store_failure([&](const StoreError& e) {
      out << options.file << ":" << runner.line() << ": store failed: " << e.what() << "\n";
      show_store_failure(e);
    });
    if (options.frame) runner.set_frame_driver(options.frame);
    status = runner.run();
    // The handler refers to the runner, which is destroyed at the end of this block, so it must be
    // removed first.
    on_store_failure(nullptr);
    // Raises only a passing status: a script error keeps its 2 even when the store failed as well.
    if (status == 0 && store_failures().count > 0) status = 1;
    passed = runner.passed();
    failed = runner.failed();
    // Must stay inside the block, because the callback is promised an engine that still exists.
    if (options.ended) options.ended();
  }
  // The engine is gone by now, so nothing of it can still write. The store is closed first, then
  // its folder is forgotten, and only then is a temporary folder deleted.
  close_prefs();
  set_data_dir("");
  temp.reset();
  return finish(status, passed, failed);
}

}  // namespace kx::scenario
