// A dynamically typed value: what reflection reads and writes, what scenarios compare and
// what operations called by name receive and return.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace kx {

class Object;
class Component;

struct Value {
  enum class Kind { None, Bool, Number, String, Vector, List, Object, Component };
  Kind kind = Kind::None;
  bool boolean = false;
  double number = 0;
  std::string text;
  Vec4 vec;
  int dims = 0;  // for vectors: 2, 3 or 4
  std::vector<Value> list;
  kx::Object* object = nullptr;        // for Object and Component kinds: the object
  kx::Component* component = nullptr;  // for Component kind

  Value() = default;
  static Value none() { return {}; }
  static Value of(bool b);
  static Value of(double n);
  static Value of(int n) { return of(static_cast<double>(n)); }
  static Value of(float n) { return of(static_cast<double>(n)); }
  static Value of(std::string s);
  static Value of(const char* s) { return of(std::string(s)); }
  static Value of(Vec2 v);
  static Value of(Vec3 v);
  static Value of(Vec4 v);
  static Value of(Color c);
  static Value of(std::vector<Value> items);
  static Value of(kx::Object* o);
  static Value of(kx::Component* c);

  bool is_none() const { return kind == Kind::None; }
  // Conversions used by setters and operation arguments; each throws ValueError when the
  // value is of another kind.
  bool as_bool() const;
  double as_number() const;
  int as_int() const;
  const std::string& as_string() const;
  Vec2 as_vec2() const;
  Vec3 as_vec3() const;
  Vec4 as_vec4() const;
  Color as_color() const;

  // The scenario form: 3, true, "text", (1, 2, 3), [a, b], none, or an object's path.
  std::string to_string() const;
  const char* kind_name() const;
};

bool operator==(const Value& a, const Value& b);

// A value that does not fit where it is written.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace kx
