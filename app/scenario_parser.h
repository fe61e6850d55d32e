// Reads scenario text into a Script. One command per line; leading spaces are ignored; a
// `#` at the start of a line or after a blank starts a comment (so `Type#2.value` is not
// one); strings that hold spaces are written in double quotes, with \" and \\ inside.
//
// Values: numbers, true, false, none, "text", (x, y[, z[, w]]), [v1, v2, ...], $NAME, each
// optionally followed by `+ VALUE` or `- VALUE`. Outside brackets a + or - is an operator
// when it touches the value before it or has a blank after it: `$n - 1` and `$n-1` subtract,
// while `3 -1` is two values (as call arguments).
//
// A condition is TARGET OP VALUE; its left side may also be a value ($NAME, a literal).
// In `call @PATH.Operation` the last dot of an unquoted path starts the operation.
//
// Values nest at most 64 levels deep (brackets within brackets, each + or - of a chain one
// level more) and if, while and repeat blocks at most 64 within each other.
//
// Every fault (unknown command, unparsable value, unknown component type, an `end` without
// its block, nesting beyond those limits) throws ScriptError with the line.
#pragma once
#include <string>
#include <string_view>

#include "app/scenario_script.h"

namespace kx::scenario {

Script parse_script(std::string_view text, std::string file);

// Single pieces, for tests and tools; each must use the whole text.
Expr parse_value(std::string_view text);
Target parse_target(std::string_view text);
Condition parse_condition(std::string_view text);

// The text before a comment, trimmed.
std::string strip_comment(std::string_view line);

}  // namespace kx::scenario
