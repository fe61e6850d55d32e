// The runner against a live engine: targets of every form, writes, calls, the commands that
// run frames, input, and how failures and script errors are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/scenario_parser.h"
#include "app/scenario_runner.h"
#include "app/targets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "tests/engine_fixture.h"

namespace kx::scenario {

// Runs scenario scripts against a live engine and checks the exit status, the printed report and
// the state the scripts leave in the scene, the store and the input. Scripts act on a probe
// component whose registrations give its fields and operations the names that targets use. The
// fixture puts a load of the probe scene before the lines of each script, so a test's own lines
// count from 2, and gives every run a new runner on the same engine. Status 0 means that all held,
// 1 that expectations failed, 2 that a script error stopped the run. The report and the runner
// stay after a run for the test to read.
enum class ProbeMode : int { Idle, Run, Dead };

// The element type of a list, so that one path can cross a list index, a record field and a
// reference, as waves[0].marker.tag does. The marker may refer to nothing, which scripts see as
// none.
struct ProbeWave {
  int count = 0;
  std::string name;
  Vec3 spot;
  Handle<Object> marker;
};

// A component with a field of every kind a target can walk through.
class ScenarioProbe : public Component {
 public:
  // Belongs to no instance, so loading a scene does not make a new one; Registry::reset_statics
  // brings it back to 0.
  static inline int total = 0;
  // Returns the new total: with total at 7, Bump 3 leaves 10.
  static int Bump(int by) { return total += by; }

  // These defaults hold where the scene file gives no value of its own; the probe on World, for
  // one, starts with value 1 and not 0.
  int value = 0;
  float speed = 1.5f;
  std::string label = "probe";
  ProbeMode mode = ProbeMode::Idle;
  Vec3 aim{1, 2, 3};
  Color tint = Color::white();
  std::vector<int> scores{10, 20, 30};
  std::vector<ProbeWave> waves;
  std::vector<Handle<Object>> points;
  Handle<Object> target;
  Handle<ScenarioProbe> partner;

  // Grows by one for each frame the probe is updated in, so scripts save it first and compare the
  // difference.
  int updates = 0;
  int presses = 0;  // frames in which "space" went down
  int held = 0;     // frames in which "space" was held
  float horizontal = 0;
  int touch_frames = 0;
  // Keeps the last position after the finger is lifted, since it is written only in frames that
  // have a touch.
  Vec2 last_touch;
  // Both drawn fields start at -1, outside the ranges that Draw uses, so a probe that has not
  // drawn yet can be told apart.
  int drawn_int = -1;
  float drawn_float = -1;

