// What a particle system looks like at a moment: camera-facing quads built on the CPU by
// its look (engine/scene/particles.h), so that tests can see them without a window.
//
// Each look is a small fixed set of particles whose paths are hashed from the system's
// seed: the same system draws the same picture at the same moment. Quads are either
// blended over the scene (smoke, dust, blood) or added to it (flame, flashes, sparks).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/particles.h"

namespace kx {

struct ParticleQuad {
  Vec3 centre;
  float half_size = 0;
  float stretch = 1;  // along `along` (sparks and drops are drawn long), 1 for round
  Vec3 along;         // direction of the stretch, when stretch != 1
  Color color;
  bool additive = false;
};

struct ParticleState {
  ParticleLook look = ParticleLook::Puff;
  Vec3 origin;
  float size = 1;   // start size
  Color color;      // start colour
  float cycle = 0;  // 0..1 through the system's duration
  bool looping = true;
  uint32_t seed = 0;
};

// Appends the quads of one system to `out`.
void particle_quads(const ParticleState& s, std::vector<ParticleQuad>& out);

}  // namespace kx
