// Comparing what the game holds with what a scenario line wrote, and showing values.
#include <gtest/gtest.h>

#include "app/scenario_values.h"
#include "engine/core/engine.h"
#include "tests/engine_fixture.h"

namespace kx::scenario {
namespace {

// These tests pin down how a value held by the game is compared with one written in a scenario,
// and how values are printed. Two tables drive compare: in one each row must give a stated truth
// value, in the other each row must throw ScriptError, so a false condition stays distinct from a
// meaningless one. Both tables pass these member names to compare when a row asks for an
// enumeration. The remaining tests cover the printed notation, references to live objects and
// whole numbers. A name stands for its position in this list, so reordering it breaks rows: "Run"
// must stay 1.
const std::vector<std::string> kModes = {"Idle", "Run", "Dead"};

struct CompareCase {
  Value actual;
  Op op;
  Value expected;
  bool holds;
  // Rows are filled by position, so an enumeration row has to write out the tolerance before it
  // can set the last flag.
  double tolerance = kDefaultTolerance;
  bool enumeration = false;
};

Value v2(float x, float y) {
  return Value::of(Vec2{x, y});
}
Value v3(float x, float y, float z) {
  return Value::of(Vec3{x, y, z});
}
Value list(std::vector<Value> items) {
  return Value::of(std::move(items));
}

class Comparisons : public ::testing::TestWithParam<CompareCase> {};

// The parameter is a flag, and only here does it become the list of names or null, which leaves
// the numbers plain. The message is built only when a row fails.
TEST_P(Comparisons, Hold) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(compare(c.actual, c.op, c.expected, c.tolerance, c.enumeration ? &kModes : nullptr), c.holds)
      << show(c.actual) << " " << op_text(c.op) << " " << show(c.expected);
}

// 0.1f widened to double is about 0.1000000015, so a comparison in double would fail the first
// row. 1e7 + 1 must still differ from 1e7, since a float holds whole numbers exactly up to 2^24.
// For vectors an ordering must hold in every component: (1, 2, 3) < (2, 3, 3) fails on 3 < 3,
// while != needs just one that differs.
INSTANTIATE_TEST_SUITE_P(
    Table, Comparisons,
    ::testing::Values(
        // numbers: == at float precision, so a float field holding 0.1 equals a written 0.1
        CompareCase{Value::of(static_cast<double>(0.1f)), Op::Eq, Value::of(0.1), true},
        CompareCase{Value::of(0.1), Op::Eq, Value::of(0.1001), false},
        CompareCase{Value::of(1e7 + 1), Op::Eq, Value::of(1e7), false},
        CompareCase{Value::of(3), Op::Ne, Value::of(4), true},
        CompareCase{Value::of(3), Op::Lt, Value::of(4), true},
        CompareCase{Value::of(4), Op::Lt, Value::of(4), false},
        CompareCase{Value::of(4), Op::Le, Value::of(4), true},
        CompareCase{Value::of(5), Op::Gt, Value::of(4), true},
        CompareCase{Value::of(4), Op::Ge, Value::of(5), false},
        // ~= within 0.001 by default, or the written tolerance
        CompareCase{Value::of(1.0005), Op::Approx, Value::of(1), true},
        CompareCase{Value::of(1.002), Op::Approx, Value::of(1), false},
        CompareCase{Value::of(1.2), Op::Approx, Value::of(1), true, 0.2},
        CompareCase{Value::of(1.21), Op::Approx, Value::of(1), false, 0.2},
        // booleans, and against numbers as 1 and 0
        CompareCase{Value::of(true), Op::Eq, Value::of(true), true},
        CompareCase{Value::of(true), Op::Ne, Value::of(false), true},
        CompareCase{Value::of(true), Op::Eq, Value::of(1), true},
        // strings
        CompareCase{Value::of("0:30"), Op::Eq, Value::of("0:30"), true},
        CompareCase{Value::of("0:30"), Op::Eq, Value::of("0:3"), false},
        CompareCase{Value::of("abc"), Op::Lt, Value::of("abd"), true},
        // none equals only none
        CompareCase{Value::none(), Op::Eq, Value::none(), true},
        CompareCase{Value::none(), Op::Eq, Value::of(0), false},
        CompareCase{Value::of(""), Op::Ne, Value::none(), true},
        // vectors component by component
        CompareCase{v3(1, 2, 3), Op::Eq, v3(1, 2, 3), true},
        CompareCase{v3(1, 2, 3), Op::Eq, v3(1, 2, 3.5f), false},
        CompareCase{v3(1, 2, 3), Op::Ne, v3(1, 2, 3.5f), true},
        CompareCase{v3(1, 2, 3), Op::Ne, v3(1, 2, 3), false},
        CompareCase{v3(1, 2, 3), Op::Lt, v3(2, 3, 4), true},
        CompareCase{v3(1, 2, 3), Op::Lt, v3(2, 3, 3), false},
        CompareCase{v3(1, 2, 3), Op::Ge, v3(1, 2, 3), true},
        CompareCase{v3(1, 2.05f, 3), Op::Approx, v3(1, 2, 3), true, 0.1},
        CompareCase{v3(1, 2.2f, 3), Op::Approx, v3(1, 2, 3), false, 0.1},
        CompareCase{Value::of(Color{1, 0.5f, 0, 1}), Op::Eq, Value::of(Vec4{1, 0.5f, 0, 1}), true},
        // enumerations by number or member name
        CompareCase{Value::of(1), Op::Eq, Value::of("Run"), true, kDefaultTolerance, true},
        CompareCase{Value::of(1), Op::Ne, Value::of("Dead"), true, kDefaultTolerance, true},
        CompareCase{Value::of(2), Op::Eq, Value::of(2), true, kDefaultTolerance, true},
        // lists element by element
        CompareCase{list({Value::of(1), Value::of("a")}), Op::Eq, list({Value::of(1), Value::of("a")}), true},
        CompareCase{list({Value::of(1)}), Op::Eq, list({Value::of(1), Value::of(2)}), false},
        CompareCase{list({}), Op::Eq, list({}), true}));

struct IncomparableCase {
  Value actual;
  Op op;
  Value expected;
  bool enumeration = false;
};

// A separate fixture class, because these rows have no result to expect: the throw itself is the
// outcome.
class Incomparable : public ::testing::TestWithParam<IncomparableCase> {};

TEST_P(Incomparable, IsAScriptError) {
  const IncomparableCase& c = GetParam();
  EXPECT_THROW(compare(c.actual, c.op, c.expected, kDefaultTolerance, c.enumeration ? &kModes : nullptr),
               ScriptError)
      << show(c.actual) << " " << op_text(c.op) << " " << show(c.expected);
}

// Text is not converted to a number, in either direction. Vectors of different size throw, whereas
// lists of different length are merely unequal in the table above. ~= throws even for two
// identical strings, and < even for two empty lists. "Walk" is no member of the names, so it is an
// error and not just a mismatch.
INSTANTIATE_TEST_SUITE_P(Table, Incomparable,
                         ::testing::Values(IncomparableCase{Value::of("5"), Op::Eq, Value::of(5)},
                                           IncomparableCase{Value::of(5), Op::Eq, Value::of("5")},
                                           IncomparableCase{v3(1, 2, 3), Op::Eq, v2(1, 2)},
                                           IncomparableCase{v3(1, 2, 3), Op::Lt, v2(1, 2)},
                                           IncomparableCase{Value::of("a"), Op::Approx, Value::of("a")},
                                           IncomparableCase{Value::of(true), Op::Lt, Value::of("x")},
                                           IncomparableCase{list({}), Op::Lt, list({})},
                                           IncomparableCase{Value::of(1), Op::Eq, Value::of("Walk"), true}));

TEST(Show, WritesTheScenarioNotation) {
  EXPECT_EQ(show(Value::of(3)), "3");
  EXPECT_EQ(show(Value::of(0.25)), "0.25");
  EXPECT_EQ(show(Value::of(true)), "true");
  EXPECT_EQ(show(Value::none()), "none");
  // Quotes inside a string come out with a backslash before them, so the end of the text stays
  // recognizable.
  EXPECT_EQ(show(Value::of("a \"b\"")), "\"a \\\"b\\\"\"");
  EXPECT_EQ(show(v3(1, 2.5f, -3)), "(1, 2.5, -3)");
  EXPECT_EQ(show(list({Value::of(1), Value::of("x")})), "[1, \"x\"]");
  EXPECT_EQ(show(Value::of(1), &kModes), "1 (Run)");
  // 7 lies past the last of the three names, so the number stands alone with no name after it.
  EXPECT_EQ(show(Value::of(7), &kModes), "7");
}

// References need objects that exist, so this suite runs with an engine; the others here do
// without one.
class ObjectValues : public testing::EngineTest {};

TEST_F(ObjectValues, CompareAndShowByPath) {
  Object* canvas = eng().create_object("Canvas");
  Object* timer = eng().create_object("Timer", &canvas->transform());
  Value ref = Value::of(timer);
  EXPECT_EQ(show(ref), "\"Canvas/Timer\"");
  EXPECT_TRUE(compare(ref, Op::Eq, Value::of("Canvas/Timer")));
  // The whole path from the root has to match; the object's own name is not enough once it has a
  // parent.
  EXPECT_FALSE(compare(ref, Op::Eq, Value::of("Timer")));
  // A reference may be tested against none without an error.
  EXPECT_TRUE(compare(ref, Op::Ne, Value::none()));
  EXPECT_TRUE(compare(ref, Op::Eq, Value::of(timer)));
  EXPECT_FALSE(compare(ref, Op::Eq, Value::of(canvas)));
}

TEST(WholeNumbers, RejectFractionsAndOtherKinds) {
  EXPECT_EQ(whole_number(Value::of(12), "a count"), 12);
  EXPECT_THROW(whole_number(Value::of(1.5), "a count"), ScriptError);
  // Text made of digits is refused too, not parsed.
  EXPECT_THROW(whole_number(Value::of("3"), "a count"), ScriptError);
}

}  // namespace
}  // namespace kx::scenario
