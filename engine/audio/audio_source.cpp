/*
 * Plays clips by handing Voice records to the AudioSystem, which owns them and moves them on. A
 * source keeps just the id of its main voice, so time() and set_time() look that voice up on each
 * call, while stop(), pause() and is_playing() go by source and so include one-shots. The end of
 * the file registers the fields and operations for use by name.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace kx {

// Replaces the main voice: the old one is stopped first, so playing again restarts the clip
// instead of layering it. With no clip set it returns before that, and a voice already running
// goes on. It does not check that the source is enabled; play() does that for its callers.
void AudioSource::start_main() {
  auto* sys = system<AudioSystem>();
  if (!sys || !clip) return;
  sys->stop(voice_);
  Voice v;
  v.source = Handle<AudioSource>(this);
  v.clip = clip;
  v.volume = volume;
  v.pitch = pitch;
  v.loop = loop;
  v.mute = mute;
  v.spatial_blend = spatial_blend;
  v.doppler_level = doppler_level;
  v.min_distance = min_distance;
  v.max_distance = max_distance;
  v.world_position = transform().position();
  voice_ = sys->start(std::move(v));
}

void AudioSource::play() {
  if (!is_active_and_enabled()) {
    log_warning("AudioSource on " + object().path() + " cannot play while it is switched off");
    return;
  }
  start_main();
}

void AudioSource::stop() {
  if (auto* sys = system<AudioSystem>()) sys->stop_all_of(this);
  voice_ = 0;
}

void AudioSource::pause() {
  if (auto* sys = system<AudioSystem>()) sys->set_paused_all_of(this, true);
}

void AudioSource::unpause() {
  if (auto* sys = system<AudioSystem>()) sys->set_paused_all_of(this, false);
}

// The new voice's id is not kept, so one-shots overlap freely and time() does not see them. Fields
// not copied here, such as the distances, are filled in by AudioSystem::late().
void AudioSource::play_one_shot(const AudioClip* c, float volume_scale) {
  auto* sys = system<AudioSystem>();
  if (!sys || !c) return;
  if (!is_active_and_enabled()) {
    log_warning("AudioSource on " + object().path() + " cannot play while it is switched off");
    return;
  }
  Voice v;
  v.source = Handle<AudioSource>(this);
  v.clip = c;
  v.one_shot = true;
  // Only negative scales are cut off. A scale above 1 can lift a quiet source: volume 0.4 with
  // scale 2 gives 0.8, and Voice::gain() limits the result to 1.
  v.volume_scale = std::max(0.0f, volume_scale);
  v.volume = volume * v.volume_scale;
  v.pitch = pitch;
  v.mute = mute;
  v.world_position = transform().position();
  sys->start(std::move(v));
}

bool AudioSource::is_playing() const {
  auto* sys = system<AudioSystem>();
  return sys && sys->any_playing_of(this);
}

float AudioSource::time() const {
  auto* sys = system<AudioSystem>();
  // Once the voice has played out, voice_ still holds its old id; the lookup then finds nothing
  // and the time reads 0.
  const Voice* v = sys ? sys->find(voice_) : nullptr;
  return v ? static_cast<float>(v->position) : 0.0f;
}

void AudioSource::set_time(float seconds) {
  auto* sys = system<AudioSystem>();
  if (Voice* v = sys ? sys->find(voice_) : nullptr)
    v->position = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(v->clip->length));
}

void AudioSource::on_enable() {
  if (play_on_awake && clip) start_main();
}

void AudioSource::on_disable() {
  stop();
}

void AudioSource::on_destroy() {
  stop();
}

Object* play_clip_at_point(const AudioClip* clip, Vec3 position, float volume) {
  if (!clip || !Engine::exists()) return nullptr;
  Object* o = Engine::get().create_object("One shot audio");
  o->transform().set_position(position);
  // The clip is still null at this point, so playOnAwake has nothing to start. The voice is
  // started by hand once all the settings are in place.
  auto* s = o->add_component<AudioSource>();
  s->clip = clip;
  s->volume = volume;
  s->spatial_blend = 1;
  s->remove_when_done_ = true;
  s->start_main();
  return o;
}

namespace {

template <class F>
void add_op(TypeBuilder<AudioSource>& t, std::string name, int min_args, int max_args, F f) {
  OpInfo o;
  o.name = std::move(name);
  o.min_args = min_args;
  o.max_args = max_args;
  o.call = [f](Component* c, std::span<const Value> a) -> Value {
    f(*static_cast<AudioSource*>(c), a);
    return {};
  };
  t.info().ops.push_back(std::move(o));
}

// A none value gives null, which play_one_shot() ignores. An unknown name throws, so a misspelt
// clip is reported instead of staying silent.
const AudioClip* clip_named(const Value& v) {
  if (v.is_none()) return nullptr;
  const AudioClip* c = AudioClip::find(v.as_string());
  if (!c) throw ValueError("no audio clip named \"" + v.as_string() + "\"");
  return c;
}

}  // namespace

KX_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("mute", &AudioSource::mute);
  t.field("playOnAwake", &AudioSource::play_on_awake);
  t.field("spatialBlend", &AudioSource::spatial_blend);
  t.field("dopplerLevel", &AudioSource::doppler_level);
  t.field("minDistance", &AudioSource::min_distance);
  t.field("maxDistance", &AudioSource::max_distance);
  t.property("isPlaying", &AudioSource::is_playing);
  t.property("time", &AudioSource::time, &AudioSource::set_time);
  t.op("play", &AudioSource::play);
  t.op("stop", &AudioSource::stop);
  t.op("pause", &AudioSource::pause);
  t.op("unpause", &AudioSource::unpause);
  add_op(t, "play_one_shot", 1, 2, [](AudioSource& s, std::span<const Value> a) {
    s.play_one_shot(clip_named(a[0]), a.size() > 1 ? static_cast<float>(a[1].as_number()) : 1.0f);
  });
}

}  // namespace kx
