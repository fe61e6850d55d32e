// Audio: the master volume, the listener and the voices that are playing.
//
// Sources (audio_source.h) start voices; the audio system keeps them and moves them along
// in real time, unscaled by the time scale, at their pitch, after the after-all-work hooks
// (frame slot 5). A voice that has played its clip out ends, unless it loops. The window
// front end mixes `voices()` each frame: a voice's `gain()` is what it should hear,
// `position` where in the clip it is, and the spatial values how far and where it sounds
// from, relative to the listener. Headless runs keep exactly the same voices; nothing is
// heard.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/math/vector.h"

namespace kx {

class AudioSource;
class AudioListener;

struct Voice {
  uint64_t id = 0;
  Handle<AudioSource> source;
  const AudioClip* clip = nullptr;
  double position = 0;     // seconds into the clip
  float volume = 1;        // the source's volume times the one-shot scale, 0 to 1
  float volume_scale = 1;  // the one-shot scale
  float pitch = 1;
  bool loop = false;
  bool mute = false;  // muted voices go on playing, silently
  bool paused = false;
  bool one_shot = false;
  float spatial_blend = 0;  // 0: flat, 1: fully positional
  float doppler_level = 1;
  float min_distance = 1, max_distance = 500;
  Vec3 world_position;
  uint64_t started_frame = 0;  // a voice starts moving in the frame after the one it started in

  // What the mixer plays it at: 0 when muted, else its volume times the master volume.
  float gain() const;
};

class AudioSystem : public System {
 public:
  const std::vector<Voice>& voices() const { return voices_; }
  float master_volume() const { return master_volume_; }
  void set_master_volume(float v);
  // The first active listener in the loaded scenes, or null.
  AudioListener* listener() const;

  // ---- for AudioSource ----
  uint64_t start(Voice v);
  Voice* find(uint64_t id);
  void stop(uint64_t id);
  void stop_all_of(const AudioSource* s);
  void set_paused_all_of(const AudioSource* s, bool paused);
  bool any_playing_of(const AudioSource* s) const;

  void late(float dt) override;

 private:
  std::vector<Voice> voices_;
  uint64_t next_id_ = 1;
  float master_volume_ = 1;
};

// The master volume of all game audio, 0 to 1 (1 when a run starts). Works without an
// engine too, for tools.
float master_volume();
void set_master_volume(float v);

}  // namespace kx
