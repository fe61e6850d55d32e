/*
 * Connects the engine's voices to an SDL playback device. update() collects the voices, their
 * samples and the listener's pose and hands them to the mixer, while SDL's audio thread pulls
 * sound from that mixer through callback(); the mixer's mutex is where the two meet. Loader
 * threads touch neither map and deliver their results through futures.
 */
#include "engine/render/audio_output.h"

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/camera.h"

namespace kx {

namespace {
constexpr int kRate = 48000;
// Frames per device buffer: about 21 ms at 48 kHz, short enough that a shot is heard with
// its frame, long enough that a busy frame does not starve the device.
constexpr int kBufferFrames = 1024;
}  // namespace

// On either failure device_ stays 0, which is what is_open() and the destructor test. A failed
// open gives back the subsystem here, since the destructor will not.
AudioOutput::AudioOutput() : mixer_(kRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_warning(std::string("audio: no sound (") + SDL_GetError() + ")");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  // The final 0 allows no format changes, so SDL converts for the hardware and the callback keeps
  // getting the stereo floats at kRate that the mixer writes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    log_warning(std::string("audio: no sound device (") + SDL_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens devices paused; the callback starts running from here.
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_) {
    // Closing comes first: it ends the callbacks, which use mixer_ through `this`.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  for (auto& [k, f] : loading_) f.wait();
}

void AudioOutput::callback(void* self, Uint8* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  // `len` is in bytes, and a stereo frame takes 8: 8192 bytes are 1024 frames.
  out->mixer_.render(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
}

std::string AudioOutput::sound_file(const AudioClip& clip) {
  std::string f = clip.file_path();
  if (!f.empty()) return f;
  std::string packaged = content_dir() + "/sounds/" + clip.name + ".wav";
  return std::filesystem::exists(packaged) ? packaged : "";
}

std::shared_ptr<const WavData> AudioOutput::samples(const AudioClip* clip) {
  if (!clip) return nullptr;
  std::string path = sound_file(*clip);
  if (path.empty()) return nullptr;
  // A null entry counts as loaded too, so a file that failed is neither read nor reported again.
  if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
  auto it = loading_.find(path);
  if (it == loading_.end()) {
    loading_.emplace(path, std::async(std::launch::async, [path]() -> std::shared_ptr<const WavData> {
                       try {
                         return std::make_shared<WavData>(read_wav(path));
                       } catch (const std::exception& e) {
                         return std::make_shared<WavData>();  // reported on arrival
                       }
                     }));
    return nullptr;
  }
  // A zero wait only polls, so the frame never stalls on a file.
  if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  // get() leaves the future empty, so its entry is erased before a later call could poll it.
  auto data = it->second.get();
  loading_.erase(it);
  if (data->samples.empty()) {
    log_warning("audio: clip " + clip->name + ": " + path + " cannot be played");
    data = nullptr;
  }
  loaded_[path] = data;
  return data;
}

void AudioOutput::update() {
  auto* sys = system<AudioSystem>();
  if (!sys) return;
  ListenerPose pose;
  const Transform* ears = nullptr;
  if (AudioListener* l = sys->listener())
    ears = &l->transform();
  else if (Camera* c = Camera::main())
    ears = &c->transform();
  if (ears) pose = {ears->position(), ears->rotation()};
  std::vector<MixVoice> voices;
  voices.reserve(sys->voices().size());
  for (const Voice& v : sys->voices()) {
    MixVoice m;
    m.id = v.id;
    // A voice is passed on even with null samples. When they arrive, the mixer sees a different
    // pointer and starts its cursor at the voice's current position.
    m.samples = samples(v.clip);
    m.position = v.position;
    m.gain = v.gain();
    m.pitch = v.pitch;
    m.loop = v.loop;
    m.paused = v.paused;
    m.spatial_blend = v.spatial_blend;
    m.min_distance = v.min_distance;
    m.max_distance = v.max_distance;
    m.world_position = v.world_position;
    voices.push_back(std::move(m));
  }
  mixer_.update(std::move(voices), pose);
}

}  // namespace kx
