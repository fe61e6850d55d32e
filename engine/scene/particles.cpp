/*
 * Registers the particle and trail types for scenes and runs the particle play clock. play(),
 * stop() and the enable hooks set the playing state, and on_update() advances the time until the
 * duration wraps or ends it.
 */
#include "engine/scene/particles.h"

#include "engine/core/clock.h"

namespace kx {

KX_ENUM(ParticleLook, "Puff", "Flash", "Fire", "Smoke", "Blood", "Dust");

KX_COMPONENT(ParticleSystem) {
  t.field("look", &ParticleSystem::look);
  t.field("startSize", &ParticleSystem::start_size);
  t.field("startColor", &ParticleSystem::start_color);
  t.field("duration", &ParticleSystem::duration);
  t.field("loop", &ParticleSystem::loop);
  t.field("playOnAwake", &ParticleSystem::play_on_awake);
  t.property("isPlaying", &ParticleSystem::is_playing);
  t.op("Play", &ParticleSystem::play);
  t.op("Stop", &ParticleSystem::stop);
}

KX_COMPONENT(TrailRenderer) {
  t.field("time", &TrailRenderer::time);
  t.field("emitting", &TrailRenderer::emitting);
  t.field("startWidth", &TrailRenderer::start_width);
  t.field("startColor", &TrailRenderer::start_color);
  t.op("Clear", &TrailRenderer::clear);
}

void ParticleSystem::play() {
  // Playing again from a stop restarts; a running system keeps its place.
  if (!playing_) time_ = 0;
  playing_ = true;
}

// Rewinds as well, so time() reads 0 while stopped.
void ParticleSystem::stop() {
  playing_ = false;
  time_ = 0;
}

void ParticleSystem::on_enable() {
  if (play_on_awake) play();
}

void ParticleSystem::on_disable() {
  stop();
}

void ParticleSystem::on_update() {
  if (!playing_) return;
  time_ += delta_time();
  if (time_ < duration) return;
  // Without the duration test, a looping system of zero length would subtract 0 forever. The
  // remainder carries over: with a duration of 5, 5.2 becomes 0.2.
  if (loop && duration > 0) {
    while (time_ >= duration) time_ -= duration;
  } else {
    stop();
  }
}

}  // namespace kx
