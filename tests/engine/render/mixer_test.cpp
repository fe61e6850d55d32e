// The mixer plays voices as the audio system describes them: at their gain, pitch and
// loop, placed relative to the listener. Plain buffers, no sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/render/audio_mixer.h"

namespace kx {
namespace {

constexpr int kRate = 48000;

// A clip of constant level: what comes out is gain times level, easy to read.
std::shared_ptr<const WavData> flat_clip(float seconds, float level = 0.5f, int channels = 1) {
  auto w = std::make_shared<WavData>();
  w->sample_rate = kRate;
  w->channels = channels;
  w->frames = static_cast<size_t>(seconds * kRate);
  w->samples.assign(w->frames * static_cast<size_t>(channels), level);
  return w;
}

MixVoice voice(std::shared_ptr<const WavData> clip, uint64_t id = 1) {
  MixVoice v;
  v.id = id;
  v.samples = std::move(clip);
  return v;
}

// Mixes `seconds` and returns the interleaved stereo samples.
std::vector<float> mix(AudioMixer& m, float seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate) * 2);
  m.render(out.data(), out.size() / 2);
  return out;
}

float level_at(const std::vector<float>& s, float t, int channel = 0) {
  return s[static_cast<size_t>(t * kRate) * 2 + static_cast<size_t>(channel)];
}

TEST(AudioMixer, GainPitchAndLoopShapeWhatIsHeard) {
  struct Case {
    const char* what;
    float gain, pitch;
    bool loop, paused;
    float at;        // seconds into the mix
    float expected;  // left level there (the clip is 0.5 for 0.1 s)
  };
  for (const Case& c : {Case{"full gain", 1, 1, false, false, 0.05f, 0.5f},
                        Case{"half gain (volume times master volume)", 0.5f, 1, false, false, 0.05f, 0.25f},
                        Case{"muted voices play at gain 0", 0, 1, false, false, 0.05f, 0},
                        Case{"a clip that has played out is silent", 1, 1, false, false, 0.15f, 0},
                        Case{"pitch 2 plays it out in half the time", 1, 2, false, false, 0.07f, 0},
                        Case{"pitch 0.5 plays it for twice as long", 1, 0.5f, false, false, 0.15f, 0.5f},
                        Case{"a looping clip starts over", 1, 1, true, false, 0.25f, 0.5f},
                        Case{"a paused voice is silent", 1, 1, false, true, 0.05f, 0}}) {
    AudioMixer m(kRate);
    MixVoice v = voice(flat_clip(0.1f));
    v.gain = c.gain;
    v.pitch = c.pitch;
    v.loop = c.loop;
    v.paused = c.paused;
    m.update({v}, {});
    auto out = mix(m, 0.3f);
    EXPECT_NEAR(level_at(out, c.at), c.expected, 1e-4f) << c.what;
  }
}

TEST(AudioMixer, PositionalVoicesFallOffAndPan) {
  ListenerPose ears;  // at the origin, facing +Z: +X is to the right
  struct Case {
    const char* what;
    Vec3 where;
    float blend;
    float left, right;
  };
  const float s = 1.0f;  // equal-power pan keeps a centred voice at full level on both sides
  for (const Case& c :
       {Case{"inside min distance: full level", {0, 0, 0.5f}, 1, 0.5f * s, 0.5f * s},
        Case{"twice min distance: half", {0, 0, 2}, 1, 0.25f, 0.25f},
        Case{"beyond max distance: no further fall-off", {0, 0, 1000}, 1, 0.5f / 10, 0.5f / 10},
        Case{"flat voices ignore distance", {0, 0, 1000}, 0, 0.5f, 0.5f},
        Case{"hard right", {4, 0, 0}, 1, 0, 0.5f / 4}, Case{"hard left", {-4, 0, 0}, 1, 0.5f / 4, 0}}) {
    AudioMixer m(kRate);
    MixVoice v = voice(flat_clip(0.2f));
    v.spatial_blend = c.blend;
    v.min_distance = 1;
    v.max_distance = 10;
    v.world_position = c.where;
    m.update({v}, ears);
    auto out = mix(m, 0.05f);
    EXPECT_NEAR(level_at(out, 0.01f, 0), c.left, 1e-3f) << c.what << " (left)";
    EXPECT_NEAR(level_at(out, 0.01f, 1), c.right, 1e-3f) << c.what << " (right)";
  }
  // Turning the listener round swaps the sides.
  AudioMixer m(kRate);
  MixVoice v = voice(flat_clip(0.2f));
  v.spatial_blend = 1;
  v.world_position = {4, 0, 0};
  m.update({v}, {{0, 0, 0}, Quat::euler(0, 180, 0)});
  auto out = mix(m, 0.05f);
  EXPECT_GT(level_at(out, 0.01f, 0), 0.1f);
  EXPECT_NEAR(level_at(out, 0.01f, 1), 0, 1e-4f);
}

