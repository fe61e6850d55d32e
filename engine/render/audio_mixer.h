// The audio mixer: what the window's sound device plays. Each frame the main thread hands
// it the playing voices (AudioSystem::voices(), see engine/audio/audio.h) with their clip
// samples and the listener's pose; the device's thread pulls mixed stereo from it.
//
// A voice plays at its gain (volume times master volume, 0 when muted), at its pitch
// (playback speed, resampled linearly), looping or not. Positional voices (spatial blend
// above 0) fall off with distance from the listener as min_distance / distance (full
// volume inside min_distance, no further fall-off beyond max_distance) and pan towards the
// side they are on; the blend mixes that with the flat sound.
//
// The mixer follows each voice with its own play cursor, so sound runs smoothly between
// frames; when the voice's position jumps (a seek, a restart) the cursor follows it.
// Plain CPU work with no device: tests mix into buffers directly.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/wav.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace kx {

struct MixVoice {
  uint64_t id = 0;
  std::shared_ptr<const WavData> samples;  // null: nothing to hear (a clip without sound)
  double position = 0;                     // seconds into the clip
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  float spatial_blend = 0;
  float min_distance = 1, max_distance = 500;
  Vec3 world_position;
};

struct ListenerPose {
  Vec3 position;
  Quat rotation;
};

struct StereoGain {
  float left = 1, right = 1;
};

// The distance fall-off: 1 within min_distance, min_distance / d up to max_distance.
float distance_attenuation(float d, float min_distance, float max_distance);
// Left and right gains of a voice heard from `listener` (its gain included).
StereoGain voice_gains(const MixVoice& v, const ListenerPose& listener);

class AudioMixer {
 public:
  explicit AudioMixer(int sample_rate = 48000) : rate_(sample_rate) {}
  int sample_rate() const { return rate_; }

  // Main thread: the voices playing now. Voices not listed any more stop.
  void update(std::vector<MixVoice> voices, const ListenerPose& listener);
  // Device thread: writes `frames` interleaved stereo frames (left, right) into `out`.
  void render(float* out, size_t frames);

  // Where the mixer is in voice `id`, seconds; negative when it does not play it.
  double cursor(uint64_t id) const;

 private:
  struct Playing {
    MixVoice voice;
    double cursor = 0;  // seconds
    bool ended = false;
    StereoGain gains;
  };
  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, Playing> playing_;
  int rate_;
};

}  // namespace kx
