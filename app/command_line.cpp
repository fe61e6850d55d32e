/*
 * Turns the program's arguments into one run of the game or of a helper command and returns the
 * exit status. run_command_line answers help first, lets parse fill a CommandLine, rejects some
 * options that do not fit the command, and hands over to play, scenes, the scenario runner or the
 * configuration server. play builds the engine and opens the stores before it calls
 * play_with_store, which starts a scene or mission and steps it in a window or headless. A replay
 * leaves play at once and is driven by callbacks instead. The status comes back through
 * with_store_failures, which can still turn success into failure.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scenario_runner.h"
#include "app/serve_config.h"
#include "app/session_recorder.h"
#include "app/window_front.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/render/window.h"
#include "engine/services/push.h"
#include "engine/services/services_store.h"
#include "engine/store/store.h"
#include "engine/ui/notice.h"
#include "game/autopilot/autopilot.h"
#include "game/autopilot/autopilot_soldier.h"
#include "game/mission/Levelshandler.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"
#include "game/progress/Upgradepage.h"
#include "game/thirdperson/GameManager.h"

namespace {

const char* const kUsage =
    "usage: korvantix play [--headless] [--mission N] [--autopilot] [--frames N] [--seed N]\n"
    "                      [--data-dir DIR] [--log-level LEVEL] [--test-keys] [--fullscreen]\n"
    "                      [--size WxH] [--width N] [--height N] [--screenshot FILE] [--no-vsync]\n"
    "                      [--no-audio] [--fixed-step] [--record FILE] [--set NAME=VALUE ...]\n"
    "                      [--render-scale F] [--open-reminder[=ID]]\n"
    "       korvantix play --replay FILE [--data-dir DIR] [--seed N] [window options]\n"
    "       korvantix scenario FILE [--data-dir DIR] [--seed N] [--log-level LEVEL]\n"
    "       korvantix scenes\n"
    "       korvantix serve-config DIR [--port N] [--delay SECONDS] [--record-posts FILE]\n"
    "LEVEL is debug, info, warning, error or off. --test-keys turns on the developer test keys\n"
    "(T sends every soldier running, H makes the helicopter and the gunman fire); scenarios\n"
    "always have them. --record FILE writes the session as a scenario that replays it (the\n"
    "window then runs at the fixed step); --replay FILE shows one in the window.\n"
    "korvantix play --help lists the controls.\n";

// `korvantix play --help`: the options, then the controls with their default keys.
std::string play_help() {
  std::string out =
      "usage: korvantix play [options]\n"
      "Plays the game in a window when a display is available, else headless.\n"
      "\n"
      "Options:\n"
      "  --mission N        start in mission N instead of the menu\n"
      "  --autopilot        the built-in player plays (headless: mission N to its end)\n"
      "  --headless         no window: run --frames frames and report\n"
      "  --frames N         stop after N frames (headless default 600)\n"
      "  --seed N           seed of the game's random draws (default 1)\n"
      "  --data-dir DIR     where progress and settings are kept\n"
      "  --log-level LEVEL  debug, info, warning (default), error or off\n"
      "  --test-keys        developer test keys: T sends every soldier running, H makes\n"
      "                     the helicopter and the gunman fire\n"
      "  --fullscreen       start in full screen (F11 switches)\n"
      "  --size WxH         window size (default 1280x720); also --width N, --height N\n"
      "  --screenshot FILE  write the last frame as a PNG (with --frames)\n"
      "  --no-vsync         do not wait for the display's refresh\n"
      "  --render-scale F   draw the 3D view at F (0.25 to 1) of the window's size,\n"
      "                     stretched over it; the display stays sharp (default 1)\n"
      "  --no-audio         no sound device\n"
      "  --fixed-step       advance every frame by 1/60 s, waiting out the rest\n"
      "  --record FILE      write the session as a scenario that replays it\n"
      "  --replay FILE      show a recorded session in the window\n"
      "\n"
      "Controls (change them on the CONTROLS page of the settings or pause page):\n";
  // The rows are collected before anything is printed, because the width of the key column depends
  // on the longest of them.
  std::vector<std::pair<std::string, std::string>> rows{{"Mouse", "aim and look around"}};
  auto row = [&](const std::string& keys, const std::string& what) { rows.emplace_back(keys, what); };
  for (const kx::KeyAction& a : kx::KeyBindings::actions()) {
    std::string keys = kx::KeyBindings::key_label(a.default_key);
    for (const std::string& f : a.fixed) {
      std::string l = kx::KeyBindings::key_label(f);
      // Pad keys are left out because the game pad has its own rows below. A fixed key whose label
      // already occurs in the text so far is skipped too, so a key that is both default and fixed
      // is listed once.
      if (f.starts_with("pad ") || keys.find(l) != std::string::npos) continue;
      keys += ", " + l;
    }
    row(keys, a.description);
  }
  row("F11", "full screen on or off");
  row("Game pad", "left stick moves, right stick aims, right trigger fires,");
  row("", "left trigger zooms, X reloads, Y throws, B crouches,");
  row("", "the d-pad changes posts, Start pauses");
  // The key column is as wide as its longest entry plus two spaces. With a longest entry of 8
  // characters, "F11" is followed by 8 + 2 - 3 = 7 spaces. Rows with an empty first column
  // continue the description above them.
  size_t width = 0;
  for (auto& [keys, what] : rows) width = std::max(width, keys.size());
  for (auto& [keys, what] : rows)
    out += "  " + keys + std::string(width + 2 - keys.size(), ' ') + what + "\n";
  return out;
}

// Returns the status as well as printing, so that a caller can end with "return usage_error(...)".
// Both texts go to the error stream, which keeps standard output free for results.
int usage_error(const std::string& why) {
  std::cerr << "korvantix: " << why << "\n" << kUsage;
  return 2;
}

// Holds the options of all commands together, since parse does not look at which command it reads
// for. The initial values are what applies when an option is absent; run_command_line checks
// afterwards whether the given ones suit the command.
struct CommandLine {
  std::string command;
  std::vector<std::string> positional;
  // Empty when the option was not given, which lets commands that take no folder refuse it and
  // lets play leave the data directory as it is.
  std::optional<std::string> data_dir;
  uint64_t seed = 1;
  long long frames = 600;
  // frames holds 600 even when nothing was asked for, so this flag is what tells a given count
  // from the default. A window run takes over the count just when it is set; other commands use it
  // to refuse the option.
  bool frames_given = false;
  bool headless = false;
  int mission = 0;  // --mission N: start in mission N's scene instead of build index 0
  bool autopilot = false;
  bool test_keys = false;
  std::string record, replay;  // --record FILE, --replay FILE
  kx::WindowOptions window;
  kx::LogLevel log_level = kx::LogLevel::Warning;
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE
  bool open_reminder = false;
  std::string reminder_id;  // --open-reminder=ID
  // Stays 0 when no port was given; parse itself accepts 1 to 65535.
  int port = 0;             // serve-config
  double delay = 0;
  std::string posts_file;     // --record-posts FILE
  bool serve_option = false;  // one of serve-config's options was given
};

// Accepts plain digits, so a sign, a space or a decimal point fails. The limit of 18 digits keeps
// std::stoll from overflowing, as 999999999999999999 still fits in a long long; leading zeros
// count towards it. A number out of range has already been stored in out when false is returned:
// "70000" for a port sets out to 70000 and then fails against 65535. Callers must therefore use
// out after a true result alone.
bool parse_whole(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18) return false;
  out = std::stoll(s);
  return out >= lo && out <= hi;
}

// Returns an error message, or empty when the line is good.
std::string parse(int argc, char** argv, CommandLine& cl) {
  if (argc < 2) return "no command given";
  cl.command = argv[1];
  const std::vector<std::string> args(argv, argv + argc);
  std::string window_error;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    bool has_inline = false;
    // Splits at the first '=', so a value may contain more of them: "--set=a=b=c" gives the option
    // "--set" with the value "a=b=c". From here on a is the bare option name, also in error
    // messages.
    if (a.rfind("--", 0) == 0) {
      if (size_t eq = a.find('='); eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        has_inline = true;
      }
    }
    // Takes the value after '=' if there is one, else the next argument, and moves i past it so
    // that the loop does not read it again. The next argument is taken even when it starts with
    // "--". With none left the result is empty, which the callers report as a missing value. An
    // inline value may be an empty string, so options that need text test for that as well.
    auto take_value = [&]() -> std::optional<std::string> {
      if (has_inline) return value;
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--data-dir") {
      auto v = take_value();
      if (!v || v->empty()) return "--data-dir needs a folder";
      cl.data_dir = *v;
    } else if (a == "--seed") {
      auto v = take_value();
      long long n;
      // The 18 digits of parse_whole are the real limit here, since INT64_MAX is larger than any
      // number they can form. The value is never negative, so the cast to unsigned keeps it.
      if (!v || !parse_whole(*v, 0, INT64_MAX, n)) return "--seed needs a whole number of 0 or more";
      cl.seed = static_cast<uint64_t>(n);
    } else if (a == "--frames") {
      auto v = take_value();
      long long n;
      if (!v || !parse_whole(*v, 1, 100000000, n)) return "--frames needs a whole number of 1 or more";
      cl.frames = n;
      cl.frames_given = true;
    } else if (a == "--headless") {
      if (has_inline) return "--headless takes no value";
      cl.headless = true;
    } else if (a == "--mission") {
      auto v = take_value();
      long long n;
      // Which missions exist is known once the mission scene is loaded (Levelshandler).
      if (!v || !parse_whole(*v, 1, 1000000, n)) return "--mission needs a mission number from 1";
      cl.mission = static_cast<int>(n);
    } else if (a == "--autopilot") {
      if (has_inline) return "--autopilot takes no value";
      cl.autopilot = true;
    } else if (a == "--test-keys") {
      if (has_inline) return "--test-keys takes no value";
      cl.test_keys = true;
    } else if (a == "--record" || a == "--replay") {
      auto v = take_value();
      if (!v || v->empty()) return a + " needs a FILE";
      (a == "--record" ? cl.record : cl.replay) = *v;
    } else if (a == "--set") {
      auto v = take_value();
      // The name ends at the first '=' and the rest is the value, so "a=b=c" sets a to "b=c", and
      // "a=" sets it to an empty value. A missing argument is given npos here, and the test below
      // stops before it looks into v.
      size_t eq = v ? v->find('=') : std::string::npos;
      if (!v || eq == std::string::npos || !kx::valid_setting_name(v->substr(0, eq)))
        return "--set needs NAME=VALUE with a NAME of letters, digits, '_', '.' or '-'";
      // Repeated options are kept in order, and play applies them in that order.
      cl.settings.emplace_back(v->substr(0, eq), v->substr(eq + 1));
    } else if (a == "--open-reminder") {
      cl.open_reminder = true;
      // An id is accepted after '=' and in no other form. In "--open-reminder 5" the 5 is left for
      // the loop, becomes a positional argument, and play then refuses it.
      if (has_inline) {
        if (value.empty()) return "--open-reminder= needs a reminder id";
        cl.reminder_id = value;
      }
    } else if (a == "--port") {
      auto v = take_value();
      long long n;
      if (!v || !parse_whole(*v, 1, 65535, n)) return "--port needs a port number from 1 to 65535";
      cl.port = static_cast<int>(n);
      cl.serve_option = true;
    } else if (a == "--delay") {
      auto v = take_value();
      char* end = nullptr;
      // The text must be a number to its last character, so *end has to be the terminator: "2s"
      // fails. Writing the test as !(d >= 0) also turns away NaN, for which every comparison is
      // false, and infinity fails against 600. The empty text is tested before *end because strtod
      // accepts it without reading anything.
      double d = v ? std::strtod(v->c_str(), &end) : -1;
      if (!v || v->empty() || *end != '\0' || !(d >= 0) || d > 600)
        return "--delay needs seconds from 0 to 600";
      cl.delay = d;
      cl.serve_option = true;
    } else if (a == "--record-posts") {
      auto v = take_value();
      if (!v || v->empty()) return "--record-posts needs a file";
      cl.posts_file = *v;
      cl.serve_option = true;
    } else if (a == "--log-level") {
      auto v = take_value();
      if (!v || !kx::Log::parse_level(*v, cl.log_level))
        return "--log-level needs debug, info, warning, error or off";
    } else if (size_t at = static_cast<size_t>(i), before = at;
               !has_inline && kx::parse_window_option(args, at, cl.window, window_error)) {
      // The window parser got its own copy of the index, at, which it may move past values it
      // used; i follows by that difference. Options with an inline value do not get this far, so
      // "--size=800x600" ends as an unknown option while "--size 800x600" is offered to it.
      if (!window_error.empty()) return window_error;
      i += static_cast<int>(at - before);
    } else if (a.rfind("--", 0) == 0 || (a.size() > 1 && a[0] == '-')) {
      // A lone "-" is not an option and goes to the positional arguments, since the test wants
      // more than one character.
      return "unknown option " + a;
    } else {
      cl.positional.push_back(a);
    }
  }
  return {};
}

int scenes(const CommandLine&) {
  // The statics are reset before the engine is made, as in play, so that a list printed in a
  // process that ran something earlier starts from the same state.
  kx::Registry::get().reset_statics();
  kx::Engine engine;
  try {
    const auto& list = engine.build_list();
    for (size_t i = 0; i < list.size(); ++i) std::cout << i << " " << list[i] << "\n";
  } catch (const std::exception& e) {
    std::cerr << "korvantix: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Counts the object itself and, by recursion, everything below it: a root with two children, one
// of which has a child of its own, gives 4.
size_t count_objects(const kx::Object& o) {
  size_t n = 1;
  for (const kx::Transform* c : o.transform().children()) n += count_objects(c->object());
  return n;
}

// Starts mission n as the menu would: a ground mission of the menu's list in its
// third-person level (GameManager::start_ground_mission), any other in the sniper mission
// scene (UIcontrol::start_mission). Returns why the mission cannot be played, or "".
std::string start_mission(int n, const std::string& ground_level) {
  // A level name that is not empty is what marks a ground mission; play_with_store clears the name
  // for the others. A ground start reports no error here.
  if (!ground_level.empty()) {
    GameManager::start_ground_mission(n, ground_level);
    return "";
  }
  // The mission is started first and asked for its error afterwards. The caller ends the run when
  // the answer is not empty.
  UIcontrol::start_mission(n);
  return Levelshandler::mission_error(n);
}

// Plays with the store open; returns the exit status.
int play_with_store(const CommandLine& cl, kx::Engine& engine, bool windowed) {
  try {
    // This comes before a scene is loaded. Without =ID the id passed on is empty. A reminder that
    // cannot be opened ends the run with status 1 before a recording is begun.
    if (cl.open_reminder) {
      std::string why;
      if (!kx::system<kx::PushClient>()->open(cl.reminder_id, &why)) {
        std::cerr << "korvantix: --open-reminder: " << why << "\n";
        return 1;
      }
    }
    const auto& list = engine.build_list();
    if (list.empty()) throw std::runtime_error("the build list is empty");
    int loaded = 0;
    engine.on_scene_loaded([&](kx::Scene& scene) {
      // Counts the loads, so that the headless report below can tell a run in which no scene came
      // up from one that worked.
      ++loaded;
      size_t objects = 0;
      for (kx::Object* r : engine.roots()) objects += count_objects(*r);
      std::cout << "scene loaded: " << scene.load_name() << " (build index " << scene.build_index << "), "
                << objects << " object" << (objects == 1 ? "" : "s") << " in " << engine.roots().size()
                << " root" << (engine.roots().size() == 1 ? "" : "s") << " at frame " << engine.clock().frame
                << "\n";
    });
    // The level a ground mission plays, as the menu's list names it ("" for a sniper mission).
    bool ground = false;
    int missions = 0;
    // Without --mission the lookup is not made, and level, ground and missions keep their empty
    // values. With it, the call fills in whether the mission is a ground mission and how many
    // missions there are.
    std::string level = cl.mission > 0 ? Upgradepage::menu_mission_scene(cl.mission, &ground, &missions) : "";
    // From here on an empty level means a sniper mission, which is what start_mission and the
    // recorder calls go by.
    if (!ground) level.clear();
    // A count of 0 gives nothing to compare with, so the number passes and start_mission has to
    // judge it. With 30 missions, --mission 31 ends here with status 2, before anything is
    // started.
    if (cl.mission > missions && missions > 0) {
      std::cerr << "korvantix: --mission: there is no mission " << cl.mission << ": the missions are 1 to "
                << missions << "\n";
      return 2;
    }
    // A recorded run does not go this way, since the recorder has to be called around the frames
    // that this function steps itself. The two functions called here get the seed but no frame
    // count, so --frames has no effect on them.
    if (cl.autopilot && cl.mission > 0 && !windowed && cl.record.empty()) {
      // Plays the mission to its end and prints the outcome.
      return ground ? run_autopilot_ground_mission(cl.mission, level, cl.seed)
                    : run_autopilot_mission(cl.mission, cl.seed);
    }
    std::optional<kx::scenario::SessionRecorder> recorder;
    if (!cl.record.empty()) recorder.emplace(cl.record, cl.seed);
    // Ends the recording with its checks; a file that could not be written fails the run.
    auto finish_recording = [&](int st) {
      // Every normal end of a run with a recorder passes through here. A recording that could not
      // be written replaces st by 1, even when the run itself went well; other exceptions go on to
      // the handler at the end of the function.
      if (!recorder) return st;
      try {
        recorder->finish();
        std::cout << "recorded: " << cl.record << "\n";
      } catch (const kx::RecordingFileError& e) {
        std::cerr << "korvantix: " << e.what() << "\n";
        return 1;
      }
      return st;
    };
    if (cl.mission > 0) {
      // The recorder is told of the start before the game makes it, so that the start stands in
      // the recording ahead of what follows from it.
      if (recorder && ground)
        recorder->start_ground_mission(cl.mission, level);
      else if (recorder)
        recorder->start_mission(cl.mission);
      if (std::string why = start_mission(cl.mission, level); !why.empty()) {
        std::cerr << "korvantix: --mission: " << why << "\n";
        return 2;
      }
    } else {
      // Scene 0 of the build list, named for the recorder and given by index to the engine; both
      // must stay the same scene, or the replay would begin elsewhere.
      if (recorder) recorder->start_scene(list[0]);
      engine.load_scene(0);
    }
    if (cl.autopilot) {
      // Recorded after the start of the scene or mission, in the same order as it happens here.
      if (recorder) recorder->autopilot_on();
      kx::Autopilot::set(true);
    }
    // A screenshot needs the window code even in a run that is otherwise headless, so that option
    // alone leads here.
    if (windowed || !cl.window.screenshot.empty()) {
      kx::WindowOptions w = cl.window;
      // Without --frames the window keeps the limit of its own options. The default of 600 is
      // meant for headless runs and would otherwise end a player's session after 10 seconds at 60
      // frames a second.
      if (cl.frames_given) w.frames = static_cast<int>(cl.frames);
      if (recorder) {
        // A recording needs steps of equal length, because a replay steps at that same fixed rate.
        // attach sets its hooks in this copy of the options, and the recorder outlives run_window,
        // which uses them.
        w.fixed_step = true;
        recorder->attach(w.on_frame, w.before_step);
      }
      const kx::WindowFront* front = kx::window_front();
      // A front end that could not be had counts the same as a window that would not open.
      int st = front ? front->run_window(w) : kx::kWindowUnavailable;
      // Falls through to the headless loop in one case: no window and no screenshot wanted. When a
      // screenshot was asked for, the missing window is the result of the run, since the loop
      // below would write no picture.
      if (st != kx::kWindowUnavailable || !w.screenshot.empty()) return finish_recording(st);
      std::cout << "no window could be opened; running headless\n";
    }
    long long run = 0;
    // Quitting is tested before a step, so a quit during step 10 ends the loop with run at 10.
    // Without it the loop makes cl.frames steps.
    while (run < cl.frames && !engine.quit_requested) {
      if (recorder) {
        // No player input is gathered between the two calls in a headless run, but the recorder
        // still gets both before each step, so its view of the frames stays in line with the
        // steps.
        recorder->input_begins();
        recorder->input_ends();
      }
      kx::scenario::step_headless(engine);
      ++run;
    }
    // The recording is closed before the report, so a file that failed gives status 1 and no
    // summary.
    const int recorded = finish_recording(0);
    if (recorded != 0) return recorded;
    // Reached after the frames have run, as the callback above must have had its chance to count a
    // load. The exception turns into status 1 below.
    if (!loaded) throw std::runtime_error("scene \"" + list[0] + "\" failed to load");
    std::cout << "frames run: " << run << (engine.quit_requested ? " (the game quit)" : "") << "\n"
              << "active scene: " << engine.active_scene_name() << "\n"
              << "game time: " << engine.clock().time << " s\n";
    // Without a UIcontrol object the mission line is left out, and without a Playercontrol it has
    // no position.
    if (UIcontrol* ui = UIcontrol::Obj.get()) {
      std::cout << "mission " << UIcontrol::Levelselected << ": time left " << ui->LevelTimervalue << " s";
      if (ui->LevelTimertext) std::cout << " (the timer shows " << ui->LevelTimertext->text << ")";
      if (Playercontrol* p = Playercontrol::Obj.get()) {
        kx::Vec3 at = p->transform().position();
        std::cout << ", player at (" << at.x << ", " << at.y << ", " << at.z << ")";
      }
      std::cout << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "korvantix: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// A store that cannot be opened: the game cannot keep progress, so it does not start. The
// window, when there is one, shows why until it is tapped or closed.
int store_cannot_open(const kx::StoreError& e, const CommandLine& cl, bool windowed) {
  std::cerr << "korvantix: " << e.what() << "\n";
  if (windowed || !cl.window.screenshot.empty()) {
    // The notice is put up before the window runs, so that the window has it to show. The result
    // of run_window is dropped: the status is 1 whether or not a window appeared.
    kx::show_notice(std::string("The game cannot start: its saved progress cannot be opened.\n\n") +
                        e.what() + "\n\nTap to close.",
                    kx::NoticeKind::Final);
    kx::WindowOptions w = cl.window;
    if (cl.frames_given) w.frames = static_cast<int>(cl.frames);
    if (const kx::WindowFront* front = kx::window_front()) front->run_window(w);
  }
  return 1;
}

// Store failures during the run (each already logged and shown): said once more at the end,
// and the run does not end with success.
int with_store_failures(int status) {
  const kx::StoreFailures& f = kx::store_failures();
  if (f.count == 0) return status;
  std::cerr << "korvantix: progress was not saved: " << f.count << " store failure"
            << (f.count == 1 ? "" : "s") << " during the run, the last: " << f.last << "\n";
  // A status that already tells of a failure is kept, so 2 stays 2 and 0 becomes 1.
  return status == 0 ? 1 : status;
}

// Shows a scenario in the window, frame by frame at the fixed step; headless without one.
int replay(const CommandLine& cl) {
  kx::scenario::RunOptions o;
  o.file = cl.replay;
  o.data_dir = cl.data_dir.value_or("");
  o.seed = cl.seed;
  o.log_level = cl.log_level;
  kx::FrontWindow window;
  bool tried = false, open = false;
  // Without a display, or with --headless, neither callback is set and the scenario runs as the
  // scenario command would run it. Both callbacks hold references to the locals here, which live
  // until run_scenario_file has returned.
  if (!cl.headless && !cl.window.headless && kx::display_available()) {
    // The window opens on the scenario's engine, once that exists.
    o.frame = [&] {
      // One attempt is made, on the first frame. If it fails, later frames go straight to the
      // plain step below instead of trying again.
      if (!tried) {
        tried = true;
        kx::WindowOptions w = cl.window;
        // The scenario brings its own input, so the window must not add the player's. A frame
        // limit of 0 leaves the length of the run to the scenario.
        w.feed_input = false;
        w.fixed_step = true;
        w.frames = 0;
        open = window.open(w) == kx::kWindowOk;
        if (!open) std::cout << "no window could be opened; replaying headless\n";
      }
      if (!open) {
        // In place of the window's frame, the callback has to step the engine itself, or the
        // scenario would stand still. Returning true keeps it going.
        kx::Engine::get().step();
        return true;
      }
      bool going = window.frame();
      window.show();
      return going;
    };
    o.ended = [&] {
      if (open && !cl.window.screenshot.empty()) {
        // The last frame has been shown already, so it is drawn once more before it is read for
        // the picture.
        window.redraw();
        window.screenshot(cl.window.screenshot);
      }
      window.close();
    };
  }
  return kx::scenario::run_scenario_file(o, std::cout);
}

// Set by the executable's main: the process ends when run_command_line returns.
bool process_ends_after_run = false;

// Ends the process with `status` at once: what was printed is written out first. Every
// store must be closed already.
[[noreturn]] void end_process(int status) {
  std::cout.flush();
  std::cerr.flush();
  // _Exit runs no destructors of static objects and no atexit handlers, and need not write out
  // buffers, so the C++ streams and all open C output streams are flushed by hand first.
  std::fflush(nullptr);
  std::_Exit(status);
}

int play(const CommandLine& cl) {
  if (!cl.replay.empty()) return replay(cl);
  int status = 0;
  // A headless run in a process that ends with it leaves its engine, with the scene and
  // the physics world, to the operating system, which takes the memory back at once,
  // instead of taking thousands of objects apart one by one; the stores are closed (and so
  // synced) and the output written before the process ends. Nothing the game keeps is held
  // by the engine: progress and settings are in the stores, the navigation mesh cache is
  // written when it is built.
  bool leave_engine = false;
  std::unique_ptr<kx::Engine> owned;
  {
    // Has to come before the engine is made, so that values left in statics by an earlier run in
    // this process do not reach this one.
    kx::Registry::get().reset_statics();
    owned = std::make_unique<kx::Engine>();
    kx::Engine& engine = *owned;
    engine.log().set_level(cl.log_level);
    kx::scenario::apply_start_state(engine, cl.seed);
    kx::input().test_keys = cl.test_keys;
    for (auto& [name, value] : cl.settings) kx::set_setting(name, value);
    const bool windowed = !cl.headless && !cl.window.headless && kx::display_available();
    // A window, a screenshot or a recording needs an orderly end, so those runs take the engine
    // apart. So does a process that has not called end_process_after_run, because it must go on
    // living after this run.
    leave_engine = process_ends_after_run && !windowed && cl.window.screenshot.empty() && cl.record.empty();
    bool opened = false;
    try {
      // The folder is set before the first use of a store. The two calls after it are made for
      // their effect of opening the stores, so a failure shows here and not in the middle of play.
      if (cl.data_dir) kx::set_data_dir(*cl.data_dir);
      kx::prefs();  // makes the data directory too
      kx::services_store();
      opened = true;
    } catch (const kx::StoreError& e) {
      status = store_cannot_open(e, cl, windowed);
    }
    if (opened) {
      // The count starts at zero for this run, or failures of an earlier run in the same process
      // would spoil its status.
      kx::clear_store_failures();
      kx::on_store_failure(&kx::scenario::show_store_failure);
      // play_with_store is an argument, so it has finished before with_store_failures reads the
      // count. The handler is removed afterwards, as the engine may be gone soon.
      status = with_store_failures(play_with_store(cl, engine, windowed));
      kx::on_store_failure(nullptr);
    }
  }
  // An engine that is taken apart goes before the stores are closed. One that is left stays in
  // memory while they close, and the process then ends without returning from here.
  if (!leave_engine) owned.reset();
  kx::close_prefs();
  if (leave_engine) end_process(status);
  return status;
}

}  // namespace

namespace kx {

void end_process_after_run() {
  process_ends_after_run = true;
}

int run_command_line(int argc, char** argv) {
  CommandLine cl;
  // Help is answered before parse, which would take "help" for a command and end with status 2.
  if (argc >= 2 &&
      (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" || std::string(argv[1]) == "help")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "play")
    for (int i = 2; i < argc; ++i)
      if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
        std::cout << play_help();
        return 0;
      }
  if (std::string err = parse(argc, argv, cl); !err.empty()) return usage_error(err);
  // parse accepts these for whatever command it reads, so the check is made here, once for all the
  // other commands.
  if (cl.command != "serve-config" && cl.serve_option)
    return usage_error("--port, --delay and --record-posts are for serve-config");
  if (cl.command != "play" && (cl.open_reminder || !cl.settings.empty()))
    return usage_error("--set and --open-reminder are for play");

  if (cl.command == "scenario") {
    if (cl.positional.size() != 1) return usage_error("scenario needs exactly one FILE");
    if (cl.frames_given) return usage_error("--frames is for play");
    if (!cl.record.empty() || !cl.replay.empty()) return usage_error("--record and --replay are for play");
    kx::scenario::RunOptions o;
    o.file = cl.positional[0];
    o.data_dir = cl.data_dir.value_or("");
    o.seed = cl.seed;
    o.log_level = cl.log_level;
    return kx::scenario::run_scenario_file(o, std::cout);
  }
  if (cl.command == "play") {
    if (!cl.positional.empty()) return usage_error("play takes no FILE");
    // A replay takes its course from the file, so options that would choose, drive or limit the
    // session are refused rather than ignored.
    if (!cl.replay.empty() &&
        (cl.mission > 0 || cl.autopilot || cl.test_keys || cl.frames_given || !cl.record.empty()))
      return usage_error(
          "--replay plays its FILE: it takes no --mission, --autopilot, --test-keys, --frames or --record");
    return play(cl);
  }
  if (cl.command == "serve-config") {
    if (cl.positional.size() != 1) return usage_error("serve-config needs exactly one folder");
    if (cl.data_dir || cl.frames_given) return usage_error("serve-config takes no --data-dir or --frames");
    kx::ConfigServer::Options o;
    o.folder = cl.positional[0];
    // Passes 0 when no port was given, and likewise a delay of 0 and an empty record name.
    o.port = cl.port;
    o.delay = cl.delay;
    o.record = cl.posts_file;
    return kx::serve_config_command(o, std::cout, std::cerr);
  }
  if (cl.command == "scenes") {
    if (!cl.positional.empty() || cl.data_dir || cl.frames_given)
      return usage_error("scenes takes no arguments");
    return scenes(cl);
  }
  return usage_error("unknown command \"" + cl.command + "\"");
}

}  // namespace kx
