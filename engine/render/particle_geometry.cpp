/*
 * Builds the quads of one particle system from its state alone, keeping no particles between
 * calls. The look picks a case, which works out positions, sizes and colours afresh from the cycle
 * and from numbers hashed from the seed. A shared puff builder makes the clouds, including those
 * within fire, blood and dust, while flashes, flames, debris, drops and sparks have loops of their
 * own. Quads are appended, so a caller that wants one system's quads empties the list first.
 */
#include "engine/render/particle_geometry.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// A small integer hash spread to [0, 1): placement that does not flicker.
float hash01(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  // Keeps the low 24 bits, which a float holds exactly, so the quotient stays below 1 even for
  // 0xFFFFFF.
  return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Uses the hashes of k, k + 1 and k + 2. Callers take k + 3 or k + 4 for size or speed and step k
// by 5 or more per particle, so that neighbours in a loop share no hash input.
Vec3 direction(uint32_t k, float up_bias) {
  Vec3 d{hash01(k) - 0.5f, hash01(k + 1) - 0.5f + up_bias, hash01(k + 2) - 0.5f};
  return d.sqr_length() > 1e-6f ? d.normalized() : Vec3{0, 1, 0};
}

Color lerp_color(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Ages of particle i of n: staggered through a looping cycle, all at once otherwise.
float age_of(const ParticleState& s, int i, int n) {
  if (!s.looping) return std::clamp(s.cycle, 0.0f, 1.0f);
  // Three lives per cycle, a whole number, so the wrap from cycle 1 to 0 shows no jump. Particle 7
  // of 14 at cycle 0.25 gets 0.75 + 0.5 = 1.25, an age of 0.25.
  float a = s.cycle * 3 + static_cast<float>(i) / static_cast<float>(n);
  return a - std::floor(a);
}

constexpr float kGravity = 9.81f;

// The square root makes particles burst out and then slow down: smoke at age 0.25 has moved 0.8 *
// 0.5 = 0.4 sizes along its direction and risen 2.5 * 0.25 = 0.625 sizes.
void puffs(const ParticleState& s, int n, float spread, float rise, float grow, Color c0, Color c1,
           std::vector<ParticleQuad>& out, uint32_t salt = 0) {
  for (int i = 0; i < n; ++i) {
    const uint32_t k = s.seed + static_cast<uint32_t>(i) * 7u + salt;
    const float age = age_of(s, i, n);
    const Vec3 d = direction(k, 0.3f);
    ParticleQuad q;
    q.centre = s.origin + d * (s.size * spread * std::sqrt(age)) + Vec3{0, rise * s.size * age, 0};
    q.half_size = s.size * (0.25f + grow * age) * (0.7f + 0.6f * hash01(k + 3));
    q.color = lerp_color(c0, c1, age);
    q.color.a *= (1 - age) * (1 - age);
    out.push_back(q);
  }
}

}  // namespace

void particle_quads(const ParticleState& s, std::vector<ParticleQuad>& out) {
  const Color c = s.color;
  switch (s.look) {
    case ParticleLook::Puff:
      puffs(s, 14, 1.5f, 0.2f, 0.35f, c, c, out);
      break;
    case ParticleLook::Smoke:
      puffs(s, 12, 0.8f, 2.5f, 0.9f, c, c.with_alpha(c.a * 0.6f), out);
      break;
    case ParticleLook::Flash: {
      // A hot core and a star of four spikes, turned differently each shot.
      const float life = 1 - std::clamp(s.cycle, 0.0f, 1.0f);
      // The cast keeps whole eighths of the cycle, so the star holds its angle for an eighth and
      // then jumps to another.
      const float turn = hash01(s.seed + static_cast<uint32_t>(s.cycle * 8)) * 6.2832f;
      ParticleQuad core;
      core.centre = s.origin;
      core.half_size = s.size * 0.45f * (0.6f + 0.4f * life);
      core.color = Color{1, 0.95f, 0.75f, 1};
      core.additive = true;
      out.push_back(core);
      for (int i = 0; i < 2; ++i) {
        ParticleQuad spike = core;
        spike.half_size = s.size * 0.22f;
        spike.stretch = 3.5f;
        const float a = turn + static_cast<float>(i) * 1.5708f;
        spike.along = Vec3{std::cos(a), std::sin(a), 0};
        spike.color = Color{c.r, c.g, c.b, 0.9f};
        out.push_back(spike);
      }
      break;
    }
    case ParticleLook::Fire: {
      const float t = std::clamp(s.cycle, 0.0f, 1.0f);
      // Flame: a quick burst, gone by the middle of the cycle.
      for (int i = 0; i < 12; ++i) {
        const uint32_t k = s.seed + static_cast<uint32_t>(i) * 11u;
        // A single burst reaches age 1, and with it alpha 0, at t = 1 / 2.2, about 0.45.
        const float age = s.looping ? age_of(s, i, 12) : std::clamp(t * 2.2f, 0.0f, 1.0f);
        const Vec3 d = direction(k, 0.4f);
        ParticleQuad q;
        q.centre = s.origin + d * (s.size * 0.6f * std::sqrt(age)) + Vec3{0, s.size * 0.3f * age, 0};
        q.half_size = s.size * (0.3f + 0.35f * age) * (0.7f + 0.6f * hash01(k + 3));
        q.color = lerp_color(Color{1, 0.9f, 0.5f, 1}, Color{c.r, c.g * 0.6f, c.b * 0.3f, 1}, age);
        q.color.a = (1 - age);
        q.additive = true;
        out.push_back(q);
      }
      // Smoke rising from it, and debris thrown out on arcs.
      ParticleState smoke = s;
      smoke.color = Color{0.16f, 0.15f, 0.14f, 0.75f};
      // The smoke of a single burst starts at t = 0.045 or so and is complete at about 0.955.
      if (!s.looping) smoke.cycle = std::clamp(t * 1.1f - 0.05f, 0.0f, 1.0f);
      puffs(smoke, 10, 0.9f, 1.6f, 0.8f, smoke.color, Color{0.35f, 0.34f, 0.33f, 0.5f}, out, 101);
      if (!s.looping)
        for (int i = 0; i < 10; ++i) {
          const uint32_t k = s.seed + 500u + static_cast<uint32_t>(i) * 5u;
          const Vec3 v = direction(k, 0.9f) * (s.size * (2.5f + 2.0f * hash01(k + 4)));
          const float time = t * 1.5f;
          ParticleQuad q;
          q.centre = s.origin + v * time - Vec3{0, 0.5f * kGravity * time * time, 0};
          if (q.centre.y < s.origin.y - s.size * 0.2f) continue;  // landed
          q.half_size = s.size * 0.05f;
          q.color = Color{0.12f, 0.1f, 0.08f, 1};
          out.push_back(q);
        }
      break;
    }
    case ParticleLook::Blood: {
      puffs(s, 5, 0.8f, 0.0f, 0.5f, c.with_alpha(0.8f), Color{c.r * 0.6f, c.g, c.b, 0.3f}, out);
      const float t = std::clamp(s.cycle, 0.0f, 1.0f) * 0.5f;
      for (int i = 0; i < 8; ++i) {
        const uint32_t k = s.seed + 300u + static_cast<uint32_t>(i) * 5u;
        const Vec3 v = direction(k, 0.5f) * (2.0f + 2.0f * hash01(k + 4));
        ParticleQuad q;
        q.centre = s.origin + v * t - Vec3{0, 0.5f * kGravity * t * t, 0};
        q.half_size = s.size * 0.12f;
        q.stretch = 2.0f;
        // The drop's velocity at this moment, launch less gravity, so it is drawn along its arc
        // and tips over as it falls.
        q.along = (v - Vec3{0, kGravity * t, 0}).normalized();
        q.color = Color{0.45f, 0.02f, 0.02f, 1 - t * 1.6f};
        out.push_back(q);
      }
      break;
    }
    case ParticleLook::Dust: {
      puffs(s, 6, 1.2f, 0.5f, 0.8f, c.with_alpha(0.85f), c.with_alpha(0.3f), out);
      // Sparks cover 0.3 seconds of flight per cycle, which leaves their alpha at 1 - 0.9 = 0.1 at
      // the end.
      const float t = std::clamp(s.cycle, 0.0f, 1.0f) * 0.3f;
      for (int i = 0; i < 5; ++i) {
        const uint32_t k = s.seed + 700u + static_cast<uint32_t>(i) * 5u;
        const Vec3 v = direction(k, 0.6f) * (4.0f + 3.0f * hash01(k + 4));
        ParticleQuad q;
        q.centre = s.origin + v * t - Vec3{0, 0.5f * kGravity * t * t, 0};
        q.half_size = s.size * 0.08f;
        q.stretch = 3;
        q.along = v.normalized();
        q.color = Color{1, 0.8f, 0.4f, 1 - t * 3};
        q.additive = true;
        out.push_back(q);
      }
      break;
    }
  }
}

}  // namespace kx
