#include "engine/render/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace kx {

namespace {
// A cursor this far from the voice's own position (seconds) means the voice was moved
// (seek, restart); closer differences are the usual drift between frame and device time.
constexpr double kResyncSeconds = 0.15;
}  // namespace

float distance_attenuation(float d, float min_distance, float max_distance) {
  min_distance = std::max(min_distance, 1e-3f);
  d = std::min(d, std::max(max_distance, min_distance));
  return d <= min_distance ? 1.0f : min_distance / d;
}

StereoGain voice_gains(const MixVoice& v, const ListenerPose& listener) {
  const float blend = clamp01(v.spatial_blend);
  const float g = std::max(v.gain, 0.0f);
  if (blend <= 0) return {g, g};
  Vec3 rel = listener.rotation.inverse() * (v.world_position - listener.position);
  float d = rel.length();
  float att = distance_attenuation(d, v.min_distance, v.max_distance);
  float pan = d > 1e-4f ? clamp(rel.x / d, -1.0f, 1.0f) * blend : 0;
  // Equal-power pan, scaled so that a centred voice keeps its full gain on both sides.
  float angle = (pan + 1) * kPi * 0.25f;
  float l = std::cos(angle) * std::sqrt(2.0f), r = std::sin(angle) * std::sqrt(2.0f);
  float level = g * ((1 - blend) + blend * att);
  return {level * std::min(l, 1.0f), level * std::min(r, 1.0f)};
}

void AudioMixer::update(std::vector<MixVoice> voices, const ListenerPose& listener) {
  std::lock_guard lock(mutex_);
  std::unordered_map<uint64_t, Playing> next;
  for (MixVoice& v : voices) {
    Playing p;
    auto it = playing_.find(v.id);
    // A looping clip's sound may be shorter than the clip says (a short loop under a long
    // clip): the voice's position is then read around the sound's own length.
    const double len = v.samples ? v.samples->length() : 0;
    const double want = v.loop && len > 0 ? std::fmod(v.position, len) : v.position;
    if (it != playing_.end() && it->second.voice.samples == v.samples) {
      p = it->second;
      double diff = std::fabs(p.cursor - want);
      if (v.loop && len > 0) diff = std::min(diff, len - diff);
      if (diff > kResyncSeconds) {
        p.cursor = want;
        p.ended = false;
      }
    } else {
      p.cursor = want;
    }
    p.gains = voice_gains(v, listener);
    p.voice = std::move(v);
    next.emplace(p.voice.id, std::move(p));
  }
  playing_ = std::move(next);
}

double AudioMixer::cursor(uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = playing_.find(id);
  return it == playing_.end() || it->second.ended ? -1 : it->second.cursor;
}

void AudioMixer::render(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& [id, p] : playing_) {
    const MixVoice& v = p.voice;
    if (p.ended || v.paused || !v.samples || v.samples->samples.empty() || v.samples->sample_rate <= 0)
      continue;
    const WavData& w = *v.samples;
    const double src_frames = static_cast<double>(w.frames);
    const double step = std::max(0.0f, v.pitch) * w.sample_rate / rate_;  // source frames per output frame
    double pos = p.cursor * w.sample_rate;
    const int ch = std::max(w.channels, 1);
    const bool silent = p.gains.left <= 0 && p.gains.right <= 0;
    for (size_t i = 0; i < frames; ++i) {
      if (pos >= src_frames) {
        if (v.loop && src_frames > 0) {
          pos = std::fmod(pos, src_frames);
        } else {
          p.ended = true;
          break;
        }
      }
      if (!silent) {
        auto i0 = static_cast<size_t>(pos);
        size_t i1 = i0 + 1 < w.frames ? i0 + 1 : (v.loop ? 0 : i0);
        auto t = static_cast<float>(pos - static_cast<double>(i0));
        auto at = [&](size_t frame, int c) {
          return w.samples[frame * static_cast<size_t>(ch) + static_cast<size_t>(c)];
        };
        int cr = ch > 1 ? 1 : 0;
        float l = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * t;
        float r = at(i0, cr) + (at(i1, cr) - at(i0, cr)) * t;
        out[i * 2] += l * p.gains.left;
        out[i * 2 + 1] += r * p.gains.right;
      }
      pos += step;
    }
    p.cursor = pos / w.sample_rate;
  }
  for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace kx