// Across frames: the mixer keeps its own cursor, follows a seek, and stops voices that
// the audio system no longer lists.
TEST(AudioMixer, FollowsVoicesFromFrameToFrame) {
  AudioMixer m(kRate);
  auto clip = flat_clip(2.0f);
  MixVoice v = voice(clip, 7);
  m.update({v}, {});
  mix(m, 0.1f);
  EXPECT_NEAR(m.cursor(7), 0.1, 1e-3);
  v.position = 0.11;  // the frame's own idea of the position drifts a little: keep the cursor
  m.update({v}, {});
  EXPECT_NEAR(m.cursor(7), 0.1, 1e-3);
  v.position = 1.5;  // a seek
  m.update({v}, {});
  EXPECT_NEAR(m.cursor(7), 1.5, 1e-3);
  m.update({}, {});
  EXPECT_LT(m.cursor(7), 0) << "a voice that ended still plays";
  EXPECT_EQ(level_at(mix(m, 0.05f), 0.01f), 0);
  // A 60 s looping clip whose sound is a 2 s loop: the voice's place is read around 2 s,
  // so the mixer does not jump back every frame.
  MixVoice music = voice(clip, 8);
  music.loop = true;
  music.position = 41.0;
  m.update({music}, {});
  EXPECT_NEAR(m.cursor(8), 1.0, 1e-3);
  mix(m, 0.1f);
  music.position = 41.1;
  m.update({music}, {});
  EXPECT_NEAR(m.cursor(8), 1.1, 1e-3);
}

TEST(AudioMixer, ManyLoudVoicesClipInsteadOfWrapping) {
  AudioMixer m(kRate);
  std::vector<MixVoice> vs;
  for (uint64_t i = 1; i <= 8; ++i) vs.push_back(voice(flat_clip(0.1f, 0.9f), i));
  m.update(vs, {});
  auto out = mix(m, 0.05f);
  EXPECT_EQ(level_at(out, 0.01f), 1.0f);
}

TEST(AudioMixer, StereoClipsKeepTheirSides) {
  AudioMixer m(kRate);
  auto w = std::make_shared<WavData>();
  w->sample_rate = 24000;  // resampled to the device rate
  w->channels = 2;
  w->frames = 2400;
  for (size_t i = 0; i < w->frames; ++i) w->samples.insert(w->samples.end(), {0.2f, -0.4f});
  m.update({voice(w)}, {});
  auto out = mix(m, 0.2f);
  EXPECT_NEAR(level_at(out, 0.05f, 0), 0.2f, 1e-5f);
  EXPECT_NEAR(level_at(out, 0.05f, 1), -0.4f, 1e-5f);
  EXPECT_NEAR(level_at(out, 0.09f, 0), 0.2f, 1e-5f) << "a 0.1 s clip at half the rate still lasts 0.1 s";
  EXPECT_EQ(level_at(out, 0.11f, 0), 0);
}

}  // namespace
}  // namespace kx

#include "engine/audio/audio_clip.h"
#include "engine/render/audio_output.h"

namespace kx {
namespace {

// Clips listed without a file of their own play the packaged sound of their name, and
// every packaged sound is a WAV file the mixer can read.
TEST(PackagedSounds, ClipsFindTheirSoundsAndEveryOneReads) {
  AudioClip gunshot;
  gunshot.name = "Gunshot";
  EXPECT_EQ(AudioOutput::sound_file(gunshot), content_dir() + "/sounds/Gunshot.wav");
  AudioClip none;
  none.name = "NoSuchSound";
  EXPECT_EQ(AudioOutput::sound_file(none), "");
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(content_dir() + "/sounds")) {
    if (entry.path().extension() != ".wav") continue;
    WavData w = read_wav(entry.path().string());
    EXPECT_GT(w.frames, 0u) << entry.path();
    ++read;
  }
  EXPECT_GE(read, 10);
}

}  // namespace
}  // namespace kx
