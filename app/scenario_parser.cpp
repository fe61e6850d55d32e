/*
 * Turns the text of a scenario into a tree of commands that a runner can walk, reporting what it
 * cannot read as a ScriptError. parse_script cuts the text into lines, strips comments and hands
 * each remaining line except `end` to parse_command, which looks up the first word and reads the
 * arguments that kind needs. The readers for values, targets and conditions share one Cursor per
 * line, each leaving it just after what it took, so the order of calls is the grammar. Blocks are
 * kept apart from that: parse_script holds a stack of open commands and puts each line in the
 * innermost one's body. parse_value, parse_target and parse_condition run the same readers on a
 * lone piece of text.
 */
#include "app/scenario_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/core/object_members.h"
#include "engine/core/reflection.h"

namespace kx::scenario {

const char* op_text(Op op) {
  switch (op) {
    case Op::Eq:
      return "==";
    case Op::Ne:
      return "!=";
    case Op::Lt:
      return "<";
    case Op::Le:
      return "<=";
    case Op::Gt:
      return ">";
    case Op::Ge:
      return ">=";
    case Op::Approx:
      return "~=";
  }
  // Reached only by a value that has no case above; the switch has no default, so a compiler can
  // warn when a new Op lacks its text.
  return "?";
}

namespace {

// How deep values may nest (brackets inside brackets, and each + or - of a chain, which
// nests the sum on the left) and blocks may nest (if, while, repeat). Parsing, running and
// freeing a script each recurse once per level, so the limits keep a hostile line or file
// from overflowing the stack; real scenarios stay below 5.
constexpr int kMaxValueDepth = 64;
// parse_script checks this before it opens a block, so 64 blocks may be open at once and the 65th
// throws.
constexpr int kMaxBlockDepth = 64;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// The cast matters: isalpha on a negative char, such as a byte of UTF-8 text where char is signed,
// is undefined.
bool is_name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A position in one line of text.
class Cursor {
 public:
  // Keeps only a view, so the text must outlive the cursor. Results are copied into strings before
  // they leave the parser.
  explicit Cursor(std::string_view s) : s_(s) {}

  void skip_blanks() {
    while (i_ < s_.size() && is_blank(s_[i_])) ++i_;
  }
  // Moves past blanks as a side effect, so a caller that cares whether a blank was there must look
  // before asking.
  bool at_end() {
    skip_blanks();
    return i_ >= s_.size();
  }
  // The character here (0 at the end), without skipping blanks.
  char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  bool blank_or_end_at(size_t ahead) const { return i_ + ahead >= s_.size() || is_blank(s_[i_ + ahead]); }
  size_t pos() const { return i_; }
  // Does not check the end. Callers advance only over characters they have peeked at or matched;
  // past the end, rest() and slice() would throw std::out_of_range instead of a ScriptError.
  void advance(size_t n = 1) { i_ += n; }
  // Consumes the text only when it matches, and does not look at what follows: "<" also matches
  // the start of "<=".
  bool take(std::string_view t) {
    if (s_.substr(i_, t.size()) == t) {
      i_ += t.size();
      return true;
    }
    return false;
  }
  std::string_view rest() const { return s_.substr(i_); }
  std::string_view slice(size_t from) const { return s_.substr(from, i_ - from); }

  // Quotes at most 40 characters from the cursor on, so the message shows where reading stopped,
  // not where the item began.
  [[noreturn]] void fail(const std::string& what) const {
    std::string near(rest().substr(0, 40));
    throw ScriptError(near.empty() ? what + " at the end of the line" : what + " at \"" + near + "\"");
  }

  // A run of characters up to a blank.
  std::string word() {
    // Gives an empty string at the end of the line; callers that need a word test for that first
    // or reject the empty one.
    skip_blanks();
    size_t from = i_;
    while (i_ < s_.size() && !is_blank(s_[i_])) ++i_;
    return std::string(s_.substr(from, i_ - from));
  }

