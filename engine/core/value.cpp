/*
 * Builds tagged values, converts them back to C++ types, prints them and compares them. The of()
 * overloads set kind together with the payload that belongs to it, and the as_ readers,
 * to_string() and == check kind before they use a payload, so a new kind has to be added to all of
 * them. A reader that cannot convert throws the ValueError made by mismatch(), whose text comes
 * from kind_name() and to_string(). Object and component pointers are held raw and not deleted
 * here, so they must still be alive when the value is printed.
 */
#include "engine/core/value.h"

#include <cmath>
#include <sstream>

#include "engine/core/object.h"

namespace kx {

Value Value::of(bool b) {
  Value v;
  v.kind = Kind::Bool;
  v.boolean = b;
  return v;
}
Value Value::of(double n) {
  Value v;
  v.kind = Kind::Number;
  v.number = n;
  return v;
}
Value Value::of(std::string s) {
  Value v;
  v.kind = Kind::String;
  v.text = std::move(s);
  return v;
}
Value Value::of(Vec2 x) {
  Value v;
  v.kind = Kind::Vector;
  v.vec = {x.x, x.y, 0, 0};
  v.dims = 2;
  return v;
}
Value Value::of(Vec3 x) {
  Value v;
  v.kind = Kind::Vector;
  v.vec = {x.x, x.y, x.z, 0};
  v.dims = 3;
  return v;
}
Value Value::of(Vec4 x) {
  Value v;
  v.kind = Kind::Vector;
  v.vec = x;
  v.dims = 4;
  return v;
}
// A colour has no kind of its own: it becomes a four-part vector and equals a Vec4 with the same
// numbers.
Value Value::of(Color c) {
  return of(Vec4{c.r, c.g, c.b, c.a});
}
Value Value::of(std::vector<Value> items) {
  Value v;
  v.kind = Kind::List;
  v.list = std::move(items);
  return v;
}
Value Value::of(kx::Object* o) {
  // Null becomes none, because to_string() dereferences the pointer of an Object value without
  // checking it.
  if (!o) return {};
  Value v;
  v.kind = Kind::Object;
  v.object = o;
  return v;
}
Value Value::of(kx::Component* c) {
  if (!c) return {};
  Value v;
  v.kind = Kind::Component;
  v.component = c;
  // The owner is kept as well: to_string() prints its path, and == compares it with a plain object
  // value.
  v.object = &c->object();
  return v;
}

const char* Value::kind_name() const {
  switch (kind) {
    case Kind::None:
      return "none";
    case Kind::Bool:
      return "bool";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Vector:
      return "vector";
    case Kind::List:
      return "list";
    case Kind::Object:
      return "object";
    case Kind::Component:
      return "component";
  }
  return "?";
}

static ValueError mismatch(const Value& v, const char* wanted) {
  return ValueError(std::string("expected a ") + wanted + ", got " + v.kind_name() + " " + v.to_string());
}

bool Value::as_bool() const {
  if (kind == Kind::Bool) return boolean;
  if (kind == Kind::Number) return number != 0;
  throw mismatch(*this, "bool");
}
double Value::as_number() const {
  if (kind == Kind::Number) return number;
  if (kind == Kind::Bool) return boolean ? 1 : 0;
  throw mismatch(*this, "number");
}
int Value::as_int() const {
  double n = as_number();
  // The tolerance absorbs rounding left by arithmetic: 2.9999999999 passes and becomes 3, while
  // 2.5 throws. A bool passes too, as 1 or 0.
  if (std::fabs(n - std::round(n)) > 1e-9) throw ValueError("expected a whole number, got " + to_string());
  return static_cast<int>(std::llround(n));
}
const std::string& Value::as_string() const {
  if (kind == Kind::String) return text;
  throw mismatch(*this, "string");
}
Vec2 Value::as_vec2() const {
  if (kind == Kind::Vector && dims >= 2) return {vec.x, vec.y};
  throw mismatch(*this, "vector (x, y)");
}
Vec3 Value::as_vec3() const {
  // A two-part vector is accepted with z as 0, so (1, 2) reads as (1, 2, 0).
  if (kind == Kind::Vector && dims >= 2) return {vec.x, vec.y, dims >= 3 ? vec.z : 0};
  throw mismatch(*this, "vector (x, y, z)");
}
Vec4 Value::as_vec4() const {
  if (kind == Kind::Vector && dims >= 2) return vec;
  throw mismatch(*this, "vector (x, y, z, w)");
}
Color Value::as_color() const {
  // Three parts give an opaque colour with alpha 1; two parts are refused, unlike in as_vec3().
  if (kind == Kind::Vector && dims >= 3) return {vec.x, vec.y, vec.z, dims == 4 ? vec.w : 1.0f};
  throw mismatch(*this, "colour (r, g, b, a)");
}

static std::string number_text(double n) {
  // Whole numbers print without a decimal point, 3.0 as 3. NaN and infinity fail the first test
  // and go to the stream, as do numbers from 1e15 up.
  if (std::fabs(n - std::round(n)) < 1e-9 && std::fabs(n) < 1e15) return std::to_string(std::llround(n));
  std::ostringstream s;
  // Seven digits hide the noise of a float widened to double: 0.1f prints as 0.1.
  s.precision(7);
  s << n;
  return s.str();
}

std::string Value::to_string() const {
  switch (kind) {
    case Kind::None:
      return "none";
    case Kind::Bool:
      return boolean ? "true" : "false";
    case Kind::Number:
      return number_text(number);
    case Kind::String:
      return "\"" + text + "\"";
    case Kind::Vector: {
      std::string s = "(";
      for (int i = 0; i < dims; ++i) {
        if (i) s += ", ";
        s += number_text(vec[i]);
      }
      return s + ")";
    }
    case Kind::List: {
      std::string s = "[";
      for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += ", ";
        s += list[i].to_string();
      }
      return s + "]";
    }
    case Kind::Object:
      return object->path();
    case Kind::Component:
      return object->path() + ":" + component->type_name();
  }
  return "?";
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind != b.kind) {
    // A component equals the object it sits on, in either order. Two different components of one
    // object both equal that object but not each other, so equality does not carry over from one
    // pair to the next.
    if ((a.kind == Value::Kind::Object || a.kind == Value::Kind::Component) &&
        (b.kind == Value::Kind::Object || b.kind == Value::Kind::Component))
      return a.object == b.object;
    return false;
  }
  switch (a.kind) {
    case Value::Kind::None:
      return true;
    case Value::Kind::Bool:
      return a.boolean == b.boolean;
    case Value::Kind::Number:
      return a.number == b.number;
    case Value::Kind::String:
      return a.text == b.text;
    case Value::Kind::Vector:
      return a.dims == b.dims && a.vec == b.vec;
    case Value::Kind::List:
      return a.list == b.list;
    case Value::Kind::Object:
      return a.object == b.object;
    case Value::Kind::Component:
      return a.component == b.component;
  }
  return false;
}

}  // namespace kx
