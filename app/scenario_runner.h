// Runs scenarios: `korvantix scenario FILE [--data-dir DIR] [--seed N]`.
//
// A run starts from a fresh engine with every static field at its class default, time
// scale 1, frame time 1/60 s, the seed (1 unless given), the network reachable, a screen
// of 1280 x 720 pixels, the developer test keys on (kx::Input::test_keys), no scene loaded
// and an empty data directory of its own (a new temporary folder, removed afterwards,
// unless --data-dir names one).
//
// A scenario file is read whole and may hold at most 1 MiB; a folder or a larger file (a
// device such as /dev/zero included) is a script error.
//
// Output: each failed expectation prints its file and line, the target, the expected and
// the actual value; a script error prints file, line and reason and stops the run; the
// last line is `scenario: P passed, F failed`. Exit status 0 when every expectation
// held, 1 when any failed, 2 for a script error.
//
// Frames are headless and fast; while an HTTP request is under way each frame also waits
// 2 ms of real time, so that `until ... within SECONDS` over a few seconds of frames
// covers a round trip to a local server.
//
// Counting: every expect is one expectation, and so is every until (it fails when its
// time runs out; the run then goes on) and every open-reminder (it fails when the tray
// holds no such reminder).
//
// The store: it is opened before the first line, and one that cannot be opened ends the run
// with its path, the reason and exit status 1. A store failure during the run prints
// `FILE:LINE: store failed: REASON` with the line that was running, shows the game's notice
// (engine/ui/notice.h) and makes the exit status at least 1; the run goes on.
//
// A session recording (`korvantix play --record`, first line kRecordingHeader) is an
// ordinary scenario; the one thing read differently is a last line without its newline,
// which the recording's writer did not finish: it is left out, with a note, and the run
// goes up to the last complete frame.
//
// The services' commands: `setting NAME "VALUE"` sets a setting for the run;
// `serve-config DIR [SECONDS]` serves DIR (beside the scenario, in the working folder or
// the source tree) on a free loopback port for the rest of the run, optionally answering
// SECONDS late, and points the settings config_host and push_endpoint at it (so it comes
// before `load 0`); `open-reminder ["ID"]` opens the newest reminder of the device's tray,
// or the one with that id, as the player would.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/scenario_script.h"
#include "app/scenario_values.h"
#include "app/serve_config.h"
#include "engine/core/log.h"

namespace kx {
class Engine;
class StoreError;
}  // namespace kx

namespace kx::scenario {

struct RunOptions {
  std::string file;
  std::string data_dir;  // empty: a fresh temporary folder
  uint64_t seed = 1;
  LogLevel log_level = LogLevel::Warning;
  // Advances the running engine one frame in place of its headless step (a window that
  // shows the run); false stops the run there. Empty: headless.
  std::function<bool()> frame;
  // Called when the run has ended, while its engine still exists (the window that showed it
  // closes here).
  std::function<void()> ended;
};

// Reads, parses and runs a scenario file; returns the exit status.
int run_scenario_file(const RunOptions& options, std::ostream& out);

// One headless frame; while an HTTP request is under way it first waits 2 ms of real time.
void step_headless(Engine& engine);

// The start state on a fresh engine (statics already reset): seed, frame time 1/60 s, time
// scale 1, network reachable, screen 1280 x 720, test keys on, autopilot off.
void apply_start_state(Engine& engine, uint64_t seed);

// What the game shows when its store fails during play (scenarios and `play` alike): the
// notice (engine/ui/notice.h) with the reason.
void show_store_failure(const StoreError& e);

class Runner {
 public:
  Runner(Engine& engine, const Script& script, std::ostream& out);

  // Runs every command; returns 0, 1 or 2 as the exit status (without printing the summary).
  // A run stopped by its frame driver notes the line it stopped at and returns 1: what
  // follows was not checked.
  int run();
  // Frames go through `frame` instead of the engine's headless step (RunOptions::frame).
  void set_frame_driver(std::function<bool()> frame) { frame_ = std::move(frame); }
  int passed() const { return passed_; }
  int failed() const { return failed_; }
  int frames_run() const { return frames_; }
  // The line of the command running now (0 before the first).
  int line() const { return line_; }
  const Variables& variables() const { return vars_; }
  // `scenario: P passed, F failed`
  std::string summary() const;

 private:
  void run_block(const std::vector<Command>& block);
  void execute(const Command& c);
  void step();
  void check_draws();
  void steps(long long n);
  void load(const std::string& what);
  void tap(const std::string& path);
  void serve_config(const Command& c);
  void open_reminder(const Command& c);
  std::string find_folder(const std::string& path) const;
  // Where a relative path may be: beside the scenario, in the working folder, in the
  // source tree.
  std::vector<std::filesystem::path> places(const std::string& path) const;
  void expect(const Command& c);
  void until(const Command& c);
  bool condition_now(const Condition& c);  // strict: a target that names nothing is an error
  std::string find_scene_file(const std::string& path) const;
  double number(const Expr& e, const char* what);
  void report_failure(const Command& c, const char* heading, const Condition& cond, const std::string& actual,
                      const std::string& expected);

  // The scenes that became live since the runner started, in order. Shared with the
  // engine's scene-loaded callback, which outlives the runner.
  struct LoadWatch {
    std::vector<std::string> loaded;
  };
  std::shared_ptr<LoadWatch> watch_ = std::make_shared<LoadWatch>();

  std::function<bool()> frame_;
  std::unique_ptr<ConfigServer> server_;
  Engine& engine_;
  const Script& script_;
  std::ostream& out_;
  Variables vars_;
  int passed_ = 0, failed_ = 0, frames_ = 0;
  int line_ = 0;
};

}  // namespace kx::scenario
