// The korvantix executable as scripts and CI use it: exit statuses, what it prints, the
// data directory of a scenario, and usage errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/serve_config.h"
#include "tests/engine/render/display.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind: its exit status and its two output streams, kept apart
// because the tests check which of them carries a message. The status stays -1 when there is no
// normal exit.
struct Result {
  int status = -1;
  std::string out, err;
  std::string last_line() const {
    // Trailing newlines go first, or the last line would be empty: "a\nb\n" gives "b".
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    // Output of a single line has no newline left to find, so it is returned whole.
    return nl == std::string::npos ? s : s.substr(nl + 1);
  }
};

// A file that cannot be opened reads as an empty string, so a check for some text then fails on
// the text and not on the file.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a folder of its own and a way to run the real executable in it as a separate
// process. The tests therefore see what a shell would see, and share state between runs only
// through files, above all a data directory passed on the command line.
class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(KX_BINARY_DIR) / "korvantix";
    // A fatal failure here also keeps the test body from running, so a program that was not built
    // gives one clear message.
    ASSERT_TRUE(fs::exists(binary_)) << binary_ << " is not built";
    // The process id and the test's name together keep tests that run in parallel out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("kx-exe-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder of the same name may remain from a run that was cut
    // short.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program is started.
    std::ofstream(p) << text;
    return p;
  }
  // Runs korvantix with `args` (already quoted as the shell needs).
  Result run(const std::string& args) {
    // The streams go to files in the test's folder, and each run overwrites those of the run
    // before; the returned Result holds copies.
    fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    // The cd makes relative names such as rec.scn land in the test's folder, the cache variable
    // keeps the user's own cache out of it, and standard input is empty so that nothing can wait
    // for a key. Paths stand in single quotes, so they must not contain one.
    std::string cmd = "cd '" + dir_.string() + "' && XDG_CACHE_HOME='" + (dir_ / "cache").string() + "' '" +
                      binary_.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() +
                      "' </dev/null";
    int raw = std::system(cmd.c_str());
    Result r;
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 comes back as
    // 256, and WEXITSTATUS extracts the 1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
  }
  // Quotes the path for the shell but passes extra on as it is, so a caller must quote any path
  // inside it.
  std::string scenario(const fs::path& p, const std::string& extra = "") {
    return "scenario '" + p.string() + "'" + (extra.empty() ? "" : " " + extra);
  }

  fs::path binary_, dir_;
};

TEST_F(ExecutableTest, APassingScenarioExitsZero) {
  // The let line is not an expectation, so the three lines count as two passes.
  auto f = write("ok.scn", "let a 2\nexpect $a == 2\nexpect $a + 1 > 2\n");
  Result r = run(scenario(f));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.last_line(), "scenario: 2 passed, 0 failed") << r.out;
}

