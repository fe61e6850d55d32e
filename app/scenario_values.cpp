/*
 * Turns parsed expressions into values, judges one value against another and prints values back as
 * script text. evaluate walks an expression tree recursively and hands + and - to arithmetic;
 * compare sends == and != to equal, the orderings to ordered, and works out ~= itself. Pairs that
 * cannot be judged end in incomparable, which builds its ScriptError with show, so the message
 * quotes both sides in script notation. Nothing here keeps state between calls: variables and
 * enumeration names come from the caller.
 */
#include "app/scenario_values.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/object.h"

namespace kx::scenario {

namespace {

using K = Value::Kind;

bool is_object(const Value& v) {
  return v.kind == K::Object || v.kind == K::Component;
}
bool numeric(const Value& v) {
  return v.kind == K::Number || v.kind == K::Bool;
}
double num(const Value& v) {
  return v.kind == K::Bool ? (v.boolean ? 1 : 0) : v.number;
}

std::string number_text(double n) {
  // The 1e15 bound keeps llround well inside long long. 3.0 gives "3"; the float 0.1, held as
  // 0.1000000015, gives "0.1" because seven digits hide the float rounding.
  if (std::fabs(n - std::round(n)) < 1e-9 && std::fabs(n) < 1e15) return std::to_string(std::llround(n));
  std::ostringstream s;
  s.precision(7);
  s << n;
  return s.str();
}

// Whole numbers compare exactly; others to about float precision, since values read from
// float fields carry float rounding.
bool close_enough(double a, double b) {
  // Without the exact case 1000000 would equal 1000001, as their difference of 1 is within 1e-6 *
  // 1000001. The float 0.1 against a written 0.1 differs by about 1.5e-9 and passes below.
  if (std::floor(a) == a && std::floor(b) == b) return a == b;
  double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-6 * scale;
}

[[noreturn]] void incomparable(const Value& a, Op op, const Value& b, const char* why = nullptr) {
  std::string msg = std::string("cannot compare ") + a.kind_name() + " " + show(a) + " " + op_text(op) + " " +
                    b.kind_name() + " " + show(b);
  if (why) msg += std::string(" (") + why + ")";
  throw ScriptError(msg);
}

int enum_member(const std::vector<std::string>& names, const std::string& n) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == n) return static_cast<int>(i);
  return -1;
}

// The order of the tests matters: none is settled first, so an object against none is unequal
// rather than an error. The arguments are not interchangeable either, since a string standing for
// a path or an enumeration member is looked for in b alone.
bool equal(const Value& a, const Value& b, const std::vector<std::string>* enum_names) {
  if (a.is_none() || b.is_none()) return a.is_none() && b.is_none();
  if (is_object(a) && b.kind == K::String) return a.object->path() == b.text;
  if (is_object(a) && is_object(b)) return a.object == b.object;
  if (a.kind == K::Number && b.kind == K::String && enum_names) {
    int m = enum_member(*enum_names, b.text);
    if (m < 0) throw ScriptError("the enumeration has no member \"" + b.text + "\"");
    return std::llround(a.number) == m;
  }
  if (numeric(a) && numeric(b)) {
    if (a.kind == K::Bool && b.kind == K::Bool) return a.boolean == b.boolean;
    return close_enough(num(a), num(b));
  }
  if (a.kind == K::String && b.kind == K::String) return a.text == b.text;
  if (a.kind == K::Vector && b.kind == K::Vector) {
    if (a.dims != b.dims) incomparable(a, Op::Eq, b, "vectors of different sizes");
    for (int i = 0; i < a.dims; ++i)
      if (!close_enough(a.vec[i], b.vec[i])) return false;
    return true;
  }
  // Lists of different lengths are merely unequal, while vectors of different sizes throw.
  // Elements get no enumeration names, so a number against a string in a list throws unless an
  // earlier pair already differed.
  if (a.kind == K::List && b.kind == K::List) {
    if (a.list.size() != b.list.size()) return false;
    for (size_t i = 0; i < a.list.size(); ++i)
      if (!equal(a.list[i], b.list[i], nullptr)) return false;
    return true;
  }
  incomparable(a, Op::Eq, b);
}

// Each vector component must satisfy the operator, so < and >= are not opposites: (1, 5) against
// (2, 3) fails both, since 5 < 3 and 1 >= 2 are false. One cannot be written as the negation of
// the other.
template <class F>
bool ordered(const Value& a, Op op, const Value& b, F holds) {
  if (numeric(a) && numeric(b)) return holds(num(a), num(b));
  if (a.kind == K::Vector && b.kind == K::Vector) {
    if (a.dims != b.dims) incomparable(a, op, b, "vectors of different sizes");
    for (int i = 0; i < a.dims; ++i)
      if (!holds(a.vec[i], b.vec[i])) return false;
    return true;
  }
  // The text comparison gives a negative, zero or positive int, so testing it against 0 puts
  // strings through the same operator.
  if (a.kind == K::String && b.kind == K::String) return holds(a.text.compare(b.text), 0);
  incomparable(a, op, b);
}

