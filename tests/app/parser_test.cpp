// Reading scenario text: values, targets, conditions, commands and blocks, and the errors
// each bad line gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenario_parser.h"
#include "app/scenario_values.h"

namespace kx::scenario {
namespace {

// A canonical rendering of a target, so a table can state what each text means.
std::string describe(const Target& t) {
  // Filled in step by step for the Member form alone; the other forms return their own text
  // straight from their case.
  std::string s;
  switch (t.form) {
    case Target::Form::Member:
      // Angle brackets mark where the parser ended the path. Quotes it removed no longer show, and
      // a dot lands visibly inside or outside: "@Props/Plane.001.position" must give
      // "@<Props/Plane.001> .position", not a path cut at the first dot.
      s = t.head == Target::Head::Path        ? "@<" + t.path + ">"
          : t.head == Target::Head::TypeIndex ? t.type + "#" + std::to_string(t.index)
                                              : t.type;
      // Each segment adds a blank and its own mark, a dot, a colon or a bracket, so a wrong split
      // or a wrong kind changes the text. "Text#2.color.r" comes out as "Text#2 .color .r". An
      // index is shown as its source text, not evaluated, which is why $i can stand in the table
      // without a variable of that name.
      for (auto& seg : t.segments) {
        if (seg.kind == Segment::Kind::Member)
          s += " ." + seg.name;
        else if (seg.kind == Segment::Kind::Component)
          s += " :" + seg.name;
        else
          s += " [" + seg.index.text + "]";
      }
      return s;
    // The prefix repeats the keyword of the form, so a query form cannot be mistaken for a member
    // of the same name: "active Canvas/Hud" gives "active <Canvas/Hud>", while
    // "@Canvas/Hud.active" is a Member form and gives "@<Canvas/Hud> .active".
    case Target::Form::PrefsInt:
      return "prefs-int <" + t.key + ">";
    case Target::Form::PrefsString:
      return "prefs-string <" + t.key + ">";
    case Target::Form::PrefsHas:
      return "prefs-has <" + t.key + ">";
    case Target::Form::Active:
      return "active <" + t.path + ">";
    case Target::Form::Exists:
      return "exists <" + t.path + ">";
    case Target::Form::Tag:
      return "tag <" + t.path + ">";
    case Target::Form::Position:
      return "position <" + t.path + ">";
    case Target::Form::Distance:
      return "distance <" + t.path + "> <" + t.path2 + ">";
    case Target::Form::Count:
      return "count " + t.type;
    case Target::Form::Scene:
      return "scene";
    case Target::Form::Time:
      return "time";
    case Target::Form::TimeScale:
      return "timescale";
    case Target::Form::Volume:
      return "volume";
    case Target::Form::Log:
      return "log <" + t.key + ">";
  }
  // Reached when the form is none of the cases above. No meaning in the table is "?", so a form
  // added without a case here fails its row.
  return "?";
}

// The meaning must equal the whole output of describe, blanks and brackets included.
struct TargetCase {
  const char* text;
  const char* meaning;
};

class TargetForms : public ::testing::TestWithParam<TargetCase> {};

// Checks two things: what the text was understood as, and that the target keeps its source text
// unchanged. For "Button.onClick[ 1 ]:Text.text" the index is read as "1", yet t.text still has
// the blanks inside the brackets.
TEST_P(TargetForms, ReadAsWritten) {
  Target t = parse_target(GetParam().text);
  EXPECT_EQ(describe(t), GetParam().meaning) << GetParam().text;
  EXPECT_EQ(t.text, GetParam().text);
}

// A new target form needs a row here and a case in describe. Rows with quotes check that a blank
// can be part of a path or key, and the onClick rows that an index can be followed by a member or
// by a component.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetForms,
    ::testing::Values(TargetCase{"Text.text", "Text .text"}, TargetCase{"Text#2.color.r", "Text#2 .color .r"},
                      TargetCase{"@Canvas/Hud/Timer:Text.text", "@<Canvas/Hud/Timer> :Text .text"},
                      TargetCase{"@\"Canvas/Main Menu\":Text.text", "@<Canvas/Main Menu> :Text .text"},
                      TargetCase{"@Canvas/Hud.active", "@<Canvas/Hud> .active"},
                      TargetCase{"@Canvas/Hud.activeSelf", "@<Canvas/Hud> .activeSelf"},
                      // A dot that does not start an object member belongs to the name.
                      TargetCase{"@Props/Plane.001.position", "@<Props/Plane.001> .position"},
                      TargetCase{"@\"Canvas/Hud\".name", "@<Canvas/Hud> .name"},
                      TargetCase{"Button.onClick[0].target.name", "Button .onClick [0] .target .name"},
                      TargetCase{"Button.onClick[$i].op.length", "Button .onClick [$i] .op .length"},
                      TargetCase{"Button.onClick[ 1 ]:Text.text", "Button .onClick [1] :Text .text"},
                      TargetCase{"Animator.params.IsSniper", "Animator .params .IsSniper"},
                      TargetCase{"prefs-int TotalCash", "prefs-int <TotalCash>"},
                      TargetCase{"prefs-string \"Player Name\"", "prefs-string <Player Name>"},
                      TargetCase{"prefs-has Level1", "prefs-has <Level1>"},
                      TargetCase{"active Canvas/Hud", "active <Canvas/Hud>"},
                      TargetCase{"exists \"Main Camera\"", "exists <Main Camera>"},
                      TargetCase{"tag Player", "tag <Player>"},
                      TargetCase{"position Player/Gun", "position <Player/Gun>"},
                      TargetCase{"distance Player Enemy", "distance <Player> <Enemy>"},
                      TargetCase{"count Text", "count Text"}, TargetCase{"scene", "scene"},
                      TargetCase{"time", "time"}, TargetCase{"timescale", "timescale"},
                      TargetCase{"volume", "volume"},
                      TargetCase{"log \"failed to load\"", "log <failed to load>"}));

// Shared by the target and the value tables. The message is searched for this part, so wording
// around it may change without breaking a row.
struct BadCase {
  const char* text;
  const char* says;  // part of the message
};

class BadTargets : public ::testing::TestWithParam<BadCase> {};

// FAIL records the failure and leaves the test without throwing, so the catch below does not see
// it. An exception of another type is not caught here and fails the test as well.
TEST_P(BadTargets, AreScriptErrors) {
  try {
    parse_target(GetParam().text);
    FAIL() << GetParam().text << " parsed";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
  }
}

// Types are looked up while the text is read: an unknown name is refused by parse_target itself,
// with no scene involved. A negative index is likewise a reading error, and the text of a log
// target must be quoted although a prefs key may be bare.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTargets,
    ::testing::Values(BadCase{"NoSuchType.value", "no component type named \"NoSuchType\""},
                      BadCase{"@Canvas:NoSuchType.value", "no component type named \"NoSuchType\""},
                      BadCase{"count Nope", "no component type named \"Nope\""},
                      BadCase{"Text#x.text", "expected a number after #"},
                      BadCase{"Text.", "expected a member name"}, BadCase{"Text.items[", "expected an index"},
                      BadCase{"Text.items[2", "expected ]"}, BadCase{"Text.items[-1]", "expected an index"},
                      BadCase{"@:Text.text", "expected an object path"},
                      BadCase{"log failed", "in double quotes"},
                      BadCase{"distance Player", "expected an object path"},
                      BadCase{"Text.text extra", "unexpected text"}, BadCase{"12.5", "expected a target"}));