TEST_F(ExecutableTest, AFalseExpectationExitsOneAndNamesItsLine) {
  auto f = write("bad.scn", "let a 2\n\nexpect $a == 3   # wrong on purpose\nexpect $a == 2\n");
  Result r = run(scenario(f));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // The quoted expectation ends right after the 3: the trailing comment of the script line is not
  // repeated.
  EXPECT_NE(r.out.find(f.string() + ":3: expectation failed: expect $a == 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    target:   $a\n    expected: == 3\n    actual:   2\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.last_line(), "scenario: 1 passed, 1 failed") << r.out;
}

TEST_F(ExecutableTest, ScriptErrorsExitTwoWithFileLineAndReason) {
  // A script, the line its error should be reported on, and a part of the reason.
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  for (auto c : {Case{"expect 1 == 1\nfly away\n", 2, "unknown command \"fly\""},
                 Case{"let a 1\nexpect $a == 1\nexpect @Nowhere.active == true\n", 3, "names nothing"},
                 Case{"set Text.text hello\n", 1, "double quotes"},
                 Case{"while 1 == 1\n  frames 0\nend\n", 1, "while ran 10000 times"},
                 Case{"expect NoSuchType.value == 1\n", 1, "no component type named \"NoSuchType\""}}) {
    auto f = write("err.scn", c.text);
    Result r = run(scenario(f));
    EXPECT_EQ(r.status, 2) << c.text << r.out << r.err;
    EXPECT_NE(r.out.find(f.string() + ":" + std::to_string(c.line) + ": error: "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // Even a script that breaks off ends with the summary line, which scripts can rely on.
    EXPECT_NE(r.last_line().find("scenario: "), std::string::npos) << r.out;
  }
  // Expectations before the error are still counted in the last line.
  auto f = write("late.scn", "expect 1 == 1\nexpect 1 == 2\nload NoSuchScene\n");
  // One expectation holds and one fails before the load breaks off; the status is then 2 and not
  // 1, so an error outranks a failed expectation.
  Result r = run(scenario(f));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.last_line(), "scenario: 1 passed, 1 failed") << r.out;
}

TEST_F(ExecutableTest, AMissingScenarioFileIsAnError) {
  Result r = run(scenario(dir_ / "absent.scn"));
  EXPECT_EQ(r.status, 2);
  // The reason is looked for on standard output, where the scenario's other errors are printed
  // too.
  EXPECT_NE(r.out.find("cannot read"), std::string::npos) << r.out;
}

TEST_F(ExecutableTest, EachScenarioStartsWithAnEmptyStoreUnlessGivenADataDir) {
  // The writer first expects Coins to be absent and then stores 40, so it can pass only on a store
  // without them. The reader passes only on a store that has them.
  auto writer = write("write.scn",
                      "expect prefs-has Coins == false\nprefs-int Coins 40\nexpect prefs-int Coins == 40\n");
  auto reader = write("read.scn", "expect prefs-int Coins == 40\n");
  // Without --data-dir each run has a fresh folder: nothing carries over.
  EXPECT_EQ(run(scenario(writer)).status, 0);
  // A second pass of the writer shows that the first run left nothing behind.
  EXPECT_EQ(run(scenario(writer)).status, 0);
  // The reader's expectation is false on a fresh store, which is status 1 and not a script error.
  EXPECT_EQ(run(scenario(reader)).status, 1);
  // With one, the store is that folder's and stays.
  fs::path data = dir_ / "data";
  // The folder does not exist yet, so this run has to create it. The option is given here as two
  // words and below with an equals sign, which covers both spellings.
  Result w = run(scenario(writer, "--data-dir '" + data.string() + "'"));
  EXPECT_EQ(w.status, 0) << w.out << w.err;
  EXPECT_TRUE(fs::exists(data / "prefs.db"));
  Result rd = run(scenario(reader, "--data-dir='" + data.string() + "'"));
  EXPECT_EQ(rd.status, 0) << rd.out << rd.err;
  // The same script that passed before now fails at its first line.
  EXPECT_EQ(run(scenario(writer, "--data-dir '" + data.string() + "'")).status, 1);  // Coins is there now
}

TEST_F(ExecutableTest, TheSeedOptionTakesAWholeNumber) {
  // The script holds for any seed, so the status depends only on how the option is read. Both
  // spellings are accepted, while a word and a negative number are refused with the usage status
  // 2.
  auto f = write("seed.scn", "expect time == 0\n");
  EXPECT_EQ(run(scenario(f, "--seed 12")).status, 0);
  EXPECT_EQ(run(scenario(f, "--seed=12")).status, 0);
  EXPECT_EQ(run(scenario(f, "--seed x")).status, 2);
  EXPECT_EQ(run(scenario(f, "--seed -1")).status, 2);
}

TEST_F(ExecutableTest, ScenesPrintsTheBuildList) {
  Result r = run("scenes");
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream build(fs::path(KX_SOURCE_DIR) / "content" / "build.json");
  // Checks that the source tree has a build list at all; the names in it are not compared with the
  // output.
  ASSERT_TRUE(build);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
  // the first line must be entry 0, and the next check wants entry 1 at the start of a later line.
  EXPECT_EQ(r.out.rfind("0 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n1 "), std::string::npos) << r.out;
}

TEST_F(ExecutableTest, PlayRunsTheFirstSceneHeadless) {
  Result r = run("play --frames 30 --headless --data-dir '" + (dir_ / "data").string() + "'");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("scene loaded: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("frames run: 30"), std::string::npos) << r.out;
  // 30 frames taking 0.5 s of game time means a fixed step of 1/60 s, however fast the machine
  // runs them.
  EXPECT_NE(r.out.find("game time: 0.5 s"), std::string::npos) << r.out;
}

TEST_F(ExecutableTest, PlayingAMissionFromTheCommandLineStartsItAsTheMenuWould) {
  // The start of `play --mission N` in the window and headless: the progress defaults are
  // written first, so the soldier has his 2 grenades and the win unlocks the next mission.
  std::string data = "--data-dir '" + (dir_ / "data").string() + "'";
  Result r = run("play --headless --mission 1 --frames 30 " + data);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("scene loaded: THEME1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("mission 1: time left"), std::string::npos) << r.out;
  auto check = write("defaults.scn",
                     "expect prefs-int GrenadesavailableCounterkorvantix == 2\n"
                     "expect prefs-int TotalmissionsunlockedCounterkorvantix == 1\n"
                     "expect prefs-string GunsunlockedCounterkorvantix == \"10000000000000000000000\"\n"
                     "expect prefs-int SensitivityvalueCounterkorvantix == 5\n");
  // A second process reads the same data directory, so the defaults must have reached the disk and
  // not just the memory of the first run.
  Result d = run(scenario(check, data));
  EXPECT_EQ(d.status, 0) << d.out << d.err;
}

TEST_F(ExecutableTest, TestKeysAreAPlayOptionWithoutAValue) {
  Result on = run("play --headless --frames 2 --test-keys --data-dir '" + (dir_ / "data").string() + "'");
  EXPECT_EQ(on.status, 0) << on.out << on.err;
  // Without its value this command would be a valid run of two frames, so the refusal comes from
  // the "=1" alone.
  Result valued = run("play --headless --frames 2 --test-keys=1");
  EXPECT_EQ(valued.status, 2);
  EXPECT_NE(valued.err.find("--test-keys takes no value"), std::string::npos) << valued.err;
  EXPECT_NE(run("--help").out.find("--test-keys"), std::string::npos);
}

// Records a headless session, then plays the recording back in several ways and expects its checks
// to hold each time. It runs once for a mission started by its number and once for a plain start.
TEST_F(ExecutableTest, APlayRecordedHeadlessReplaysAsAScenario) {
  struct Start {
    const char* options;
    const char* start_lines;  // how the recording starts the session
    bool in_window;           // replayed in the window too (it takes the recording's time)
  };
  const Start starts[] = {
      {"--mission 1 --autopilot", "call UIcontrol.start_mission 1\nautopilot on\n", true},
      // The first scene of the build list, which goes on to load the next by itself.
      {"", "load \"Startup\"\n", false},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.options);
    // Removes what the previous start saved, so both recordings begin from an empty store; the
    // recording file itself is overwritten.
    fs::remove_all(dir_ / "data");
    std::string data = "--data-dir '" + (dir_ / "data").string() + "'";
    Result r =
        run(std::string("play --headless --frames 150 --seed 4 --record rec.scn ") + s.options + " " + data);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("recorded: rec.scn"), std::string::npos) << r.out;
    const std::string text = read_file(dir_ / "rec.scn");
    // The seed is written into the recording, so a replay draws the same random numbers as the
    // recorded run.
    EXPECT_NE(text.find("seed 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find(s.start_lines), std::string::npos) << text;
    // Replayed from its own fresh store, with a seed given on the command line that the
    // file's own overrides; through play --replay headless; and on a display in the window,
    // at the fixed step (2.5 s).
    std::vector<std::string> ways = {scenario(dir_ / "rec.scn", "--seed 9"),
                                     "play --headless --replay rec.scn"};
    // The window replay is added only where a display is available, so a machine without one still
    // tests the other two ways.
    if (s.in_window && kx::testing::test_display().ok) ways.push_back("play --replay rec.scn --no-audio");
    for (const std::string& how : ways) {
      Result p = run(how);
      EXPECT_EQ(p.status, 0) << how << "\n" << p.out << p.err << text;
      // It checks something, and all of it holds.
      EXPECT_NE(p.last_line().find(" 0 failed"), std::string::npos) << how << "\n" << p.out;
      // A recording without a single expectation would also report no failures, so a count of 0
      // passes is rejected.
      EXPECT_EQ(p.last_line().find("scenario: 0 passed"), std::string::npos) << how << "\n" << p.out;
      // A window replay that fell back to running headless would pass the checks above without
      // having tested the window.
      EXPECT_EQ(p.out.find("replaying headless"), std::string::npos) << how << "\n" << p.out;
    }
  }
  // The parent folders do not exist, so the file cannot be created. That is status 1, a failure
  // while running, and not the 2 of a usage error.
  Result unwritable =
      run("play --headless --frames 2 --record '" + (dir_ / "no" / "such" / "rec.scn").string() + "'");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("rec.scn: cannot be written"), std::string::npos) << unwritable.err;
}

// The window front end is a module of its own: a run without a window never loads it nor
// SDL2 and OpenGL, and a run in a window loads it and plays. libcurl too waits for the first
// request, and serve-config's HTTP side (its module, cpp-httplib and OpenSSL) for a folder
// to serve.
TEST_F(ExecutableTest, OnlyAWindowLoadsTheWindowModuleAndItsLibraries) {
  // The arguments of a run, whether it opens a window and whether it serves a folder. The two
  // flags are the expected answers for the module checks below.
  struct Case {
    std::string args;
    bool window;
    bool serves = false;
  };
  const std::string data = " --data-dir '" + (dir_ / "data").string() + "'";
  const std::string serving = scenario(write("serve.scn", "serve-config content/config\nexpect 1 == 1\n"));
  // The mission case has no frame limit, so it also covers what a longer session might load late.
  // Only the last case serves a folder.
  for (const Case& c :
       {Case{"play --headless --frames 3", false}, Case{"play --headless --autopilot --mission 1", false},
        Case{"play --frames 3 --no-audio --no-vsync", true}, Case{serving, false, true}}) {
    SCOPED_TRACE(c.args);
    if (c.window && !kx::testing::test_display().ok) continue;
    // The child process inherits the variable, which makes the dynamic loader write its report to
    // standard error, where run collects it. It is removed right after the run so that it does not
    // affect later ones.
    setenv("LD_DEBUG", "libs", 1);
    Result r = run(c.args + data);
    unsetenv("LD_DEBUG");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The loader names each library as it starts it ("calling init: PATH").
    auto started = [&](const std::string& name) {
      // Walks through the report one marker at a time and looks for the name only up to the end of
      // that line. A part of the name is enough, so a file name with a version suffix still
      // matches.
      for (size_t at = r.err.find("calling init: "); at != std::string::npos;
           at = r.err.find("calling init: ", at + 1)) {
        size_t end = r.err.find('\n', at);
        if (r.err.substr(at, end - at).find(name) != std::string::npos) return true;
      }
      return false;
    };
    // Every run starts the C++ library (SQLite is linked in where its static library exists).
    ASSERT_TRUE(started("libstdc++")) << "the loader's report was not read: " << r.err.substr(0, 2000);
    // Compared with the flag instead of just tested for true, so the same line checks both that a
    // window run loads the module and that the others do not.
    EXPECT_EQ(started("korvantix_window.so"), c.window);
    EXPECT_EQ(started("libSDL2"), c.window);
    EXPECT_EQ(started("korvantix_serve.so"), c.serves);
    EXPECT_EQ(started("libcpp-httplib"), c.serves);
    EXPECT_EQ(started("libssl"), c.serves);
    // and without a request, no HTTP library
    if (!c.window) {
      EXPECT_FALSE(started("libcurl"));
    }
    // A run that gave up on its window would otherwise still exit with 0.
    EXPECT_EQ(r.out.find("no window could be opened"), std::string::npos) << r.out;
  }
}

// A window module left beside the executable by another build would call into it with other
// layouts: it is refused before it is entered, and the refusal says why.
TEST_F(ExecutableTest, AWindowModuleOfAnotherBuildIsRefused) {
  // The executable is copied next to the foreign module, because the module beside it is the one
  // it picks up; the build folder stays untouched.
  fs::create_directories(dir_ / "copy");
  fs::copy_file(binary_, dir_ / "copy" / "korvantix");
  fs::copy_file(fs::path(KX_BINARY_DIR) / "tests" / "other_build" / "kx_other_build_window.so",
                dir_ / "copy" / "korvantix_window.so");
  // run starts whatever binary_ names, so from here on it uses the copy.
  binary_ = dir_ / "copy" / "korvantix";
  Result r =
      run("play --frames 3 --no-audio --screenshot shot.png --data-dir '" + (dir_ / "data").string() + "'");
  EXPECT_NE(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("korvantix_window.so is from another build (another build, this executable's is "),
            std::string::npos)
      << r.err;
  // The screenshot was asked for only as a trace: its absence shows that the refused module drew
  // nothing.
  EXPECT_FALSE(fs::exists(dir_ / "shot.png"));
}

// So is a serve-config module of another build: serving fails, saying why.
TEST_F(ExecutableTest, AServeModuleOfAnotherBuildIsRefused) {
  fs::create_directories(dir_ / "copy");
  fs::copy_file(binary_, dir_ / "copy" / "korvantix");
  fs::copy_file(fs::path(KX_BINARY_DIR) / "tests" / "other_build" / "kx_other_build_serve.so",
                dir_ / "copy" / "korvantix_serve.so");
  // As in the window test, this directs run to the copy with the foreign module beside it.
  binary_ = dir_ / "copy" / "korvantix";
  Result r = run("serve-config '" + std::string(KX_SOURCE_DIR) + "/content/config'");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("korvantix_serve.so is from another build (another build, this executable's is "),
            std::string::npos)
      << r.err;
  // The refusal must come before the program announces that it is serving.
  EXPECT_EQ(r.out.find("serving "), std::string::npos) << r.out;
}

TEST_F(ExecutableTest, PlayHelpListsTheOptionsAndTheControls) {
  Result help = run("play --help");
  ASSERT_EQ(help.status, 0) << help.err;
  // The single letters carry two spaces after them so that they match the key column and not just
  // any capital letter in the text. The entries are looked for one by one, so their order in the
  // help is free.
  for (const char* line : {"--mission N",
                           "--screenshot FILE",
                           "--test-keys",
                           "--record FILE",
                           "Left mouse button",
                           "fire",
                           "Right mouse button, Mouse wheel",
                           "R  ",
                           "reload",
                           "G  ",
                           "grenade",
                           "C  ",
                           "crouch",
                           "A, Left",
                           "D, Right",
                           "Escape",
                           "pause",
                           "F11",
                           "Game pad",
                           "CONTROLS page"})
    EXPECT_NE(help.out.find(line), std::string::npos) << "play --help does not mention \"" << line << "\":\n"
                                                      << help.out;
}

TEST_F(ExecutableTest, UsageErrorsExitTwoWithAUsageLine) {
  // Covers a missing or unknown command, a wrong number of operands, missing or malformed values,
  // options that exclude each other, and options that belong to another command. For a server port
  // both ends are tried: 0 is too low, and 70000 is above the highest port, 65535.
  for (const char* args : {"",
                           "bogus",
                           "scenario",
                           "scenario a.scn b.scn",
                           "play --frames",
                           "play --frames -3",
                           "play --log-level loud",
                           "play --what",
                           "scenes extra",
                           "scenario a.scn --frames 3",
                           "play --record",
                           "play --replay a.scn --mission 1",
                           "play --replay a.scn --record b.scn",
                           "scenario a.scn --record b.scn",
                           "play --set",
                           "play --set novalue",
                           "play --set bad/name=1",
                           "play --open-reminder=",
                           "play --port 8080",
                           "play --record-posts p.jsonl",
                           "scenario a.scn --set a=b",
                           "serve-config",
                           "serve-config a b",
                           "serve-config content --port 0",
                           "serve-config content --port 70000",
                           "serve-config content --delay -1",
                           "serve-config content --delay soon",
                           "serve-config content --record-posts",
                           "serve-config content --frames 3",
                           "serve-config content --open-reminder"}) {
    Result r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    // A usage error prints the usage on standard error, while a request for help below prints it
    // on standard output and succeeds.
    EXPECT_NE(r.err.find("usage: korvantix"), std::string::npos) << args << ": " << r.err;
  }
  Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: korvantix"), std::string::npos);
}

TEST_F(ExecutableTest, WhatCannotBeRunIsRefusedWithTheReason) {
  fs::create_directory(dir_ / "folder.scn");
  {
    // The inner scope closes the stream, so the whole file is on disk before the program reads it.
    std::ofstream big(dir_ / "big.scn");
    const std::string line = "# a scenario does not grow this long\n";
    // The loop goes on until the file is larger than 1 MiB: with 37 bytes a line it stops at
    // 1048580 bytes, 4 over the limit. Since all of it is comment lines, its size is the only
    // thing to object to.
    for (size_t n = 0; n <= 1024 * 1024; n += line.size()) big << line;
  }
  {
    std::ofstream binary(dir_ / "binary.scn", std::ios::binary);
    // A fixed pattern instead of random bytes, so the test is the same each time. As 37 is odd,
    // the sequence runs through all 256 byte values before it repeats, zero bytes and newlines
    // included.
    for (int i = 0; i < 4096; ++i) binary.put(static_cast<char>((i * 37 + 11) & 0xff));
  }
  const std::string data = " --data-dir '" + (dir_ / "data").string() + "'";
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // The device /dev/zero never ends, so the size limit has to act while reading; a program that
  // first read to the end would hang here. The mission cases try the numbers just outside 1 to 20
  // as well as one far beyond.
  const std::vector<Case> cases = {
      {"play --headless --mission 21", 2,
       "korvantix: --mission: there is no mission 21: the missions are 1 to 20"},
      {"play --headless --autopilot --mission 1000", 2, "there is no mission 1000: the missions are 1 to 20"},
      {"play --headless --mission 0", 2, "--mission needs a mission number from 1"},
      {"play --headless --frames 0", 2, "--frames needs a whole number of 1 or more"},
      {"scenario '" + (dir_ / "folder.scn").string() + "'", 2,
       "folder.scn: error: a folder, not a scenario file"},
      {"scenario /dev/zero", 2, "/dev/zero: error: the scenario file is larger than 1024 KiB"},
      {"scenario '" + (dir_ / "big.scn").string() + "'", 2,
       "big.scn: error: the scenario file is larger than"},
      {"scenario '" + (dir_ / "binary.scn").string() + "'", 2, "binary.scn:1: error: unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = run(c.args + data);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Joins both streams, because a refused option is reported on one and a refused script may be
    // on the other.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    // The reason given must stand without a load failure reported beside it.
    EXPECT_EQ((r.out + r.err).find("failed to load"), std::string::npos) << r.out << r.err;
  }
}

TEST_F(ExecutableTest, TheLogLevelOptionControlsWhatTheEngineReportsOnStderr) {
  // The script itself counts the log lines, so it passes only if the message was recorded exactly
  // once.
  auto f = write("log.scn", "load 0\nexpect log \"scene loaded\" == 1\n");
  Result loud = run(scenario(f, "--log-level debug"));
  Result quiet = run(scenario(f, "--log-level off"));
  EXPECT_EQ(loud.status, 0) << loud.out;
  EXPECT_EQ(quiet.status, 0) << quiet.out;  // lines are kept for `log` whatever is printed
  EXPECT_NE(loud.err.find("scene loaded"), std::string::npos) << loud.err;
  // Compares with an empty text instead of looking for one message, so any stray output at this
  // level fails the test.
  EXPECT_EQ(quiet.err, "");
}

TEST_F(ExecutableTest, PlaySettingsReachTheServicesAndAnOpenedReminderPaysOnce) {
  // The sample configuration over the loopback address: a start posts the next reminder
  // (the second message, 50 coins) to the push endpoint; a later start opening it pays its
  // coins, a second opening finds the tray empty.
  kx::ConfigServer server({.folder = std::string(KX_SOURCE_DIR) + "/content/config"});
  std::string data = "--data-dir '" + (dir_ / "data").string() + "'";
  std::string settings = "--set config_host=" + server.url() + " --set push_endpoint=" + server.push_url();
  // Prepares the store through a scenario run, so the game finds these values as if earlier
  // sessions had saved them.
  auto seed = write("seed.scn",
                    "prefs-string IsGotWelcomeGift \"true\"\nprefs-string IsGoogleAuthenticate \"true\"\n"
                    "prefs-int LastUsedNotificationID 1\n");
  ASSERT_EQ(run(scenario(seed, data)).status, 0);

  // 1500 frames at 1/60 s are 25 s of game time, enough for the start to reach the menu.
  Result first = run("play --headless --frames 1500 --log-level info " + data + " " + settings);
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("scene loaded: Menu"), std::string::npos) << first.out;
  // Fatal when it fails, because the next line reads the first post and there might be none.
  ASSERT_EQ(server.posts().size(), 1u) << first.err;
  EXPECT_EQ(server.posts()[0]["data"]["coins"], "50");

  Result opened =
      run("play --headless --frames 30 --open-reminder --log-level info " + data + " " + settings);
  EXPECT_EQ(opened.status, 0) << opened.out << opened.err;
  EXPECT_NE(opened.err.find("coinsValue=50"), std::string::npos) << opened.err;
  // The same command as before, on the same data: only the reminder already opened makes it fail.
  Result again = run("play --headless --frames 30 --open-reminder " + data + " " + settings);
  EXPECT_EQ(again.status, 1) << again.out << again.err;
  EXPECT_NE(again.err.find("--open-reminder: "), std::string::npos) << again.err;
  // The exact amount matters: had the second opening paid too, the store would hold 100.
  auto paid = write("paid.scn", "expect prefs-int TotalcashCounterkorvantix == 50\n");
  Result check = run(scenario(paid, data));
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(server.posts().size(), 1u);  // no start within the 48 hours posted again
}

}  // namespace