  // "text" with \" \\ \n \t escapes; the cursor is on the opening quote.
  std::string quoted() {
    advance();
    std::string out;
    while (true) {
      if (i_ >= s_.size()) throw ScriptError("a string without its closing quote");
      char c = s_[i_++];
      if (c == '"') return out;
      // A backslash that is the very last character is kept as plain text, and the next turn of
      // the loop then reports the missing quote.
      if (c == '\\' && i_ < s_.size()) {
        char e = s_[i_++];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        out += c;
      }
    }
  }

  // A quoted string or a bare word; `what` names it in the error when there is none.
  std::string word_or_string(const char* what) {
    skip_blanks();
    // After this test a bare word has at least one character, but a quoted string may still be
    // empty ("").
    if (at_end()) fail(std::string("expected ") + what);
    if (peek() == '"') return quoted();
    return word();
  }

  // Does not skip blanks: after $, . or : the name must follow at once, and callers that allow a
  // blank skip it themselves.
  std::string name(const char* what) {
    if (!is_name_start(peek())) fail(std::string("expected ") + what);
    size_t from = i_;
    while (is_name_char(peek())) ++i_;
    return std::string(s_.substr(from, i_ - from));
  }

  // One level deeper into a value; `levels` more at once for a chain.
  void deeper(int levels = 1) {
    // The depth is raised before the test, so level 64 passes and 65 throws. Nothing lowers it
    // again on a throw, because the cursor is given up with the line.
    depth_ += levels;
    if (depth_ > kMaxValueDepth)
      throw ScriptError("a value nested more than " + std::to_string(kMaxValueDepth) +
                        " levels deep (brackets within brackets, or + and - in a row)");
  }
  void shallower(int levels = 1) { depth_ -= levels; }

