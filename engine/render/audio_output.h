// The window's sound: an SDL2 audio device fed by an AudioMixer, and the clip samples it
// plays. Each frame `update()` passes the running engine's voices and listener to the
// mixer. Clip files load on a worker thread; a voice whose clip is still loading starts
// silent and is heard from where it has got to once the samples arrive.
//
// A clip's sound is its file (AudioClip::file), else the packaged sound
// content/sounds/<clip name>.wav when there is one; a clip with neither is silent.
#pragma once
#include <future>
#include <map>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "engine/render/audio_mixer.h"

namespace kx {

struct AudioClip;

class AudioOutput {
 public:
  // Opens the default device; when none can be opened, logs why and plays nothing.
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool is_open() const { return device_ != 0; }
  void update();
  AudioMixer& mixer() { return mixer_; }

  // The file that holds a clip's sound, or "" when it has none.
  static std::string sound_file(const AudioClip& clip);

 private:
  std::shared_ptr<const WavData> samples(const AudioClip* clip);
  static void callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  AudioMixer mixer_;
  std::map<std::string, std::shared_ptr<const WavData>> loaded_;
  std::map<std::string, std::future<std::shared_ptr<const WavData>>> loading_;
};

}  // namespace kx
