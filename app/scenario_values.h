// Values in scenarios: evaluating what a line wrote, comparing what the game holds with it,
// and showing both in the scenario's own notation.
//
// Comparisons:
//   numbers     == and != : whole numbers exactly, others to about float precision (fields
//               are mostly float, and a written 0.1 must equal a float field holding 0.1);
//               ~= within the tolerance
//               (0.001 unless written `+- T`); < <= > >= as numbers. true and false count as
//               1 and 0 against numbers.
//   vectors     component by component, of the same size: == and ~= when every component
//               agrees, != when any differs, < <= > >= when every component satisfies it.
//   strings     == != and the orderings, by character.
//   none        equals only none; != anything else.
//   objects     (references, a field path that ends at an object or component) against a
//               string compare the object's path, against none its absence.
//   enumerations  against a string compare the member name (a name the enumeration lacks
//               is a script error).
//   lists       == and != element by element.
// Anything else (a string against a number, a 3-vector against a 2-vector, ~= on strings)
// is a script error: the line cannot be right whatever the game does.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/scenario_script.h"
#include "engine/core/value.h"

namespace kx::scenario {

using Variables = std::map<std::string, Value, std::less<>>;

// Throws ScriptError for an unknown variable, arithmetic on the wrong kinds or a vector
// component that is not a number.
Value evaluate(const Expr& e, const Variables& vars);

constexpr double kDefaultTolerance = 0.001;

// Whether `actual OP expected` holds; `enum_names` are the member names when the actual
// value is an enumeration. Throws ScriptError when the two cannot be compared.
bool compare(const Value& actual, Op op, const Value& expected, double tolerance = kDefaultTolerance,
             const std::vector<std::string>* enum_names = nullptr);

// The scenario notation: 3, 0.5, true, "text", (1, 2, 3), [1, 2], none; objects and
// components by their object's path, in quotes.
std::string show(const Value& v);
// The same, with an enumeration's member name beside its number: 2 (Running).
std::string show(const Value& v, const std::vector<std::string>* enum_names);

// A whole number from a value, for counts, indices and ids; `what` names it in the error.
long long whole_number(const Value& v, const char* what);

}  // namespace kx::scenario