  // Samples the input once a frame, which lets a script see what the game saw: a key held for
  // three frames adds 1 to presses and 3 to held.
  void on_update() override {
    ++updates;
    if (input().key_down("space")) ++presses;
    if (input().key("space")) ++held;
    horizontal = input().axis("Horizontal");
    // The index 0 is a place in the list of current touches and not the finger's number: the touch
    // test uses finger 3 and is still read here. The count is checked first because the list may
    // be empty.
    if (input().touch_count() > 0) {
      ++touch_frames;
      last_touch = input().touch(0).position;
    }
  }
  void Add(int n) { value += n; }
  void SetBoth(int v, std::string l) {
    value = v;
    label = std::move(l);
  }
  // The order of the two draws matters: the whole number takes the first queued value and the
  // fraction the second, so "draws 42 0.25" gives 42 and 0.25. The range of the first includes
  // 100.
  void Draw() {
    drawn_int = random().range(0, 100);
    drawn_float = random().range(0.0f, 1.0f);
  }
  // Puts the draw some frames after the call command has finished, so that a bad queued value
  // comes to light while a later line is running.
  void DrawLater() { invoke("Draw", 0.1f); }
  // The delay gives "until" something to wait for: the object appears about 0.5 s after the call.
  void SpawnLater() { invoke("Spawn", 0.5f); }
  void Spawn() { Object::create("Spawned"); }
  // An exception in a called operation goes to the log and the script carries on; the calls test
  // counts this message there once.
  void Fail() { throw std::runtime_error("the probe failed on purpose"); }
};

class ScenarioLonely : public Component {
 public:
  std::string note;
};

// The names stand in the order of the enumerators, so a script may use either form: 1 and "Run"
// are the same mode. A name that is not listed is a script error.
KX_ENUM(ProbeMode, "Idle", "Run", "Dead");

// Without this registration a path could not go on past waves[0] to a field of the record.
KX_RECORD(ProbeWave) {
  t.field("count", &ProbeWave::count);
  t.field("name", &ProbeWave::name);
  t.field("spot", &ProbeWave::spot);
  t.field("marker", &ProbeWave::marker);
}

// The strings are the names that scripts and error messages use, and some differ from the members,
// as touchFrames does from touch_frames. Changing a string here means changing the scripts below
// too.
KX_COMPONENT(ScenarioProbe) {
  t.field("value", &ScenarioProbe::value);
  t.field("speed", &ScenarioProbe::speed);
  t.field("label", &ScenarioProbe::label);
  t.field("mode", &ScenarioProbe::mode);
  t.field("aim", &ScenarioProbe::aim);
  t.field("tint", &ScenarioProbe::tint);
  t.field("scores", &ScenarioProbe::scores);
  t.field("waves", &ScenarioProbe::waves);
  t.field("points", &ScenarioProbe::points);
  t.field("target", &ScenarioProbe::target);
  t.field("partner", &ScenarioProbe::partner);
  t.field("updates", &ScenarioProbe::updates);
  t.field("presses", &ScenarioProbe::presses);
  t.field("held", &ScenarioProbe::held);
  t.field("horizontal", &ScenarioProbe::horizontal);
  t.field("touchFrames", &ScenarioProbe::touch_frames);
  t.field("lastTouch", &ScenarioProbe::last_touch);
  t.field("drawnInt", &ScenarioProbe::drawn_int);
  t.field("drawnFloat", &ScenarioProbe::drawn_float);
  // Has a getter and no setter, so scripts can read it (value 1 gives 2) while a set is refused as
  // read-only.
  t.property("double", [](const ScenarioProbe& p) { return p.value * 2; });
  t.static_field("total", &ScenarioProbe::total);
  t.static_op("Bump", &ScenarioProbe::Bump);
  t.op("Add", &ScenarioProbe::Add);
  t.op("SetBoth", &ScenarioProbe::SetBoth);
  t.op("Draw", &ScenarioProbe::Draw);
  t.op("DrawLater", &ScenarioProbe::DrawLater);
  t.op("SpawnLater", &ScenarioProbe::SpawnLater);
  t.op("Spawn", &ScenarioProbe::Spawn);
  t.op("Fail", &ScenarioProbe::Fail);
}

KX_COMPONENT(ScenarioLonely) {
  t.field("note", &ScenarioLonely::note);
}

namespace {

namespace fs = std::filesystem;

class RunnerTest : public kx::testing::EngineTest {
 protected:
  // The base sets up first because the start state is applied to its engine. The fixed seed 1
  // gives every test the same random draws to begin with.
  void SetUp() override {
    EngineTest::SetUp();
    apply_start_state(eng(), 1);
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kx-runner-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    set_data_dir(dir_.string());
  }
  // The runner goes before the engine it was given, and the store is closed before the folder that
  // holds its data is removed.
  void TearDown() override {
    runner_.reset();
    EngineTest::TearDown();
    close_prefs();
    set_data_dir("");
    fs::remove_all(dir_);
  }