// The expected side is built directly with Value::of, without the parser, so a parsing mistake
// cannot appear on both sides of the comparison.
struct ValueCase {
  const char* text;
  Value expected;
};

// The number of arguments picks the vector size, and the size matters: adding a 2-vector to a
// 3-vector is an error in the table of bad values.
Value vec(float x, float y) {
  return Value::of(Vec2{x, y});
}
Value vec(float x, float y, float z) {
  return Value::of(Vec3{x, y, z});
}

class Values : public ::testing::TestWithParam<ValueCase> {};

// One variable of each kind the table needs: a number, a 2-vector and a string. The parser is not
// given them; names are resolved in evaluate.
TEST_P(Values, EvaluateTo) {
  Variables vars{{"n", Value::of(4)}, {"v", vec(1, 2)}, {"s", Value::of("hi")}};
  Value got = evaluate(parse_value(GetParam().text), vars);
  // Compared inside EXPECT_TRUE so that a failure prints the result through show, in the form a
  // script author knows.
  EXPECT_TRUE(got == GetParam().expected) << GetParam().text << " gave " << show(got);
}

// "$n - 1 - 1" fixes the grouping from the left: with n at 4, (4 - 1) - 1 is 2, whereas grouping
// from the right would give 4. "$n-1" checks that a minus ends the variable name without a blank,
// and "$n + -1" that a sign may follow an operator.
INSTANTIATE_TEST_SUITE_P(
    Table, Values,
    ::testing::Values(
        ValueCase{"3", Value::of(3)}, ValueCase{"-2.5", Value::of(-2.5)}, ValueCase{"+7", Value::of(7)},
        ValueCase{".5", Value::of(0.5)}, ValueCase{"1e3", Value::of(1000)},
        ValueCase{"true", Value::of(true)}, ValueCase{"false", Value::of(false)},
        ValueCase{"none", Value::none()}, ValueCase{"\"a b # c\"", Value::of("a b # c")},
        ValueCase{"\"say \\\"hi\\\"\"", Value::of("say \"hi\"")}, ValueCase{"(1, 2)", vec(1, 2)},
        ValueCase{"(1,-2,3)", vec(1, -2, 3)}, ValueCase{"(1, 0.5, 0, 1)", Value::of(Vec4{1, 0.5f, 0, 1})},
        ValueCase{"[]", Value::of(std::vector<Value>{})},
        ValueCase{"[1, \"x\", (1, 2), none]",
                  Value::of(std::vector<Value>{Value::of(1), Value::of("x"), vec(1, 2), Value::none()})},
        ValueCase{"$n", Value::of(4)}, ValueCase{"$n + 1", Value::of(5)}, ValueCase{"$n-1", Value::of(3)},
        ValueCase{"$n - 1 - 1", Value::of(2)}, ValueCase{"$n + -1", Value::of(3)},
        ValueCase{"($n, $n + 1)", vec(4, 5)}, ValueCase{"$v + (1, 1)", vec(2, 3)},
        ValueCase{"(5, 5, 5) - (1, 2, 3)", vec(4, 3, 2)}, ValueCase{"$s", Value::of("hi")}));

