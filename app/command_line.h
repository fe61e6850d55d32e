// The korvantix command line (`korvantix play --help` lists the options and the controls):
//
//   korvantix play [--headless] [--mission N] [--autopilot] [--frames N] [--seed N]
//                  [--data-dir DIR] [--log-level LEVEL] [--test-keys] [--record FILE]
//                  [--set NAME=VALUE ...] [--open-reminder[=ID]] [window options]
//   korvantix play --replay FILE [--data-dir DIR] [--seed N] [--log-level LEVEL]
//                  [window options]
//   korvantix scenario FILE [--data-dir DIR] [--seed N] [--log-level LEVEL]
//   korvantix scenes
//   korvantix serve-config DIR [--port N] [--delay SECONDS] [--record-posts FILE]
//
// `play` opens a window on the first scene of the build list (or on mission N's scene)
// when a display is available; headless, or without a display, it runs N frames (600
// unless given) and reports what happened. `play --mission N` starts mission N as the menu
// would (the progress defaults first), in the window as headless. --test-keys switches on
// the developer test keys (kx::Input::test_keys; off in play unless given, always on in
// scenarios). Window options: --fullscreen, --width N,
// --height N, --size WxH, --screenshot FILE, --no-vsync, --no-audio, --fixed-step (every
// frame advances by the headless frame time, 1/60 s, whatever the machine's speed; see
// window.h). `play --record FILE` writes the session as a scenario that plays it again
// (app/session_recorder.h), in the window at the fixed step, or headless: there the
// frames of --frames, and --autopilot --mission N runs those frames too instead of playing
// to the end. `play --replay FILE` shows a scenario (a recording) in the window, or runs it
// headless without a display, as `scenario` does. `play --set NAME=VALUE` sets a setting
// for the run (engine/platform/settings.h: config_host, push_endpoint, ...), repeatable;
// `play --open-reminder[=ID]` opens the newest reminder of the device's tray (or the one
// with that id) as the player would. `scenario` runs a scenario file (see
// scenario_runner.h). `scenes` prints the build list, index and name per line.
// `serve-config` serves a folder of configuration documents and records push posts
// (serve_config.h).
//
// The game's store (engine/store/store.h) and the services' store
// (engine/services/services_store.h) are opened before anything is played. One that
// cannot be opened (corrupt, locked, read-only, no folder for it) ends the run at once with
// its path, the reason and exit status 1; the window first shows the message until it is
// tapped or closed. A store failure during play is shown on the screen as it happens and
// printed at the end, and turns an exit status of 0 into 1.
//
// Exit status: 0 done, 1 a failure (a lost mission with --autopilot, a store failure, a
// scene that did not load), 2 a wrong command line (with a usage line) or a script error.
#pragma once

namespace kx {

// Runs the command line as the executable does and returns its exit status.
int run_command_line(int argc, char** argv);

// Says that the process ends when run_command_line returns (the executable's main calls
// it): a headless `play` then ends the process itself once its stores are closed and its
// output written, without taking its engine apart first. Without it every run leaves the
// process as it found it (tests run command lines in their own process).
void end_process_after_run();

}  // namespace kx
