// Audio sources: components that play clips on their object.
//
//   auto* s = gun->add_component<kx::AudioSource>();
//   s->clip = kx::AudioClip::find("Gunshot");
//   s->pitch = 0.98f + 0.1f * r;
//   s->play();                                   // restarts when already playing
//   s->play_one_shot(kx::AudioClip::find("Shell"), 0.5f);  // layered, does not touch `clip`
//   kx::play_clip_at_point(kx::AudioClip::find("Boom"), pos, 1);  // a temporary source
//
// A source is playing from play() until its clip has played out in real time at its
// pitch (time scale 0 does not hold it), until stop(), or while paused not at all; a
// looping source plays until stopped. One-shots count as playing too, and stop() and
// pause() take them along. Muted sources go on playing silently. A source switched off
// (component or object) stops; with `playOnAwake` it plays its clip each time it is
// switched on, its creation included. Destroying a source ends its voices.
//
// Registered names: fields "clip" (by name), "volume", "pitch", "loop", "mute",
// "playOnAwake", "spatialBlend", "dopplerLevel", "minDistance", "maxDistance"; properties
// "isPlaying" (read-only) and "time"; operations "play", "stop", "pause", "unpause" and
// "play_one_shot" (clip name, optional volume scale).
#pragma once
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace kx {

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;  // 0 to 1
  float pitch = 1;   // playback speed: 2 plays twice as fast, 0 holds
  bool loop = false;
  bool mute = false;
  bool play_on_awake = true;
  float spatial_blend = 0;  // 0: flat, 1: fully positional
  float doppler_level = 1;
  float min_distance = 1;    // full volume within this distance
  float max_distance = 500;  // no further fall-off beyond this distance

  void play();
  void stop();
  void pause();
  void unpause();
  void play_one_shot(const AudioClip* c, float volume_scale = 1);
  bool is_playing() const;
  // Seconds into the clip of the main voice (kept while paused; 0 when stopped).
  float time() const;
  void set_time(float seconds);

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class AudioSystem;
  friend Object* play_clip_at_point(const AudioClip*, Vec3, float);
  void start_main();
  uint64_t voice_ = 0;
  bool remove_when_done_ = false;
};

// Plays a clip once at a world position through a new object "One shot audio" that
// removes itself when the clip has played out. Returns the object (null for no clip).
Object* play_clip_at_point(const AudioClip* clip, Vec3 position, float volume = 1);

}  // namespace kx