class BadValues : public ::testing::TestWithParam<BadCase> {};

// Reading and evaluating share one try because the rows fail at different stages: "3x" is refused
// as text, while "$missing" reads well and fails once evaluate looks the name up.
TEST_P(BadValues, AreScriptErrors) {
  Variables vars{{"n", Value::of(4)}, {"v", vec(1, 2)}, {"s", Value::of("hi")}};
  try {
    Value v = evaluate(parse_value(GetParam().text), vars);
    FAIL() << GetParam().text << " gave " << show(v);
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
  }
}

// Parentheses mean a vector and not grouping, so "(1)" is refused rather than read as 1. In the
// messages about sums the right operand comes first: "$s + 1" is a number added to a string.
INSTANTIATE_TEST_SUITE_P(Table, BadValues,
                         ::testing::Values(BadCase{"Running", "strings are written in double quotes"},
                                           BadCase{"\"open", "closing quote"},
                                           BadCase{"(1)", "2, 3 or 4 components"},
                                           BadCase{"(1, 2, 3, 4, 5)", "2, 3 or 4 components"},
                                           BadCase{"()", "vector of 2, 3 or 4"},
                                           BadCase{"[1, 2", "expected , or ]"}, BadCase{"3x", "not a number"},
                                           BadCase{"$", "variable name"}, BadCase{"1 +", "expected a value"},
                                           BadCase{"3 4", "unexpected text"},
                                           BadCase{"$missing", "no variable $missing"},
                                           BadCase{"$s + 1", "cannot add number to string"},
                                           BadCase{"$v + (1, 2, 3)", "vectors of different sizes"},
                                           BadCase{"(\"a\", 1)", "a vector component must be a number"},
                                           BadCase{"$n + (1, 2)", "cannot add vector to number"}));

