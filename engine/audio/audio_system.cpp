/*
 * Keeps the list of playing voices and moves them on once a frame. AudioSource adds voices with
 * start() and controls them by id or by source; late() then copies each source's current settings
 * into its voices, advances their positions and removes those that have ended. The master volume
 * lives in the system, or in a file-level variable when there is none.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace kx {

KX_SYSTEM(AudioSystem);

namespace {
// The master volume when no engine runs (tools); an engine keeps its own.
float g_master_without_engine = 1;
}  // namespace

float Voice::gain() const {
  return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * kx::master_volume();
}

float master_volume() {
  if (auto* s = system<AudioSystem>()) return s->master_volume();
  return g_master_without_engine;
}

void set_master_volume(float v) {
  if (auto* s = system<AudioSystem>())
    s->set_master_volume(v);
  else
    g_master_without_engine = std::clamp(v, 0.0f, 1.0f);
}

// NaN needs its own test because std::clamp would pass it through: its comparisons with 0 and 1
// are both false.
void AudioSystem::set_master_volume(float v) {
  master_volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

AudioListener* AudioSystem::listener() const {
  return Engine::get().find_component<AudioListener>();
}

uint64_t AudioSystem::start(Voice v) {
  v.id = next_id_++;
  v.started_frame = frame_count();
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// Id 0 means no voice, which is what a source holds before its first play and after stop().
Voice* AudioSystem::find(uint64_t id) {
  if (id == 0) return nullptr;
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void AudioSystem::stop(uint64_t id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioSystem::stop_all_of(const AudioSource* s) {
  std::erase_if(voices_, [s](const Voice& v) { return v.source.get() == s; });
}

void AudioSystem::set_paused_all_of(const AudioSource* s, bool paused) {
  for (auto& v : voices_)
    if (v.source.get() == s) v.paused = paused;
}

bool AudioSystem::any_playing_of(const AudioSource* s) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [s](const Voice& v) { return v.source.get() == s && !v.paused; });
}

void AudioSystem::late(float) {
  // Real time: a paused game (time scale 0) still hears its sounds end.
  const double dt = unscaled_delta_time();
  const uint64_t frame = frame_count();
  std::vector<Handle<AudioSource>> finished;
  for (auto& v : voices_) {
    AudioSource* s = v.source.get();
    if (!s) {
      v.clip = nullptr;  // marks it for removal below
      continue;
    }
    // Settings are read from the source every frame, so changing a field takes effect on voices
    // already playing. The one-shot scale is applied again because the source's volume does not
    // contain it.
    v.volume = std::clamp(s->volume, 0.0f, 1.0f) * v.volume_scale;
    v.pitch = s->pitch;
    v.mute = s->mute;
    if (!v.one_shot) v.loop = s->loop;
    v.spatial_blend = std::clamp(s->spatial_blend, 0.0f, 1.0f);
    v.doppler_level = s->doppler_level;
    v.min_distance = s->min_distance;
    v.max_distance = s->max_distance;
    v.world_position = s->transform().position();
    // A voice started in this frame stays at 0, since dt covers time before it existed.
    if (v.paused || v.started_frame == frame) continue;
    // Backward play is not supported; a negative pitch holds like 0.
    v.position += dt * std::max(0.0f, v.pitch);
    double len = v.clip ? v.clip->length : 0;
    if (v.position >= len) {
      if (v.loop && len > 0) {
        // Keeps the overshoot so loops stay in time: position 0.65 in a clip of 0.6 seconds goes
        // on at 0.05.
        v.position = std::fmod(v.position, len);
      } else if (v.loop) {
        v.position = 0;
      } else {
        v.clip = nullptr;
        if (s->remove_when_done_) finished.emplace_back(s);
      }
    }
  }
  // Ended voices must go before the check below, because any_playing_of() would still count them
  // and the temporary object would not be destroyed.
  std::erase_if(voices_, [](const Voice& v) { return v.clip == nullptr; });
  for (auto& h : finished)
    if (AudioSource* s = h.get(); s && !any_playing_of(s)) s->object().destroy();
}

}  // namespace kx
