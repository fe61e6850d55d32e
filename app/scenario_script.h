// A parsed scenario: the commands of a scenario file as a tree (the lines inside if, while
// and repeat are that command's body), with the values, targets and conditions they use.
// scenario_parser.h builds it from text; scenario_runner.h runs it.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace kx::scenario {

// A fault of the script itself: exit status 2. `line` is 0 until the runner or the parser
// knows which line it belongs to.
struct ScriptError : std::runtime_error {
  explicit ScriptError(const std::string& reason, int line = 0) : std::runtime_error(reason), line(line) {}
  int line;
};

// A VALUE as written: a literal, $NAME, a vector or list of values, or a sum or difference.
// Evaluated when the command runs, so $NAME reads the variable of then.
struct Expr {
  enum class Kind { Literal, Variable, Vector, List, Add, Subtract };
  Kind kind = Kind::Literal;
  Value literal;
  std::string name;         // Variable
  std::vector<Expr> items;  // Vector and List elements; Add and Subtract: left, right
  std::string text;         // as written, for messages
};

// One step of a field path: `.Name`, `[i]` or `:Type`.
struct Segment {
  enum class Kind { Member, Index, Component };
  Kind kind = Kind::Member;
  std::string name;  // the member, or the component type
  Expr index;        // Index: a whole number or $NAME
};

struct Target {
  enum class Form {
    Member,  // Type.Member..., Type#N.Member..., @PATH:Type.Member...
    PrefsInt,
    PrefsString,
    PrefsHas,
    Active,
    Exists,
    Tag,
    Position,
    Distance,
    Count,
    Scene,
    Time,
    TimeScale,
    Volume,
    Log,
  };
  enum class Head { Type, TypeIndex, Path };
  Form form = Form::Member;
  Head head = Head::Type;
  std::string type;   // Type and Type#N heads; the type counted by Count
  int index = 0;      // Type#N
  std::string path;   // @PATH, and the PATH of Active ... Position and the first of Distance
  std::string path2;  // the second PATH of Distance
  std::string key;    // prefs key, log text
  std::vector<Segment> segments;
  std::string text;  // as written
};

enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Approx };
const char* op_text(Op op);

// TARGET OP VALUE [+- TOLERANCE], or $NAME OP VALUE.
struct Condition {
  bool left_is_value = false;
  Target target;
  Expr left_value;
  Op op = Op::Eq;
  Expr right;
  std::optional<Expr> tolerance;
  std::string text;
};

struct Command {
  enum class Kind {
    Seed,
    Draws,
    FrameTime,
    PrefsInt,
    PrefsString,
    PrefsDelete,
    Load,
    Frames,
    Wait,
    Until,
    Call,
    Set,
    Expect,
    Let,
    Print,
    If,
    While,
    Repeat,
    Tap,
    TouchDown,
    TouchMove,
    TouchUp,
    KeyDown,
    KeyUp,
    KeyPress,
    Axis,
    Stick,
    Network,
    Autopilot,
    Scroll,
    Screen,
    TestKeys,
    Setting,
    ServeConfig,
    OpenReminder,
  };
  Kind kind = Kind::Frames;
  int line = 0;
  std::string text;         // the line, trimmed, without its comment
  std::string word;         // prefs key, scene, operation, variable, key, axis, PATH, setting,
                            // folder or reminder id
  std::vector<Expr> args;   // the VALUEs, in order
  bool has_target = false;  // let and print: a target rather than a value
  Target target;
  Condition condition;         // until, expect, if, while
  std::optional<Expr> within;  // until
  bool on = false;             // network, autopilot, test-keys
  std::vector<Command> body;   // if, while, repeat
};

struct Script {
  std::string file;
  std::vector<Command> commands;
  // A session recording whose last line was cut short (its writer was killed): that line's
  // number. The line is left out, so the replay goes up to the last complete frame.
  int cut_line = 0;
};

// The first line of a session recording (`korvantix play --record`).
inline constexpr const char* kRecordingHeader = "# korvantix session recording";

}  // namespace kx::scenario