TEST(Conditions, OperatorsAndTolerance) {
  struct Case {
    const char* text;
    Op op;
    bool tolerance;
  };
  // Rows with and without blanks around the operator. The longer operator has to win over its
  // first character: "time>=1" must be Ge, not Gt followed by a stray "=1".
  for (auto c :
       {Case{"Text.text == \"a\"", Op::Eq, false}, Case{"Text.text!=\"a\"", Op::Ne, false},
        Case{"count Text < 3", Op::Lt, false}, Case{"count Text <= 3", Op::Le, false},
        Case{"time > 1", Op::Gt, false}, Case{"time>=1", Op::Ge, false}, Case{"time ~= 1", Op::Approx, false},
        Case{"position Player ~= (1, 2, 3) +- 0.5", Op::Approx, true}, Case{"$n == 3", Op::Eq, false}}) {
    Condition cond = parse_condition(c.text);
    EXPECT_EQ(cond.op, c.op) << c.text;
    // A bare ~= leaves the tolerance empty in the parsed condition instead of having the parser
    // fill in a number.
    EXPECT_EQ(cond.tolerance.has_value(), c.tolerance) << c.text;
  }
  // The left side may be a target or a plain value, and this flag tells which; a literal or a
  // variable on the left sets it.
  EXPECT_TRUE(parse_condition("1 == 1").left_is_value);
  EXPECT_TRUE(parse_condition("\"a\" != none").left_is_value);
  Condition v = parse_condition("$n + 1 == 3");
  EXPECT_TRUE(v.left_is_value);
  // The operand's text stops before the blank in front of the comparison, and the sum stays one
  // operand.
  EXPECT_EQ(v.left_value.text, "$n + 1");
  EXPECT_THROW(parse_condition("time == 1 +- 0.1"), ScriptError);  // a tolerance only with ~=
  // A single = is an error rather than a second spelling of ==, and a target without a comparison
  // is no condition.
  EXPECT_THROW(parse_condition("time = 1"), ScriptError);
  EXPECT_THROW(parse_condition("time"), ScriptError);
}

TEST(Comments, StartAtLineStartOrAfterABlank) {
  // The blanks before the comment and the indentation go too, so callers get the bare command.
  EXPECT_EQ(strip_comment("  frames 3   # wait a bit"), "frames 3");
  EXPECT_EQ(strip_comment("# all comment"), "");
  // Three # signs, one comment: the first follows a letter and belongs to Text#1, the second is
  // inside quotes, the third follows a blank outside them.
  EXPECT_EQ(strip_comment("expect Text#1.text == \"a # b\" # note"), "expect Text#1.text == \"a # b\"");
  // The escaped quote does not close the string, so the # after it is still quoted although a
  // blank precedes it.
  EXPECT_EQ(strip_comment("expect Text.text == \"quote \\\" # still text\""),
            "expect Text.text == \"quote \\\" # still text\"");
}

TEST(Scripts, BlocksNestAndKeepTheirLines) {
  Script s = parse_script(
      "# header\n"
      "let n 2\n"
      "repeat $n\n"
      "  if $n == 2\n"
      "    while $n < 5   # counts up\n"
      "      let n $n + 1\n"
      "    end\n"
      "  end\n"
      "  frames 1\n"
      "end\n"
      "expect $n == 5\n",
      "t.scn");
  // let, repeat and expect are at the top level; the nested commands sit in the bodies of their
  // blocks, and an end yields no command of its own. The sizes are asserted because the lines
  // after them index into the vectors.
  ASSERT_EQ(s.commands.size(), 3u);
  const Command& rep = s.commands[1];
  EXPECT_EQ(rep.kind, Command::Kind::Repeat);
  EXPECT_EQ(rep.line, 3);
  ASSERT_EQ(rep.body.size(), 2u);
  EXPECT_EQ(rep.body[0].kind, Command::Kind::If);
  ASSERT_EQ(rep.body[0].body.size(), 1u);
  EXPECT_EQ(rep.body[0].body[0].kind, Command::Kind::While);
  // The innermost let, three blocks down, still has its line in the file and not one counted from
  // its block.
  EXPECT_EQ(rep.body[0].body[0].body[0].line, 6);
  EXPECT_EQ(rep.body[1].line, 9);
  EXPECT_EQ(s.commands[2].line, 11);
  // The text is kept without its indentation and its trailing comment.
  EXPECT_EQ(rep.body[0].body[0].text, "while $n < 5");
}