  // Runs the lines after loading the probe scene; returns the exit status.
  int run(const std::string& lines) {
    script_ = parse_script("load tests/app/data/probes.json\n" + lines, "t.scn");
    // Drops the report of the run before, so a test that runs several scripts searches only the
    // latest output.
    out_.str("");
    // Pass and fail counts start again with each runner, but what the engine holds outside the
    // scene, such as input settings, carries over from the previous run.
    runner_ = std::make_unique<Runner>(eng(), script_, out_);
    return runner_->run();
  }
  // Runs lines that must all hold.
  void pass(const std::string& lines) {
    int status = run(lines);
    EXPECT_EQ(status, 0) << out_.str();
    EXPECT_EQ(runner_->failed(), 0) << out_.str();
  }
  // Runs lines that must stop with a script error whose message holds `says`.
  void script_error(const std::string& lines, const std::string& says, int line = 0) {
    // Status 2 sets a script error apart from a failed expectation, which ends with 1.
    int status = run(lines);
    EXPECT_EQ(status, 2) << lines << "\n" << out_.str();
    EXPECT_NE(out_.str().find(says), std::string::npos) << lines << "\n" << out_.str();
    if (line) {
      EXPECT_NE(out_.str().find("t.scn:" + std::to_string(line) + ": error"), std::string::npos)
          << out_.str();
    }
  }
  // The path must name an existing object, as the result of the lookup is used at once.
  ScenarioProbe* probe(const char* path) { return eng().find_path(path)->get_component<ScenarioProbe>(); }