// Booleans are refused here although comparisons count them as 1 and 0. The vector result starts
// as a copy of a, which carries over its kind and dims.
Value arithmetic(const Value& a, const Value& b, bool add, const std::string& text) {
  double s = add ? 1 : -1;
  if (a.kind == K::Number && b.kind == K::Number) return Value::of(a.number + s * b.number);
  if (a.kind == K::Vector && b.kind == K::Vector) {
    if (a.dims != b.dims) throw ScriptError("vectors of different sizes in \"" + text + "\"");
    Value r = a;
    for (int i = 0; i < a.dims; ++i) r.vec[i] = static_cast<float>(a.vec[i] + s * b.vec[i]);
    return r;
  }
  throw ScriptError(std::string("cannot ") + (add ? "add " : "subtract ") + b.kind_name() +
                    (add ? " to " : " from ") + a.kind_name() + " in \"" + text + "\"");
}

}  // namespace

Value evaluate(const Expr& e, const Variables& vars) {
  switch (e.kind) {
    case Expr::Kind::Literal:
      return e.literal;
    case Expr::Kind::Variable: {
      auto it = vars.find(e.name);
      if (it == vars.end()) throw ScriptError("no variable $" + e.name + " (set one with let)");
      return it->second;
    }
    case Expr::Kind::Vector: {
      Vec4 v;
      for (size_t i = 0; i < e.items.size(); ++i) {
        Value c = evaluate(e.items[i], vars);
        if (c.kind != K::Number)
          throw ScriptError("a vector component must be a number: \"" + e.items[i].text + "\"");
        v[static_cast<int>(i)] = static_cast<float>(c.number);
      }
      Value out = Value::of(v);
      // dims is the number of components written, so (1, 2) is later compared and shown as two.
      out.dims = static_cast<int>(e.items.size());
      return out;
    }
    case Expr::Kind::List: {
      std::vector<Value> items;
      for (auto& i : e.items) items.push_back(evaluate(i, vars));
      return Value::of(std::move(items));
    }
    case Expr::Kind::Add:
    case Expr::Kind::Subtract:
      // C++ leaves the order of these two evaluations open, so when both would throw, either error
      // may come out.
      return arithmetic(evaluate(e.items[0], vars), evaluate(e.items[1], vars), e.kind == Expr::Kind::Add,
                        e.text);
  }
  return {};
}

bool compare(const Value& a, Op op, const Value& b, double tolerance,
             const std::vector<std::string>* enum_names) {
  switch (op) {
    case Op::Eq:
      return equal(a, b, enum_names);
    case Op::Ne:
      return !equal(a, b, enum_names);
    case Op::Lt:
      return ordered(a, op, b, [](double x, double y) { return x < y; });
    case Op::Le:
      return ordered(a, op, b, [](double x, double y) { return x <= y; });
    case Op::Gt:
      return ordered(a, op, b, [](double x, double y) { return x > y; });
    case Op::Ge:
      return ordered(a, op, b, [](double x, double y) { return x >= y; });
    case Op::Approx: {
      if (tolerance < 0) throw ScriptError("a tolerance cannot be negative");
      // A little slack so that a tolerance written as the exact difference holds in floats.
      double t = tolerance + 1e-9 + 1e-7 * tolerance;
      // With a tolerance of 0.1, t is 0.100000011, so the float 0.1 against 0, a difference of
      // 0.1000000015, still holds.
      if (numeric(a) && numeric(b)) return std::fabs(num(a) - num(b)) <= t;
      if (a.kind == K::Vector && b.kind == K::Vector) {
        if (a.dims != b.dims) incomparable(a, op, b, "vectors of different sizes");
        for (int i = 0; i < a.dims; ++i)
          if (std::fabs(static_cast<double>(a.vec[i]) - b.vec[i]) > t) return false;
        return true;
      }
      incomparable(a, op, b, "~= compares numbers and vectors");
    }
  }
  return false;
}

std::string show(const Value& v) {
  switch (v.kind) {
    case K::None:
      return "none";
    case K::Bool:
      return v.boolean ? "true" : "false";
    case K::Number:
      return number_text(v.number);
    case K::String: {
      std::string s = "\"";
      for (char c : v.text) {
        // Escaping keeps the text readable as one quoted string on one line, which the session
        // recorder relies on when it writes keys and texts.
        if (c == '"' || c == '\\') s += '\\';
        if (c == '\n') {
          s += "\\n";
          continue;
        }
        s += c;
      }
      return s + "\"";
    }
    case K::Vector: {
      std::string s = "(";
      for (int i = 0; i < v.dims; ++i) {
        if (i) s += ", ";
        s += number_text(v.vec[i]);
      }
      return s + ")";
    }
    case K::List: {
      std::string s = "[";
      for (size_t i = 0; i < v.list.size(); ++i) {
        if (i) s += ", ";
        s += show(v.list[i]);
      }
      return s + "]";
    }
    case K::Object:
    case K::Component:
      return show(Value::of(v.object->path()));
  }
  return "?";
}

std::string show(const Value& v, const std::vector<std::string>* enum_names) {
  std::string s = show(v);
  if (enum_names && v.kind == K::Number) {
    long long i = std::llround(v.number);
    if (i >= 0 && static_cast<size_t>(i) < enum_names->size())
      s += " (" + (*enum_names)[static_cast<size_t>(i)] + ")";
  }
  return s;
}

long long whole_number(const Value& v, const char* what) {
  // The margin forgives rounding left by arithmetic: 2.0000000001 becomes 2, while 2.5 throws. A
  // boolean is refused.
  if (v.kind != K::Number || std::fabs(v.number - std::round(v.number)) > 1e-9)
    throw ScriptError(std::string(what) + " must be a whole number, not " + show(v));
  return std::llround(v.number);
}

}  // namespace kx::scenario