TEST(Scripts, ByteOrderMarksAndWindowsLineEndingsAreFine) {
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows: joined to "frames", \xBF would swallow the f.
  Script s = parse_script(
      "\xEF\xBB\xBF"
      "frames 1\r\n\tif time > 1   \r\n  end\r\n",
      "t.scn");
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].kind, Command::Kind::Frames);
  // The leading tab, the trailing blanks and the carriage return are all gone. The indented end
  // with its own carriage return was recognized too, or the block would have been left open.
  EXPECT_EQ(s.commands[1].text, "if time > 1");
}

TEST(Scripts, CommandsTakeTheirArguments) {
  // One command per line and no blocks, so c[i] below is the line i of this text counted from 0.
  // Insert a line in the middle and the indexes after it must move.
  Script s = parse_script(
      "call Button.Click\n"
      "call Slider.SetValue 3 -1 \"x y\" (1, 2) $n - 1\n"
      "let where Button.onClick[0].target\n"
      "let total $n + 2\n"
      "print \"hello\"\n"
      "print scene\n"
      "until Text.text == \"done\" within 2.5\n"
      "until time > 1\n"
      "touch-down 0 100 200.5\n"
      "key-press \"left shift\"\n"
      "axis \"Mouse ScrollWheel\" -0.5\n"
      "stick Canvas/Hud/Stick 0.5 -1\n"
      "network off\n"
      "autopilot on\n"
      "load 2\n"
      "load \"tests/scenes/a b.json\"\n"
      "draws 3 0.25 -1\n"
      "prefs-string Name \"Ann Lee\"\n",
      "t.scn");
  auto& c = s.commands;
  ASSERT_EQ(c.size(), 18u);
  // A script of its own, so that the indexes into c stay as they are. The last dot splits off the
  // operation: "@Props/Plane.001.Drop" is the path "Props/Plane.001" and the operation "Drop".
  Script calls = parse_script(
      "call @World/Gun.Fire 2\ncall @\"Main Camera\":Camera.Shake\ncall @Props/Plane.001.Drop\n", "t.scn");
  EXPECT_EQ(calls.commands[0].target.path, "World/Gun");
  EXPECT_EQ(calls.commands[0].word, "Fire");
  EXPECT_EQ(calls.commands[1].target.path, "Main Camera");
  EXPECT_EQ(calls.commands[1].word, "Shake");
  EXPECT_EQ(calls.commands[2].target.path, "Props/Plane.001");
  EXPECT_EQ(calls.commands[2].word, "Drop");
  EXPECT_EQ(c[0].word, "Click");
  // The operation goes into word and is taken off the target, which leaves "Button" without
  // segments.
  EXPECT_TRUE(c[0].target.segments.empty());
  EXPECT_EQ(c[1].word, "SetValue");
  // Blanks separate arguments, but an operator with blanks on both sides joins them: "3 -1" is two
  // arguments and "$n - 1" is one.
  ASSERT_EQ(c[1].args.size(), 5u);  // 3, -1, "x y", (1, 2), $n - 1
  EXPECT_EQ(c[1].args[1].text, "-1");
  EXPECT_EQ(c[1].args[4].text, "$n - 1");
  // let and print accept a target or a value, and has_target records which was read:
  // onClick[0].target and scene are targets, "$n + 2" and "hello" are values.
  EXPECT_TRUE(c[2].has_target);
  EXPECT_FALSE(c[3].has_target);
  EXPECT_FALSE(c[4].has_target);
  EXPECT_TRUE(c[5].has_target);
  // Asserted because the next line dereferences it. Without a within clause the field stays empty,
  // as the second until shows.
  ASSERT_TRUE(c[6].within.has_value());
  EXPECT_EQ(c[6].within->text, "2.5");
  EXPECT_FALSE(c[7].within.has_value());
  EXPECT_EQ(c[8].args.size(), 3u);
  EXPECT_EQ(c[9].word, "left shift");
  EXPECT_EQ(c[10].word, "Mouse ScrollWheel");
  EXPECT_EQ(c[11].word, "Canvas/Hud/Stick");
  EXPECT_FALSE(c[12].on);
  EXPECT_TRUE(c[13].on);
  // load stores a bare number and a quoted path alike as text in word, the path without its
  // quotes.
  EXPECT_EQ(c[14].word, "2");
  EXPECT_EQ(c[15].word, "tests/scenes/a b.json");
  EXPECT_EQ(c[16].args.size(), 3u);
  EXPECT_EQ(c[17].word, "Name");
}