  fs::path dir_;
  Script script_;
  std::ostringstream out_;
  // Kept after run returns so that tests can read passed(), failed() and summary(); null until the
  // first run.
  std::unique_ptr<Runner> runner_;
};

// A type name without an index means the same probe as #0. The disabled probe on World/Quiet is
// left out of the count of 2 and is reached only through its object's path.
TEST_F(RunnerTest, TypeTargetsFindStaticsThenTheFirstActiveComponent) {
  pass(R"(
expect ScenarioProbe.value == 1
expect ScenarioProbe#0.value == 1
expect ScenarioProbe#1.value == 2
expect count ScenarioProbe == 2
expect ScenarioProbe.total == 0
set ScenarioProbe.total 7
expect ScenarioProbe.total == 7
call ScenarioProbe.Bump 3
expect ScenarioProbe.total == 10
expect ScenarioLonely.note == "asleep"
expect @World/Quiet:ScenarioProbe.value == 3
expect @World/Quiet:ScenarioProbe.enabled == false
)");
  // Read from C++ as well, to show that the script wrote the real static: 0, set to 7, then 3
  // added.
  EXPECT_EQ(ScenarioProbe::total, 10);
  Registry::get().reset_statics();
  EXPECT_EQ(ScenarioProbe::total, 0);
}

TEST_F(RunnerTest, FieldPathsWalkRecordsListsAndReferences) {
  pass(R"(
expect ScenarioProbe.scores == [10, 20, 30]
expect ScenarioProbe.scores.length == 3
expect ScenarioProbe.scores[2] == 30
let i 1
expect ScenarioProbe.scores[$i] == 20
expect ScenarioProbe.waves[0].name == "first"
expect ScenarioProbe.waves[0].name.length == 5
expect ScenarioProbe.waves[1].spot.z == 2
expect ScenarioProbe.waves[0].marker == "Markers/North"
expect ScenarioProbe.waves[0].marker.tag == "Finish"
expect ScenarioProbe.waves[1].marker == none
expect ScenarioProbe.points == ["Markers/North", "Markers/South"]
expect ScenarioProbe.points[1].position == (0, 0, -10)
expect ScenarioProbe.target == "Markers/South"
expect ScenarioProbe.partner == "World/Child"
expect ScenarioProbe.partner.label == "child"
expect ScenarioProbe.partner.position.y == 1
expect ScenarioProbe.partner:ScenarioProbe.value == 2
expect ScenarioProbe.partner.parent == "World"
expect ScenarioProbe.partner.parent:ScenarioProbe.label == "world"
expect ScenarioProbe.aim.y == 2
expect ScenarioProbe.tint.a == 1
expect ScenarioProbe.mode == 1
expect ScenarioProbe.mode == "Run"
expect ScenarioProbe.double == 2
expect @Markers/North.position == (0, 0, 10)
expect @Markers/North.name == "North"
expect @Markers.active == true
expect @Sleeper.activeSelf == false
expect ScenarioProbe.speed == 1.5
expect ScenarioProbe.speed ~= 1.6 +- 0.1
let far ScenarioProbe.points[0]
expect $far == "Markers/North"
)");
  // One for each expect line; the two let lines do not count. A changed script needs this number
  // changed with it.
  EXPECT_EQ(runner_->passed(), 31);
}

// A variable holds the path as text, so after the rename $pts still says Markers/North, while
// reading the field again gives Markers/Moved.
TEST_F(RunnerTest, VariablesKeepObjectsByTheirPathAtTheTime) {
  pass(R"(
let pts ScenarioProbe.points
let one ScenarioProbe.target
set @Markers/North.name "Moved"
expect $pts == ["Markers/North", "Markers/South"]
expect ScenarioProbe.points == ["Markers/Moved", "Markers/South"]
expect $one == "Markers/South"
)");
}

// The lines build on each other: once North is renamed, the next line must say Markers/Pole, and
// scores[1] is written into the list of two set just before, giving 1 and 5.
TEST_F(RunnerTest, SetWritesFieldsPathsAndObjectState) {
  pass(R"(
set ScenarioProbe.value 41
set ScenarioProbe.label "set by a scenario"
set ScenarioProbe.mode "Dead"
set ScenarioProbe#1.mode 2
set ScenarioProbe.aim.y 9
set ScenarioProbe.tint (1, 0, 0, 0.5)
set ScenarioProbe.scores [1, 2]
set ScenarioProbe.scores[1] 5
set ScenarioProbe.waves[0].count 8
set ScenarioProbe.waves[0].marker "Markers/South"
set ScenarioProbe.target none
set ScenarioProbe.points ["Markers/South"]
set @Markers/North.position (1, 2, 3)
set @Markers/North.localScale (2, 2, 2)
set @Markers/North.name "Pole"
set @Markers/Pole.tag "Respawn"
set @Sleeper.active true
set @World/Quiet:ScenarioProbe.enabled true
set ScenarioProbe.partner.parent "Markers"
)");
  ScenarioProbe* p = probe("World");
  EXPECT_EQ(p->value, 41);
  EXPECT_EQ(p->label, "set by a scenario");
  EXPECT_EQ(p->mode, ProbeMode::Dead);
  // The last line of the script moved World/Child under Markers, so the second probe is looked up
  // at its new path. Its mode was set by the number 2, which is Dead.
  EXPECT_EQ(eng().find_path("Markers/Child")->get_component<ScenarioProbe>()->mode, ProbeMode::Dead);
  // Writing one component of a vector leaves the others alone: (1, 2, 3) becomes (1, 9, 3).
  EXPECT_EQ(p->aim, (Vec3{1, 9, 3}));
  EXPECT_FLOAT_EQ(p->tint.a, 0.5f);
  EXPECT_EQ(p->scores, (std::vector<int>{1, 5}));
  EXPECT_EQ(p->waves[0].count, 8);
  EXPECT_EQ(p->waves[0].marker.get(), eng().find_path("Markers/South"));
  EXPECT_EQ(p->target.get(), nullptr);
  ASSERT_EQ(p->points.size(), 1u);
  Object* pole = eng().find_path("Markers/Pole");
  ASSERT_NE(pole, nullptr);
  EXPECT_EQ(pole->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(pole->tag(), "Respawn");
  EXPECT_TRUE(eng().find_path("Sleeper")->active_in_hierarchy());
  EXPECT_TRUE(eng().find_path("World/Quiet")->get_component<ScenarioProbe>()->enabled());
}

TEST_F(RunnerTest, WritesThatCannotBeAreScriptErrors) {
  script_error("set ScenarioProbe.value 1.5\n", "cannot set ScenarioProbe.value to 1.5", 2);
  script_error("set ScenarioProbe.mode \"Flying\"\n", "Flying");
  script_error("set ScenarioProbe.double 3\n", "read-only");
  script_error("set ScenarioProbe.label 3\n", "cannot set");
  script_error("set ScenarioProbe.target \"Nowhere\"\n", "no object at \"Nowhere\"");
  // A write by index does not lengthen the list, so the index must already exist.
  script_error("set ScenarioProbe.scores[9] 1\n", "past the end");
  script_error("set @Nowhere.active true\n", "names nothing");
  // The partner is World/Child itself, so this would make an object its own parent.
  script_error("set ScenarioProbe.partner.parent \"World/Child\"\n", "under itself");
  script_error("set count ScenarioProbe 3\n", "cannot be set");
}

// These commands need a value to work with, so a missing object stops the script. The "exists"
// form, print and until accept one instead.
TEST_F(RunnerTest, TargetsThatNameNothingAreScriptErrorsWhereTheLineNeedsThem) {
  script_error("expect ScenarioProbe.nope == 1\n", "ScenarioProbe has no field \"nope\"");
  script_error("expect ScenarioProbe.Add == 1\n", "is an operation: use call");
  script_error("expect ScenarioProbe.value.x == 1\n", "not a vector");
  script_error("expect ScenarioProbe.aim.w == 1\n", "has 3 components");
  script_error("expect ScenarioProbe.value[0] == 1\n", "not a list");
  script_error("expect ScenarioProbe.waves[0].nope == 1\n", "has no field \"nope\"");
  script_error("expect @\"Markers\".nope == 1\n", "objects have no member \"nope\"");
  script_error("expect @Nowhere:ScenarioProbe.value == 1\n", "no object at \"Nowhere\"");
  script_error("expect @Markers:ScenarioProbe.value == 1\n", "Markers has no ScenarioProbe");
  // Indexes count from 0 over the active components, so with two of them #1 is the last.
  script_error("expect ScenarioProbe#5.value == 1\n", "there are 2 active ScenarioProbe components");
  script_error("expect ScenarioProbe.waves[1].marker.name == \"x\"\n", "is none");
  // The first index that is too large: a list of length 3 ends at [2].
  script_error("expect ScenarioProbe.scores[3] == 1\n", "past the end of ScenarioProbe.scores (length 3)");
  script_error("expect active Nowhere == true\n", "names nothing");
  script_error("expect ScenarioProbe.label == 3\n", "cannot compare string");
  script_error("expect ScenarioProbe.mode == \"Walk\"\n", "no member \"Walk\"");
  script_error("if @Nowhere.active == true\nend\n", "names nothing");
  script_error("let x @Nowhere.name\n", "names nothing");
  script_error("expect $never == 1\n", "no variable $never");
}

// World starts at 1, gets 4, then 10 through its object alone, which finds the component that has
// the operation: 15. The child is set to 9 and gets 1 through the partner reference: 10.
TEST_F(RunnerTest, CallsPassArgumentsAndReportBadOnes) {
  pass(R"(
call ScenarioProbe.Add 4
call @World/Child:ScenarioProbe.SetBoth 9 "nine"
call @World.Add 10
call ScenarioProbe.partner.Add 1
expect ScenarioProbe.value == 15
expect ScenarioProbe#1.value == 10
expect ScenarioProbe#1.label == "nine"
call ScenarioProbe.Fail
expect log "the probe failed on purpose" == 1
)");
  script_error("call ScenarioProbe.Add\n", "ScenarioProbe.Add");
  script_error("call ScenarioProbe.Add \"x\"\n", "ScenarioProbe.Add");
  script_error("call ScenarioProbe.Nope\n", "has no operation \"Nope\"");
  script_error("call @Markers.Add 1\n", "no component of Markers has an operation \"Add\"");
  script_error("call ScenarioProbe.Bump\n", "takes 1 arguments, not 0");
}

TEST_F(RunnerTest, DrawsAndSeedsReachTheGame) {
  pass(
      "draws 42 0.25\ncall ScenarioProbe.Draw\nexpect ScenarioProbe.drawnInt == 42\nexpect "
      "ScenarioProbe.drawnFloat == 0.25\n");
  // After the queued values, draws come from the seed again: the same seed, the same draws.
  pass(
      "seed 77\ncall ScenarioProbe.Draw\nlet a ScenarioProbe.drawnInt\nlet b ScenarioProbe.drawnFloat\n"
      "seed 77\ncall ScenarioProbe.Draw\nexpect ScenarioProbe.drawnInt == $a\nexpect "
      "ScenarioProbe.drawnFloat == $b\n");
}

// Draw draws a whole number in 0 to 100, then a number in 0 to 1. A queued value outside
// the range of the draw that takes it stops the scenario at the line that queued it; the
// draw itself returns the nearest end of its range, and the log says so.
TEST_F(RunnerTest, AQueuedDrawOutsideTheRangeOfTheDrawThatTakesItIsAScriptErrorAtItsLine) {
  // Both ends of each range are allowed. A fraction queued for a whole-number draw is rounded and
  // not cut off: 99.6 gives 100.
  pass(
      "draws 0 0\ncall ScenarioProbe.Draw\ndraws 100 1\ncall ScenarioProbe.Draw\nexpect "
      "ScenarioProbe.drawnInt == 100\n"
      "draws 99.6 0.5\ncall ScenarioProbe.Draw\nexpect ScenarioProbe.drawnInt == 100\n");

  // Both queued values are out of range and the report is checked for the first. Draw still runs
  // to its end, so the checks below find both fields pulled to the nearest end, 100 and 0, with a
  // log line for each.
  script_error("draws 250 -1\ncall ScenarioProbe.Draw\n",
               "the queued draw 250 is outside this draw's range 0 to 100 (queued with draws)", 2);
  ScenarioProbe* p = eng().find_component<ScenarioProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->drawn_int, 100);
  EXPECT_EQ(p->drawn_float, 0);
  EXPECT_EQ(log().count("the queued draw 250 is outside this draw's range 0 to 100; it draws 100"), 1u);
  EXPECT_EQ(log().count("the queued draw -1 is outside this draw's range 0 to 1; it draws 0"), 1u);

  struct Case {
    const char* lines;
    int line;  // of the draws command
    const char* says;
  };
  for (const Case& c : {
           Case{"draws -1 0.5\ncall ScenarioProbe.Draw\n", 2,
                "the queued draw -1 is outside this draw's range 0 to 100"},
           Case{"draws 100.5 0.5\ncall ScenarioProbe.Draw\n", 2, "the queued draw 100.5 is outside"},
           Case{"draws 5 1.5\ncall ScenarioProbe.Draw\n", 2,
                "the queued draw 1.5 is outside this draw's range 0 to 1"},
           // Taken three frames later, in a delayed call: the error still names the draws line.
           Case{"frames 1\ndraws 7000\ncall ScenarioProbe.DrawLater\nframes 10\nexpect time > 100\n", 3,
                "the queued draw 7000 is outside"},
       }) {
    // Each case loads the scene again, so the probe has to be looked up afresh after the run.
    script_error(c.lines, c.says, c.line);
    // The draw itself still returned a value inside its range.
    ScenarioProbe* q = eng().find_component<ScenarioProbe>();
    ASSERT_NE(q, nullptr);
    // The fields start at -1, so these checks also prove that both draws took place.
    EXPECT_TRUE(q->drawn_int >= 0 && q->drawn_int <= 100) << q->drawn_int;
    EXPECT_TRUE(q->drawn_float >= 0 && q->drawn_float <= 1) << q->drawn_float;
  }
}

// At 0.1 s a frame, wait 1 runs 10 frames, bringing the updates to 20. With the time scale at 0
// the game's time stands still, yet wait 0.5 still runs 5 frames: wait goes by unscaled time.
TEST_F(RunnerTest, FramesWaitAndFrameTime) {
  pass(R"(
let start ScenarioProbe.updates
frames 10
expect ScenarioProbe.updates == $start + 10
frame-time 0.1
let t time
wait 1
expect time ~= $t + 1
expect ScenarioProbe.updates == $start + 20
set timescale 0
let t time
wait 0.5
expect time == $t
expect ScenarioProbe.updates == $start + 25
set timescale 1
)");
  EXPECT_FLOAT_EQ(eng().headless_frame_time, 0.1f);
}

// A timeout counts as a failure and the script goes on, so the expect after it is still checked. A
// target that names nothing is waited for and is no script error.
TEST_F(RunnerTest, UntilWaitsAndCountsATimeoutAsAFailure) {
  int status = run(R"(
call ScenarioProbe.SpawnLater
until exists Spawned == true within 1
expect time > 0.49
until @Spawned.name == "Spawned"
until ScenarioProbe.value == 99 within 0.5
let after time
expect ScenarioProbe.value == 1
until @Never.active == true within 0.1
)");
  EXPECT_EQ(status, 1) << out_.str();
  // Passed are the two untils on the spawned object and the two expects; failed are the two untils
  // that timed out.
  EXPECT_EQ(runner_->passed(), 4);
  EXPECT_EQ(runner_->failed(), 2);
  EXPECT_NE(
      out_.str().find("t.scn:7: until did not hold within 0.5 s: until ScenarioProbe.value == 99 within 0.5"),
      std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("actual:   1"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("actual:   nothing (no object at \"Never\")"), std::string::npos) << out_.str();
}

// A failed expectation does not stop the run, so all three are reported. The last one fails on z
// alone: 3 against 4 is off by 1, more than the 0.5 allowed.
TEST_F(RunnerTest, FailedExpectationsNameLineTargetExpectedAndActual) {
  int status =
      run("expect ScenarioProbe.value == 1\nexpect ScenarioProbe.label == \"other\"\n"
          "expect ScenarioProbe.mode == \"Idle\"\nexpect ScenarioProbe.aim ~= (1, 2, 4) +- 0.5\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(runner_->passed(), 1);
  EXPECT_EQ(runner_->failed(), 3);
  std::string o = out_.str();
  EXPECT_NE(o.find("t.scn:3: expectation failed: expect ScenarioProbe.label == \"other\"\n"
                   "    target:   ScenarioProbe.label\n"
                   "    expected: == \"other\"\n"
                   "    actual:   \"world\"\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("actual:   1 (Run)"), std::string::npos) << o;
  EXPECT_NE(o.find("expected: ~= (1, 2, 4) +- 0.5"), std::string::npos) << o;
  EXPECT_EQ(runner_->summary(), "scenario: 1 passed, 3 failed");
}

// The second repeat adds only in its first round, since value is then 2 and no longer 1. The while
// goes 2, 5, 8, 11. A body repeated 0 times must not run, or its expect would fail.
TEST_F(RunnerTest, BlocksBranchLoopAndStopRunaways) {
  pass(R"(
let n 0
repeat 3
  let n $n + 1
end
expect $n == 3
let times 2
repeat $times
  if ScenarioProbe.value == 1
    call ScenarioProbe.Add 1
  end
end
expect ScenarioProbe.value == 2
while ScenarioProbe.value < 10
  call ScenarioProbe.Add 3
  frames 1
end
expect ScenarioProbe.value == 11
repeat 0
  expect ScenarioProbe.value == -1
end
)");
  // A loop whose condition stays true is stopped after 10000 rounds, with the error at the while
  // line. "frames 0" lets no time pass, so nothing else could end it.
  script_error("while ScenarioProbe.value > 0\n  frames 0\nend\n", "while ran 10000 times without ending", 2);
  script_error("repeat -1\nend\n", "cannot be negative");
  script_error("repeat 1.5\nend\n", "whole number");
}

// One frame from key-press and three from key-down make 4 held frames but only 2 presses. The
// touch is seen in 3 frames: after the down, after the move, and in the frame of its release; the
// second frame after touch-up has none.
TEST_F(RunnerTest, KeysAxesAndTouchesArriveAsInput) {
  pass(R"(
let before ScenarioProbe.presses
key-press space
expect ScenarioProbe.presses == $before + 1
expect ScenarioProbe.held == 1
key-down space
frames 3
key-up space
frames 1
expect ScenarioProbe.presses == $before + 2
expect ScenarioProbe.held == 4
axis Horizontal -0.5
frames 1
expect ScenarioProbe.horizontal == -0.5
axis Horizontal 0
touch-down 3 100 200
frames 1
touch-move 3 150 220
frames 1
expect ScenarioProbe.lastTouch == (150, 220)
touch-up 3
frames 2
expect ScenarioProbe.touchFrames == 3
)");
}

TEST_F(RunnerTest, TheWheelTheScreenAndTheTestKeysAsARecordingGivesThem) {
  pass("screen 640 480\ntest-keys off\nscroll 0.3\nscroll -0.1\nframes 1\n");
  EXPECT_EQ(input().screen_size().x, 640);
  EXPECT_EQ(input().screen_size().y, 480);
  EXPECT_FALSE(input().test_keys);
  EXPECT_NEAR(input().axis("Mouse ScrollWheel"), 0.2f, 1e-6);  // the frame's wheel, summed
  // The second run starts with the input as the first left it, so its one frame shows the wheel
  // back at 0.
  pass("frames 1\ntest-keys on\n");
  EXPECT_EQ(input().axis("Mouse ScrollWheel"), 0);  // for one frame only
  EXPECT_TRUE(input().test_keys);
  // A side must be a whole number of at least 1, and 16385 is already too large.
  for (const char* line : {"screen 0 480", "screen 640 16385", "screen 640.5 480"})
    script_error(line, "screen", 2);
}

// A key that is not stored reads as 0 or as empty text and is no error; prefs-has tells a missing
// key from a stored 0.
TEST_F(RunnerTest, PrefsCommandsAndTargetsUseTheStore) {
  pass(R"(
prefs-int TotalCash 250
prefs-string "Player Name" "Ann Lee"
expect prefs-int TotalCash == 250
expect prefs-string "Player Name" == "Ann Lee"
expect prefs-has TotalCash == true
prefs-delete TotalCash
expect prefs-has TotalCash == false
expect prefs-int TotalCash == 0
expect prefs-string Missing == ""
)");
  EXPECT_EQ(prefs().get_string("Player Name"), "Ann Lee");
  // The largest whole number that fits in a signed 32-bit value is 2147483647.
  script_error("prefs-int Big 3000000000\n", "32 bits");
  script_error("prefs-string Name 3\n", "double quotes");
}

// North and South stand at z 10 and z -10, hence the distance of 20. Printing a target that names
// nothing writes the reason and lets the script go on.
TEST_F(RunnerTest, WorldForms) {
  pass(R"(
expect scene == "probes"
expect exists Markers/North == true
expect exists Markers/West == false
expect exists ScenarioProbe == true
expect tag Markers/North == "Finish"
expect position World/Child == (0, 1, 0)
expect position ScenarioProbe == (0, 0, 0)
expect distance Markers/North Markers/South == 20
expect timescale == 1
expect volume == 1
expect log "scene loaded: probes" == 1
set volume 0.5
expect volume == 0.5
network off
expect PlatformSettings.networkReachable == false
network on
expect PlatformSettings.networkReachable == true
print ScenarioProbe.mode
print @Nowhere.name
)");
  EXPECT_NE(out_.str().find("ScenarioProbe.mode = 1 (Run)\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("@Nowhere.name = nothing (no object at \"Nowhere\")\n"), std::string::npos)
      << out_.str();
}

TEST_F(RunnerTest, LoadReportsWhatItCannotLoad) {
  script_error("load tests/app/data/missing.json\n", "no scene file", 2);
  script_error("load NoSuchScene\n", "no scene \"NoSuchScene\" in the build list", 2);
  script_error("load 999\n", "no scene at build index 999", 2);
  // A broken scene file is named with the place of the fault, and the scene before stays.
  script_error("load tests/app/data/broken.json\n", "broken.json", 2);
  EXPECT_NE(out_.str().find("/objects/1/components/0/value"), std::string::npos) << out_.str();
  // A failed load leaves the scene before it in place and adds no object from the broken file.
  EXPECT_EQ(eng().active_scene_name(), "probes");
  EXPECT_EQ(eng().find_path("Fine"), nullptr);
}

TEST_F(RunnerTest, LoadByNameRunsUntilTheSceneIsLiveButNotStarted) {
  const auto& list = eng().build_list();
  // The list must have an entry before list[0] is read below.
  ASSERT_FALSE(list.empty());
  // The build index and the name lead to the same scene. The probe scene is live before each load,
  // so the expectation holds only if the scene really changed.
  pass("load 0\nexpect scene == \"" + list[0] + "\"\n");
  pass("load " + list[0] + "\nexpect scene == \"" + list[0] + "\"\n");
}

}  // namespace
}  // namespace kx::scenario