 private:
  std::string_view s_;
  size_t i_ = 0;
  int depth_ = 0;
};

// Checks the name while parsing, so a misspelt type is reported before anything runs. Component
// types must therefore be registered before a script is parsed.
void require_type(const std::string& name) {
  if (!Registry::get().component(name)) throw ScriptError("no component type named \"" + name + "\"");
}

// ---- values ------------------------------------------------------------------------------

Expr parse_expr(Cursor& c, bool in_group);

Expr literal(Value v, std::string text) {
  Expr e;
  e.kind = Expr::Kind::Literal;
  e.literal = std::move(v);
  e.text = std::move(text);
  return e;
}

// A sign counts only with a digit or a point and digit right after it: "-5", "+.5" and ".5" start
// numbers, while "-" and "-x" do not.
bool number_start(const Cursor& c) {
  char a = c.peek(), b = c.peek(1);
  if (std::isdigit(static_cast<unsigned char>(a))) return true;
  if (a == '.' && std::isdigit(static_cast<unsigned char>(b))) return true;
  if ((a == '-' || a == '+') && (std::isdigit(static_cast<unsigned char>(b)) ||
                                 (b == '.' && std::isdigit(static_cast<unsigned char>(c.peek(2))))))
    return true;
  return false;
}

// Where a value may end: a blank, a separator, an operator or the end.
bool value_boundary(char c) {
  // Operators end a value so that blanks are optional around them, as in "1+2" or "5<=6". An
  // opening bracket does not, so "3(" is an error.
  return c == '\0' || is_blank(c) || c == ',' || c == ')' || c == ']' || c == '+' || c == '-' || c == '=' ||
         c == '!' || c == '<' || c == '>' || c == '~';
}

Expr parse_primary(Cursor& c, bool in_group) {
  c.skip_blanks();
  size_t from = c.pos();
  if (c.at_end()) c.fail("expected a value");
  char ch = c.peek();
  if (number_start(c)) {
    std::string_view r = c.rest();
    // strtod needs a terminated string, which a view is not, so up to 64 characters are copied. In
    // a longer run of digits the next digit is no boundary, so the number is refused below instead
    // of being split in two.
    std::string buf(r.substr(0, 64));
    char* end = nullptr;
    double v = std::strtod(buf.c_str(), &end);
    size_t n = static_cast<size_t>(end - buf.c_str());
    c.advance(n);
    // strtod stops at the first character it cannot use: for "12abc" n is 2, the cursor stands on
    // "a", and the message shows "12a...".
    if (!value_boundary(c.peek())) {
      throw ScriptError("not a number: \"" + std::string(r.substr(0, n + 1)) + "...\"");
    }
    return literal(Value::of(v), std::string(c.slice(from)));
  }
  if (ch == '"') {
    std::string s = c.quoted();
    // The value holds the text with its escapes resolved; the expression's own text keeps the
    // quotes and escapes as written.
    return literal(Value::of(s), std::string(c.slice(from)));
  }
  if (ch == '$') {
    c.advance();
    Expr e;
    e.kind = Expr::Kind::Variable;
    e.name = c.name("a variable name after $");
    e.text = std::string(c.slice(from));
    return e;
  }
  if (ch == '(' || ch == '[') {
    // Round brackets make vectors and do not group: "(5)" fails the component count below. Square
    // brackets make lists, which may be empty.
    bool vec = ch == '(';
    char close = vec ? ')' : ']';
    c.advance();
    c.deeper();
    Expr e;
    e.kind = vec ? Expr::Kind::Vector : Expr::Kind::List;
    c.skip_blanks();
    if (c.peek() == close) {
      if (vec) c.fail("expected a vector of 2, 3 or 4 numbers");
      c.advance();
    } else {
      while (true) {
        // Items are read as in a group, since commas part them: "[3 -1]" is a list of one item,
        // the difference. After a comma another value must come, so "[1,]" fails.
        e.items.push_back(parse_expr(c, true));
        c.skip_blanks();
        if (c.peek() == ',') {
          c.advance();
          continue;
        }
        if (c.peek() == close) {
          c.advance();
          break;
        }
        c.fail(std::string("expected , or ") + close);
      }
    }
    if (vec && (e.items.size() < 2 || e.items.size() > 4))
      throw ScriptError("a vector has 2, 3 or 4 components, not " + std::to_string(e.items.size()) + ": \"" +
                        std::string(c.slice(from)) + "\"");
    c.shallower();
    e.text = std::string(c.slice(from));
    return e;
  }
  if (is_name_start(ch)) {
    std::string w = c.name("a value");
    // Without the boundary test "true.x" would read as true and leave ".x" for a later, less clear
    // error.
    if (value_boundary(c.peek())) {
      if (w == "true") return literal(Value::of(true), w);
      if (w == "false") return literal(Value::of(false), w);
      if (w == "none") return literal(Value::none(), w);
    }
    throw ScriptError("not a value: \"" + w + std::string(c.rest().substr(0, 20)) +
                      "\" (strings are written in double quotes)");
  }
  c.fail("expected a value");
}

// Reads a value and any chain of + and - after it, grouping from the left: "5 - 2 - 1" becomes (5
// - 2) - 1, with the earlier sum as the first item of the next. Outside brackets blanks also part
// the arguments of a command, so there the spacing round a sign decides whether it continues the
// value.
Expr parse_expr(Cursor& c, bool in_group) {
  size_t from = (c.skip_blanks(), c.pos());
  Expr left = parse_primary(c, in_group);
  int chain = 0;
  while (true) {
    // Must be read before the blanks are skipped, as afterwards "3-1" and "3 -1" look the same.
    bool attached = c.peek() == '+' || c.peek() == '-';  // no blank between the value and the sign
    c.skip_blanks();
    char ch = c.peek();
    // Because "+-" always ends the value, "1+-2" is not a sum; "1--2" is still read, as 1 minus
    // -2.
    if ((ch != '+' && ch != '-') || (ch == '+' && c.peek(1) == '-')) break;  // none, or a tolerance's +-
    // "3-1" and "3 - 1" are each one value, but in `touch-move 0 5 -3` the "-3" stays a third
    // argument.
    if (!in_group && !attached && !c.blank_or_end_at(1)) break;              // "3 -1": the next value
    c.advance();
    // The sum so far moves one level down in the tree with each sign, though the parser itself
    // loops here. Counting signs as depth bounds the recursion of whatever walks or frees the
    // tree.
    c.deeper();
    ++chain;
    Expr right = parse_primary(c, in_group);
    Expr e;
    e.kind = ch == '+' ? Expr::Kind::Add : Expr::Kind::Subtract;
    e.items.push_back(std::move(left));
    e.items.push_back(std::move(right));
    e.text = std::string(c.slice(from));
    left = std::move(e);
  }
  // Gives back the chain's levels together, so the next item of a list starts again from the depth
  // of its bracket.
  c.shallower(chain);
  return left;
}

// ---- targets -----------------------------------------------------------------------------

void parse_segments(Cursor& c, Target& t) {
  // Blanks are not skipped between segments, so a target ends at the first character that is not
  // ".", "[" or ":".
  while (true) {
    char ch = c.peek();
    if (ch == '.') {
      c.advance();
      Segment s;
      s.kind = Segment::Kind::Member;
      s.name = c.name("a member name after .");
      t.segments.push_back(std::move(s));
    } else if (ch == '[') {
      c.advance();
      c.skip_blanks();
      Segment s;
      s.kind = Segment::Kind::Index;
      if (c.peek() == '$') {
        // Reads a single variable and not a sum: in "[$i+1]" the "+" meets the test for "]" and
        // fails.
        s.index = parse_primary(c, true);
      } else if (std::isdigit(static_cast<unsigned char>(c.peek()))) {
        size_t from = c.pos();
        while (std::isdigit(static_cast<unsigned char>(c.peek()))) c.advance();
        std::string digits(c.slice(from));
        s.index = literal(Value::of(std::atof(digits.c_str())), digits);
      } else {
        c.fail("expected an index (a whole number or $NAME)");
      }
      c.skip_blanks();
      if (c.peek() != ']') c.fail("expected ]");
      c.advance();
      t.segments.push_back(std::move(s));
    } else if (ch == ':') {
      c.advance();
      Segment s;
      s.kind = Segment::Kind::Component;
      s.name = c.name("a component type after :");
      require_type(s.name);
      t.segments.push_back(std::move(s));
    } else {
      return;
    }
  }
}

// Whether the word here is exactly `kw`, ending where a target may end.
bool keyword_here(const Cursor& c, std::string_view kw) {
  // The test on the next character keeps "time" from matching the start of "timescale", so the
  // order of the keyword table does not matter. It also leaves "count.x" or "tag#2" to be read as
  // a component type.
  std::string_view r = c.rest();
  if (r.substr(0, kw.size()) != kw) return false;
  char next = r.size() > kw.size() ? r[kw.size()] : '\0';
  return !is_name_char(next) && next != '.' && next != '#' && next != '[' && next != ':' && next != '-';
}

// In an unquoted @PATH, a "." that starts one of the members every object has ends the
// path (@Canvas/Hud.active); other dots belong to object names ("Plane.001").
bool object_member_here(const Cursor& c) {
  if (c.peek() != '.') return false;
  std::string_view r = c.rest().substr(1);
  for (const kx::ObjectMember& m : kx::object_members()) {
    std::string_view mv(m.access_name);
    if (mv.empty()) continue;
    // The member must be a whole word: if "active" is one, ".active" ends the path but ".activeX"
    // stays part of the object's name.
    if (r.substr(0, mv.size()) == mv && (r.size() == mv.size() || !is_name_char(r[mv.size()]))) return true;
  }
  return false;
}

// A bare path runs to the next blank and takes dots and operators with it, so `position A == (0,
// 0, 0)` needs the blank after A. Unlike @PATH, it does not stop at a member name.
std::string parse_path(Cursor& c) {
  return c.word_or_string("an object path");
}

// Tries the keywords first, each with its own arguments, and otherwise reads a member target: an
// @PATH or a component type, then its segments. A type spelt like a keyword is reached only when
// one of the characters keyword_here excludes follows it.
Target parse_target_at(Cursor& c) {
  c.skip_blanks();
  size_t from = c.pos();
  Target t;
  struct Keyword {
    const char* word;
    Target::Form form;
  };
  static const Keyword keywords[] = {
      {"prefs-int", Target::Form::PrefsInt}, {"prefs-string", Target::Form::PrefsString},
      {"prefs-has", Target::Form::PrefsHas}, {"active", Target::Form::Active},
      {"exists", Target::Form::Exists},      {"tag", Target::Form::Tag},
      {"position", Target::Form::Position},  {"distance", Target::Form::Distance},
      {"count", Target::Form::Count},        {"scene", Target::Form::Scene},
      {"time", Target::Form::Time},          {"timescale", Target::Form::TimeScale},
      {"volume", Target::Form::Volume},      {"log", Target::Form::Log},
  };
  for (const Keyword& k : keywords) {
    if (!keyword_here(c, k.word)) continue;
    c.advance(std::string_view(k.word).size());
    t.form = k.form;
    switch (k.form) {
      case Target::Form::PrefsInt:
      case Target::Form::PrefsString:
      case Target::Form::PrefsHas:
        t.key = c.word_or_string("a key");
        break;
      case Target::Form::Active:
      case Target::Form::Exists:
      case Target::Form::Tag:
      case Target::Form::Position:
        t.path = parse_path(c);
        break;
      case Target::Form::Distance:
        t.path = parse_path(c);
        t.path2 = parse_path(c);
        break;
      case Target::Form::Count:
        c.skip_blanks();
        t.type = c.name("a component type");
        require_type(t.type);
        break;
      case Target::Form::Log:
        c.skip_blanks();
        if (c.peek() != '"') c.fail("expected the text to count, in double quotes");
        // The text to count goes into key, the same field that holds the name of a prefs entry.
        t.key = c.quoted();
        break;
      default:
        break;
    }
    t.text = std::string(c.slice(from));
    return t;
  }

  t.form = Target::Form::Member;
  if (c.peek() == '@') {
    c.advance();
    t.head = Target::Head::Path;
    if (c.peek() == '"') {
      t.path = c.quoted();
    } else {
      size_t p = c.pos();
      // Only a blank, ":" or an object member ends an unquoted path, so "[" and other dots are
      // taken into it. A path that needs a segment after it which this would swallow has to be
      // quoted: @"Player".speed.
      while (c.peek() != '\0' && c.peek() != ':' && !is_blank(c.peek()) && !object_member_here(c))
        c.advance();
      t.path = std::string(c.slice(p));
    }
    if (t.path.empty()) c.fail("expected an object path after @");
  } else if (is_name_start(c.peek())) {
    t.type = c.name("a component type");
    require_type(t.type);
    t.head = Target::Head::Type;
    // "Enemy#2" picks by number; without "#" the index keeps its default and the head stays Type.
    if (c.peek() == '#') {
      c.advance();
      if (!std::isdigit(static_cast<unsigned char>(c.peek()))) c.fail("expected a number after #");
      size_t p = c.pos();
      while (std::isdigit(static_cast<unsigned char>(c.peek()))) c.advance();
      t.index = std::atoi(std::string(c.slice(p)).c_str());
      t.head = Target::Head::TypeIndex;
    }
  } else {
    c.fail("expected a target");
  }
  parse_segments(c, t);
  t.text = std::string(c.slice(from));
  return t;
}

bool parse_op(Cursor& c, Op& op) {
  c.skip_blanks();
  // The two-character operators come before "<" and ">", because take() accepts a prefix: with "<"
  // first, "<=" would leave "=" behind as the start of the value.
  static const std::pair<const char*, Op> ops[] = {{"==", Op::Eq}, {"!=", Op::Ne},     {"<=", Op::Le},
                                                   {">=", Op::Ge}, {"~=", Op::Approx}, {"<", Op::Lt},
                                                   {">", Op::Gt}};
  for (auto& [t, o] : ops)
    if (c.take(t)) {
      op = o;
      return true;
    }
  return false;
}

// Decides between a value and a target by the first characters alone. Targets start with "@" or a
// name, so only the words true, false and none could be mistaken, and those must stand whole.
bool value_next(Cursor& c) {
  c.skip_blanks();
  char ch = c.peek();
  if (ch == '$' || ch == '"' || ch == '(' || ch == '[' || number_start(c)) return true;
  return keyword_here(c, "true") || keyword_here(c, "false") || keyword_here(c, "none");
}

// For `time ~= 10 +- 0.5` the left side is a target, parse_expr reads 10 and stops before "+-",
// and the tolerance becomes 0.5. A left side that is a value sets left_is_value and leaves target
// untouched.
Condition parse_condition_at(Cursor& c) {
  c.skip_blanks();
  size_t from = c.pos();
  Condition cond;
  if (value_next(c)) {
    cond.left_is_value = true;
    cond.left_value = parse_expr(c, false);
  } else {
    cond.target = parse_target_at(c);
  }
  if (!parse_op(c, cond.op)) c.fail("expected a comparison (== != < <= > >= ~=)");
  cond.right = parse_expr(c, false);
  c.skip_blanks();
  if (c.take("+-")) {
    if (cond.op != Op::Approx) throw ScriptError("a tolerance (+-) goes only with ~=");
    cond.tolerance = parse_expr(c, false);
  }
  // The cursor has already passed the blanks before a possible "+-", or before the "within" of
  // `until`, so the slice may end in blanks that are trimmed here.
  cond.text = std::string(c.slice(from));
  while (!cond.text.empty() && is_blank(cond.text.back())) cond.text.pop_back();
  return cond;
}

void expect_end(Cursor& c) {
  if (!c.at_end()) c.fail("unexpected text");
}

bool on_off(Cursor& c) {
  std::string w = c.word();
  if (w == "on") return true;
  if (w == "off") return false;
  throw ScriptError("expected on or off, not \"" + w + "\"");
}

using Kind = Command::Kind;

// Reads one line's command (block structure is handled by the caller).
Command parse_command(std::string_view text) {
  // Errors thrown from here on carry no line number; parse_script catches them and adds it.
  Cursor c(text);
  Command cmd;
  cmd.text = std::string(text);
  std::string name = c.word();
  // `end` is missing on purpose: parse_script takes it when it stands alone, so "end x" comes here
  // and is an unknown command.
  static const std::map<std::string, Kind, std::less<>> names = {
      {"seed", Kind::Seed},
      {"draws", Kind::Draws},
      {"frame-time", Kind::FrameTime},
      {"prefs-int", Kind::PrefsInt},
      {"prefs-string", Kind::PrefsString},
      {"prefs-delete", Kind::PrefsDelete},
      {"load", Kind::Load},
      {"frames", Kind::Frames},
      {"wait", Kind::Wait},
      {"until", Kind::Until},
      {"call", Kind::Call},
      {"set", Kind::Set},
      {"expect", Kind::Expect},
      {"let", Kind::Let},
      {"print", Kind::Print},
      {"if", Kind::If},
      {"while", Kind::While},
      {"repeat", Kind::Repeat},
      {"tap", Kind::Tap},
      {"touch-down", Kind::TouchDown},
      {"touch-move", Kind::TouchMove},
      {"touch-up", Kind::TouchUp},
      {"key-down", Kind::KeyDown},
      {"key-up", Kind::KeyUp},
      {"key-press", Kind::KeyPress},
      {"axis", Kind::Axis},
      {"stick", Kind::Stick},
      {"network", Kind::Network},
      {"autopilot", Kind::Autopilot},
      {"scroll", Kind::Scroll},
      {"screen", Kind::Screen},
      {"test-keys", Kind::TestKeys},
      {"setting", Kind::Setting},
      {"serve-config", Kind::ServeConfig},
      {"open-reminder", Kind::OpenReminder},
  };
  auto it = names.find(name);
  if (it == names.end()) throw ScriptError("unknown command \"" + name + "\"");
  cmd.kind = it->second;
  auto value = [&] { cmd.args.push_back(parse_expr(c, false)); };
  // `let` and `print` take a plain value or a target.
  auto value_or_target = [&] {
    // has_target tells the two apart later: when it is false, the value is in args.
    if (value_next(c)) {
      value();
    } else {
      cmd.has_target = true;
      cmd.target = parse_target_at(c);
    }
  };
  switch (cmd.kind) {
    case Kind::Seed:
    case Kind::FrameTime:
    case Kind::Frames:
    case Kind::Wait:
    case Kind::Repeat:
    case Kind::Scroll:
      value();
      break;
    case Kind::Screen:
      value();
      value();
      break;
    case Kind::Draws:
      // The first call makes one value compulsory, since it fails at the end of the line; the loop
      // takes the rest.
      value();
      while (!c.at_end()) value();
      break;
    case Kind::PrefsInt:
    case Kind::PrefsString:
      cmd.word = c.word_or_string("a key");
      value();
      break;
    case Kind::PrefsDelete:
      cmd.word = c.word_or_string("a key");
      break;
    case Kind::Load:
      cmd.word = c.word_or_string("a scene name, build index or scene file");
      break;
    case Kind::Until:
      cmd.condition = parse_condition_at(c);
      c.skip_blanks();
      if (keyword_here(c, "within")) {
        // Six is the length of "within", which keyword_here matched without consuming.
        c.advance(6);
        cmd.within = parse_expr(c, false);
      }
      break;
    case Kind::Expect:
    case Kind::If:
    case Kind::While:
      cmd.condition = parse_condition_at(c);
      break;
    case Kind::Call: {
      cmd.target = parse_target_at(c);
      // `call @Player.Fire`: an unquoted path takes in dots, so the operation is its last part.
      if (cmd.target.form == Target::Form::Member && cmd.target.head == Target::Head::Path &&
          cmd.target.segments.empty() && cmd.target.path.find('.') != std::string::npos &&
          cmd.target.text[1] != '"') {
        // "@Player.Fire" arrives as the path "Player.Fire" with no segments; splitting at the last
        // dot gives the path "Player" and the operation "Fire". A quoted path keeps its dots,
        // which is why the character after "@" is tested above.
        size_t dot = cmd.target.path.rfind('.');
        Segment s;
        s.name = cmd.target.path.substr(dot + 1);
        cmd.target.path.resize(dot);
        bool name_ok = !s.name.empty() && is_name_start(s.name[0]);
        for (char ch : s.name) name_ok = name_ok && is_name_char(ch);
        // "@Player." leaves an empty name and "@.Fire" an empty path; both are refused here.
        if (!name_ok || cmd.target.path.empty())
          throw ScriptError("call needs TARGET.OPERATION, not \"" + cmd.target.text + "\"");
        cmd.target.segments.push_back(std::move(s));
      }
      if (cmd.target.form != Target::Form::Member || cmd.target.segments.empty() ||
          cmd.target.segments.back().kind != Segment::Kind::Member)
        throw ScriptError("call needs TARGET.OPERATION, not \"" + cmd.target.text + "\"");
      // The operation moves out of the target into word, so what remains of the target names the
      // thing it is called on.
      cmd.word = cmd.target.segments.back().name;
      cmd.target.segments.pop_back();
      while (!c.at_end()) value();
      break;
    }
    case Kind::Set:
      cmd.target = parse_target_at(c);
      // The value follows directly, with no sign between: in `set T.x = 5` the "=" fails as a
      // missing value.
      value();
      break;
    case Kind::Let:
      c.skip_blanks();
      // The name is given without its "$", which belongs to uses of the variable; `let $x 5` is an
      // error.
      cmd.word = c.name("a variable name");
      value_or_target();
      break;
    case Kind::Print:
      value_or_target();
      break;
    case Kind::Tap:
      cmd.word = parse_path(c);
      break;
    case Kind::TouchDown:
    case Kind::TouchMove:
      value();
      value();
      value();
      break;
    case Kind::TouchUp:
      value();
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::KeyPress:
      cmd.word = c.word_or_string("a key name");
      break;
    case Kind::Axis:
      cmd.word = c.word_or_string("an axis name");
      value();
      break;
    case Kind::Stick:
      cmd.word = parse_path(c);
      value();
      value();
      break;
    case Kind::Network:
    case Kind::Autopilot:
    case Kind::TestKeys:
      cmd.on = on_off(c);
      break;
    case Kind::Setting:
      cmd.word = c.word_or_string("a setting name");
      value();
      break;
    case Kind::ServeConfig:
      cmd.word = c.word_or_string("a folder");
      if (!c.at_end()) value();
      break;
    case Kind::OpenReminder:
      if (!c.at_end()) cmd.word = c.word_or_string("a reminder id");
      break;
  }
  // Catches surplus arguments for every kind, so a case above needs to read only what it wants.
  expect_end(c);
  return cmd;
}

// These are the kinds whose command stays open until `end`; parse_script's message for a missing
// `end` names the same three, so a new block kind has to be added there too.
bool opens_block(Kind k) {
  return k == Kind::If || k == Kind::While || k == Kind::Repeat;
}

}  // namespace

// A "#" starts a comment only at the start of the line or after a blank, and outside quotes. So
// "Enemy#2.hp # note" becomes "Enemy#2.hp", and the character after a backslash in a string is
// skipped so that \" does not end it.
std::string strip_comment(std::string_view line) {
  bool in_string = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (in_string) {
      if (ch == '\\')
        ++i;
      else if (ch == '"')
        in_string = false;
    } else if (ch == '"') {
      in_string = true;
    } else if (ch == '#' && (i == 0 || is_blank(line[i - 1]))) {
      end = i;
      break;
    }
  }
  std::string_view s = line.substr(0, end);
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

Script parse_script(std::string_view text, std::string file) {
  Script script;
  script.file = std::move(file);
  // The open blocks: where each one's lines go.
  std::vector<Command*> open;
  auto sink = [&]() -> std::vector<Command>& { return open.empty() ? script.commands : open.back()->body; };
  // Goes first, because the header test below compares from the very first byte and the mark would
  // otherwise stick to the first command.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
  // Every line of a recording ends in a newline when it is written whole: one without is a
  // line its writer did not finish, and may read as another command ("frames 1" of
  // "frames 12"), so it is left out.
  const std::string_view header(kRecordingHeader);
  if (text.substr(0, header.size()) == header && !text.empty() && text.back() != '\n') {
    size_t last = text.rfind('\n');
    // Counted before the text is shortened: with 3 newlines and an unfinished piece after them,
    // the cut line is 4. A script without the recording header keeps its last line even with no
    // newline.
    script.cut_line = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  }
  int line_no = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view raw =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Setting start beyond the size ends the loop after the last line. A text that ends in a
    // newline gives one more, empty, turn, which is skipped.
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    // Counted before blank and comment lines are skipped, so the numbers match the file.
    ++line_no;
    std::string line = strip_comment(raw);
    if (line.empty()) continue;
    if (line == "end") {
      if (open.empty()) throw ScriptError("end without if, while or repeat", line_no);
      open.pop_back();
      continue;
    }
    Command cmd;
    try {
      cmd = parse_command(line);
    } catch (ScriptError& e) {
      throw ScriptError(e.what(), line_no);
    }
    cmd.line = line_no;
    // The list is chosen before the command opens its own block, so an `if` lands in its parent's
    // body and only the lines after it go into its own.
    auto& list = sink();
    list.push_back(std::move(cmd));
    if (opens_block(list.back().kind)) {
      if (open.size() >= static_cast<size_t>(kMaxBlockDepth))
        throw ScriptError("blocks nested more than " + std::to_string(kMaxBlockDepth) +
                              " levels deep (if, while and repeat within each other)",
                          line_no);
      // The pointer into the vector stays valid because, while this block is open, new lines go to
      // its body or deeper; the list that holds it grows again only after `end` has removed the
      // pointer.
      open.push_back(&list.back());
    }
  }
  // Names the innermost open block and the line it began on, as the end of the text says nothing
  // about where `end` was forgotten.
  if (!open.empty()) {
    const char* what = open.back()->kind == Kind::If      ? "if"
                       : open.back()->kind == Kind::While ? "while"
                                                          : "repeat";
    throw ScriptError(std::string(what) + " without its end", open.back()->line);
  }
  return script;
}

// The whole text must be one value, under the spacing rules of a command line: "3 - 1" is read,
// while "3 -1" fails on the unexpected "-1".
Expr parse_value(std::string_view text) {
  Cursor c(text);
  Expr e = parse_expr(c, false);
  expect_end(c);
  return e;
}

Target parse_target(std::string_view text) {
  Cursor c(text);
  Target t = parse_target_at(c);
  expect_end(c);
  return t;
}

// Reads the comparison and its tolerance only; `within` belongs to the `until` command and is
// unexpected text here.
Condition parse_condition(std::string_view text) {
  Cursor c(text);
  Condition cond = parse_condition_at(c);
  expect_end(c);
  return cond;
}

}  // namespace kx::scenario