// The line is the one the error must name, counted from 1 as in the script tests above.
struct ScriptErrorCase {
  const char* text;
  int line;
  const char* says;
};

class BadScripts : public ::testing::TestWithParam<ScriptErrorCase> {};

TEST_P(BadScripts, NameTheLine) {
  try {
    parse_script(GetParam().text, "t.scn");
    FAIL() << GetParam().text << " parsed";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.line, GetParam().line) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScripts,
    ::testing::Values(ScriptErrorCase{"frames 1\n\njump 3\n", 3, "unknown command \"jump\""},
                      ScriptErrorCase{"frames 1\nend\n", 2, "end without"},
                      ScriptErrorCase{"frames 1\nif time > 1\n  frames 1\n", 2, "if without its end"},
                      ScriptErrorCase{"repeat 2\n  while time < 1\n  end\n", 1, "repeat without its end"},
                      ScriptErrorCase{"call Button\n", 1, "call needs TARGET.OPERATION"},
                      ScriptErrorCase{"call prefs-int Key\n", 1, "call needs TARGET.OPERATION"},
                      ScriptErrorCase{"frames\n", 1, "expected a value"},
                      ScriptErrorCase{"frames 1 2\n", 1, "unexpected text"},
                      ScriptErrorCase{"network maybe\n", 1, "expected on or off"},
                      ScriptErrorCase{"set Text.text hello\n", 1, "double quotes"},
                      ScriptErrorCase{"expect Text.text\n", 1, "expected a comparison"},
                      ScriptErrorCase{"until time > 1 within\n", 1, "expected a value"},
                      ScriptErrorCase{"let 3 time\n", 1, "expected a variable name"},
                      ScriptErrorCase{"touch-down 0 1\n", 1, "expected a value"}));

// Returns s repeated n times, and an empty string for n of 0.
std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Parsing, running and freeing a script recurse once per level of nesting: deep nesting is
// refused with the limit and the line, however deep the file goes, instead of overflowing
// the stack.
TEST(Scripts, NestingIsBoundedAndReportedWithTheLimitAndTheLine) {
  // Lines start at 1, which leaves 0 free to mark the rows that must parse.
  struct Case {
    const char* name;
    std::string text;
    int line;  // 0: parses
    const char* says;
  };
  // In each builder n is the nesting depth: lists(2) gives "let a [[1]]", chain(2) gives "let a 1
  // + 1 + 1", and blocks(2) opens two ifs around one frames command and closes both.
  auto lists = [](int n) { return "let a " + times("[", n) + "1" + times("]", n) + "\n"; };
  auto chain = [](int n) { return "let a 1" + times(" + 1", n) + "\n"; };
  auto blocks = [](int n) { return times("if 1 == 1\n", n) + "frames 1\n" + times("end\n", n); };
  const char* value_limit = "a value nested more than 64 levels deep";
  const char* block_limit = "blocks nested more than 64 levels deep";
  const std::vector<Case> cases = {
      {"lists 64 deep", lists(64), 0, ""},
      {"lists 65 deep", "frames 1\n" + lists(65), 2, value_limit},
      {"6,700 parentheses", "expect " + times("(", 6700) + "1" + times(")", 6700) + " == 1\n", 1,
       value_limit},
      {"a chain of 64 sums", chain(64), 0, ""},
      {"a chain of 65 sums", chain(65), 1, value_limit},
      {"a chain of 100,000 sums", chain(100000), 1, value_limit},
      {"sums inside a list", "let a [" + times("1 + ", 40) + "(1, " + times("1 + ", 30) + "1)]\n", 1,
       value_limit},
      {"blocks 64 deep", blocks(64), 0, ""},
      {"blocks 65 deep", blocks(65), 65, block_limit},
      {"18,000 nested ifs", blocks(18000), 65, block_limit},
      {"while and repeat count too", times("while 1 == 1\n", 30) + times("repeat 1\n", 35), 65, block_limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The script is destroyed at the end of the try block, so the rows at the limit also
      // exercise freeing the nested commands and values.
      Script s = parse_script(c.text, "t.scn");
      EXPECT_EQ(c.line, 0) << "parsed";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line, c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(c.line, 0) << e.what();
    }
  }
}

}  // namespace
}  // namespace kx::scenario
