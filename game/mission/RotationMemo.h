// Rotations worked out from inputs that often stay the same from one frame to the next (a
// fixed bone offset, a camera the player has not turned, a soldier and a player standing
// still). Each memo keeps its last inputs and their rotation and works the rotation out
// again only when the inputs differ, bit for bit, from the kept ones; so the result is
// always exactly the one the engine's function gives for the inputs asked.
#pragma once
#include <cstring>

#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace rotation_memo_detail {
// Compares and keeps the inputs as raw floats: bit equality, so -0 and 0 count as
// different, and a NaN matches only a NaN of the same bits.
template <int N>
struct Inputs {
  float v[N] = {};
  bool known = false;
  bool same_or_keep(const float (&in)[N]) {
    if (known && std::memcmp(in, v, sizeof v) == 0) return true;
    std::memcpy(v, in, sizeof v);
    known = true;
    return false;
  }
};
}  // namespace rotation_memo_detail

// Quat::euler.
class EulerMemo {
 public:
  kx::Quat operator()(float x, float y, float z) {
    const float in[3] = {x, y, z};
    if (!inputs_.same_or_keep(in)) out_ = kx::Quat::euler(x, y, z);
    return out_;
  }
  kx::Quat operator()(kx::Vec3 e) { return (*this)(e.x, e.y, e.z); }

 private:
  rotation_memo_detail::Inputs<3> inputs_;
  kx::Quat out_;
};

// Quat::look_rotation.
class LookRotationMemo {
 public:
  kx::Quat operator()(kx::Vec3 forward, kx::Vec3 up = kx::Vec3::up()) {
    const float in[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    if (!inputs_.same_or_keep(in)) out_ = kx::Quat::look_rotation(forward, up);
    return out_;
  }

 private:
  rotation_memo_detail::Inputs<6> inputs_;
  kx::Quat out_;
};
