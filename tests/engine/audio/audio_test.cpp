/*
 * Plays clips on a running engine and steps its clock to see when sounds start, move on and end. A
 * source is what a test controls, and the audio system holds the voices it gives rise to, so the
 * tests compare the source's own answers with the voice list after advancing frames or seconds.
 * The playback clips carry a name and a length but no sound file, so length alone settles when
 * they end. The later tests hand clip lists to the parser and write small WAV files for it to
 * measure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "tests/content_faults.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// The catalogue is searched first, so the length counts only when the name is new: clip("one", 1)
// followed by clip("one", 2) still gives the one-second clip. A test that needs another length
// needs another name.
const AudioClip* clip(const std::string& name, float length) {
  auto& cat = Catalogue<AudioClip>::get();
  std::string key = "test/" + name;
  if (auto* c = cat.find(key)) return c;
  auto c = std::make_unique<AudioClip>();
  c->name = key;
  c->length = length;
  return &cat.add(std::move(c));
}

class AudioTest : public testing::EngineTest {
 protected:
  AudioSystem& audio() { return *system<AudioSystem>(); }
  // The object is switched off while the component is added, so clip and play_on_awake are already
  // set when the source is enabled. On an active object the component would be enabled inside
  // add_component, before either field had its value.
  AudioSource* source(const AudioClip* c, bool play_on_awake = false) {
    Object* o = eng().create_object("Speaker");
    o->set_active(false);
    auto* s = o->add_component<AudioSource>();
    s->clip = c;
    s->play_on_awake = play_on_awake;
    o->set_active(true);
    return s;
  }
  // One source can own several voices, its clip's and one for each one-shot still sounding, so
  // they are counted by owner and not looked up singly.
  size_t voices_of(const AudioSource* s) {
    size_t n = 0;
    for (auto& v : audio().voices())
      if (v.source.get() == s) ++n;
    return n;
  }
};

TEST_F(AudioTest, PlayPauseUnpauseStop) {
  AudioSource* s = source(clip("one", 1.0f));
  EXPECT_FALSE(s->is_playing());
  s->play();
  EXPECT_TRUE(s->is_playing());
  seconds(0.5);
  EXPECT_TRUE(s->is_playing());
  // Time moves in whole frames, so the position can be off by part of one; 0.02 is slightly more
  // than a frame of 1/60 s.
  EXPECT_NEAR(s->time(), 0.5, 0.02);

  // A paused source reports that it is not playing but keeps its position. Stop, further down,
  // differs in that it returns the position to 0 and gives up the voice.
  s->pause();
  EXPECT_FALSE(s->is_playing());
  float t = s->time();
  seconds(2);
  EXPECT_FLOAT_EQ(s->time(), t);  // a paused clip does not run out

  s->unpause();
  EXPECT_TRUE(s->is_playing());
  // About 0.5 s had played before the pause, so this reaches 0.8 s of a one-second clip. Had the
  // two paused seconds counted, the clip would be over.
  seconds(0.3);
  EXPECT_TRUE(s->is_playing());
  s->stop();
  EXPECT_FALSE(s->is_playing());
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_EQ(voices_of(s), 0u);
}

TEST_F(AudioTest, PlayWhilePlayingRestarts) {
  AudioSource* s = source(clip("one", 1.0f));
  s->play();
  seconds(0.8);
  s->play();
  EXPECT_EQ(voices_of(s), 1u);
  // Had the second play been ignored, 0.8 + 0.5 = 1.3 s would be past the end. Still playing at
  // 0.5 shows that the clip began again, and the single voice shows that the first pass was
  // replaced and not layered.
  seconds(0.5);
  EXPECT_TRUE(s->is_playing());
  EXPECT_NEAR(s->time(), 0.5, 0.02);
}

TEST_F(AudioTest, PlayingEndsWhenTheClipHasPlayedOutAtItsPitch) {
  struct Case {
    float pitch, still_playing_at, stopped_at;
  };
  // A clip lasts its length divided by its pitch: one second takes 1 s at pitch 1, 0.5 s at pitch
  // 2 and 2 s at pitch 0.5. The two times of a row lie just before and just after that end.
  for (auto c : {Case{1, 0.9f, 1.1f}, Case{2, 0.45f, 0.55f}, Case{0.5f, 1.9f, 2.1f}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = source(clip("one", 1.0f));
    s->pitch = c.pitch;
    s->play();
    seconds(c.still_playing_at);
    EXPECT_TRUE(s->is_playing());
    seconds(c.stopped_at - c.still_playing_at);
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(voices_of(s), 0u);
    s->object().destroy();
    // Destruction waits for the end of a frame, so this clears the speaker away before the next
    // row makes its own.
    frames(1);
  }
}

TEST_F(AudioTest, AtTimeScaleZeroAPlayingClipStillEndsInRealTime) {
  AudioSource* s = source(clip("one", 1.0f));
  // Game time stands still from here on, yet 0.9 + 0.2 = 1.1 s of real time must finish the
  // one-second clip. A voice driven by game time would hang for as long as the scale stays at 0.
  set_time_scale(0);
  s->play();
  seconds(0.9);
  EXPECT_TRUE(s->is_playing());
  seconds(0.2);
  EXPECT_FALSE(s->is_playing());
  EXPECT_DOUBLE_EQ(game_time(), 0.0);
}

TEST_F(AudioTest, LoopingPlaysOnAndWrapsItsTime) {
  AudioSource* s = source(clip("one", 1.0f));
  s->loop = true;
  s->play();
  // Two full passes and half of a third: 2.5 s wraps to a position of 0.5.
  seconds(2.5);
  EXPECT_TRUE(s->is_playing());
  EXPECT_NEAR(s->time(), 0.5, 0.02);
  // Clearing loop lets the current pass finish.
  s->loop = false;
  // The third pass stood at 0.5, so 0.6 s more crosses its end at 1.0, and with loop off no fourth
  // pass follows.
  seconds(0.6);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, MutedSourceKeepsPlayingSilently) {
  AudioSource* s = source(clip("one", 1.0f));
  s->mute = true;
  s->play();
  frames(2);
  ASSERT_EQ(voices_of(s), 1u);
  // Index 0 is this source's voice because it is the only one, as the count above has just made
  // sure.
  EXPECT_FLOAT_EQ(audio().voices()[0].gain(), 0);
  seconds(0.8);
  EXPECT_TRUE(s->is_playing());
  s->mute = false;
  frames(1);
  EXPECT_GT(audio().voices()[0].gain(), 0);
  // The muted time counts as played: 0.8 s muted and 0.3 s audible add up to more than the clip's
  // second, so it ends here. A clip held back while muted would still have most of its length to
  // go.
  seconds(0.3);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenTheSourceIsSwitchedOn) {
  AudioSource* on = source(clip("one", 1.0f), true);
  AudioSource* off = source(clip("one", 1.0f), false);
  EXPECT_TRUE(on->is_playing());
  EXPECT_FALSE(off->is_playing());
  // Switching off stops; switching on again plays from the start.
  seconds(0.5);
  on->object().set_active(false);
  EXPECT_FALSE(on->is_playing());
  on->object().set_active(true);
  EXPECT_TRUE(on->is_playing());
  // Exactly 0, with no tolerance, because no frame has run since the object was switched on again.
  EXPECT_FLOAT_EQ(on->time(), 0);
}

TEST_F(AudioTest, SwitchedOffSourceDoesNotPlay) {
  AudioSource* s = source(clip("one", 1.0f));
  // Only the component is disabled here; its object stays active. Both ways of playing must then
  // do nothing, and the empty voice list rules out a voice that is merely held back.
  s->set_enabled(false);
  s->play();
  s->play_one_shot(clip("one", 1.0f));
  EXPECT_FALSE(s->is_playing());
  EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, OneShotsLayerOverTheSourceWithoutChangingItsClip) {
  const AudioClip* music = clip("long", 3.0f);
  const AudioClip* shot = clip("short", 0.5f);
  AudioSource* s = source(music);
  s->volume = 0.8f;
  // Nothing but this one-shot is sounding yet, and that is enough for the source to count as
  // playing while its clip field stays untouched.
  s->play_one_shot(shot, 0.5f);
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(s->clip, music);
  s->play();
  s->play_one_shot(shot);
  EXPECT_EQ(voices_of(s), 3u);
  frames(1);
  int one_shots = 0;
  for (auto& v : audio().voices())
    if (v.one_shot) {
      ++one_shots;
      EXPECT_EQ(v.clip, shot);
      EXPECT_FALSE(v.loop);
    }
  EXPECT_EQ(one_shots, 2);
  // The first one-shot was started before the clip, so its voice is at index 0: 0.8 * 0.5 = 0.4.
  // The later one was given no scale.
  EXPECT_FLOAT_EQ(audio().voices()[0].volume, 0.4f);  // source volume times the scale
  seconds(0.6);
  EXPECT_EQ(voices_of(s), 1u);  // the one-shots are over, the clip plays on
  // Stop takes one-shots along.
  s->play_one_shot(shot);
  s->stop();
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(voices_of(s), 0u);
}

TEST_F(AudioTest, OneShotAloneCountsAsPlayingUntilItEnds) {
  // A source without a clip can still carry one-shots, so is_playing must not depend on the clip
  // field being set.
  AudioSource* s = source(nullptr);
  s->play();  // no clip: nothing
  EXPECT_FALSE(s->is_playing());
  s->play_one_shot(clip("short", 0.5f));
  seconds(0.4);
  EXPECT_TRUE(s->is_playing());
  seconds(0.2);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, ClipAtPointPlaysOnceAndRemovesItsObject) {
  // The object removes itself when the clip is over, so it is held by a handle, which then reads
  // as none; a plain pointer would be left dangling.
  Handle<Object> o(play_clip_at_point(clip("short", 0.5f), Vec3{1, 2, 3}, 0.7f));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->transform().position(), (Vec3{1, 2, 3}));
  frames(1);
  ASSERT_EQ(audio().voices().size(), 1u);
  // This reference points into the voice list and is good only until time moves on, since the
  // voice is gone from the list by the end of the test.
  const Voice& v = audio().voices()[0];
  EXPECT_FLOAT_EQ(v.volume, 0.7f);
  EXPECT_FLOAT_EQ(v.spatial_blend, 1);
  EXPECT_EQ(v.world_position, (Vec3{1, 2, 3}));
  seconds(0.4);
  EXPECT_TRUE(o);
  seconds(0.2);
  EXPECT_FALSE(o);
  EXPECT_TRUE(audio().voices().empty());
  EXPECT_EQ(play_clip_at_point(nullptr, Vec3{}, 1), nullptr);
}

TEST_F(AudioTest, ClipAtPointEndsInRealTimeWhenPaused) {
  Handle<Object> o(play_clip_at_point(clip("short", 0.5f), Vec3{}, 1));
  set_time_scale(0);
  // The time scale is 0, so the removal has to follow real time too: 0.6 s is past the 0.5 s clip.
  seconds(0.6);
  EXPECT_FALSE(o);
}

TEST_F(AudioTest, DestroyingTheSourceEndsItsVoices) {
  AudioSource* s = source(clip("one", 1.0f));
  // A looping voice never runs out by itself and the one-shot has half a second to go, so after a
  // single frame only the destruction can have emptied the list.
  s->loop = true;
  s->play();
  s->play_one_shot(clip("short", 0.5f));
  s->object().destroy();
  frames(1);
  EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, VoicesFollowTheSource) {
  AudioSource* s = source(clip("one", 1.0f));
  s->volume = 0.5f;
  s->pitch = 1.5f;
  s->spatial_blend = 1;
  s->min_distance = 15;
  s->max_distance = 20;
  s->play();
  // Position and volume change after play, so the voice must pick them up again while it sounds;
  // values copied once at the start would leave volume at 0.5.
  s->transform().set_position({4, 0, 2});
  s->volume = 0.25f;
  frames(1);
  const Voice& v = audio().voices()[0];
  EXPECT_EQ(v.world_position, (Vec3{4, 0, 2}));
  EXPECT_FLOAT_EQ(v.volume, 0.25f);
  EXPECT_FLOAT_EQ(v.pitch, 1.5f);
  EXPECT_FLOAT_EQ(v.min_distance, 15);
  EXPECT_FLOAT_EQ(v.max_distance, 20);
}

TEST_F(AudioTest, MasterVolumeScalesEveryVoiceAndIsClamped) {
  EXPECT_FLOAT_EQ(master_volume(), 1);
  AudioSource* s = source(clip("one", 1.0f));
  s->volume = 0.5f;
  s->play();
  set_master_volume(0.5f);
  EXPECT_FLOAT_EQ(master_volume(), 0.5f);
  // Source volume times master volume: 0.5 * 0.5 = 0.25. No frame runs between the setter and this
  // read, so the change has to show at once.
  EXPECT_FLOAT_EQ(audio().voices()[0].gain(), 0.25f);
  set_master_volume(0);
  EXPECT_FLOAT_EQ(audio().voices()[0].gain(), 0);
  EXPECT_TRUE(s->is_playing());  // silence is not stopping
  // Values outside 0 to 1 are held to the nearer end: 3 becomes 1 and -1 becomes 0.
  set_master_volume(3);
  EXPECT_FLOAT_EQ(master_volume(), 1);
  set_master_volume(-1);
  EXPECT_FLOAT_EQ(master_volume(), 0);
  // A new run starts with sound on.
  engine_.reset();
  // The old engine is gone before this one is built; assigning directly would build the second
  // while the first still lived. The volume was left at 0 above, so reading 1 shows that it was
  // reset and not carried over. The source belonged to the old engine and must not be used past
  // this point.
  engine_ = std::make_unique<Engine>();
  EXPECT_FLOAT_EQ(master_volume(), 1);
}

TEST_F(AudioTest, ListenerIsTheFirstActiveOne) {
  // With no listener in the scene the answer is null, so whoever asks has to allow for that.
  EXPECT_EQ(audio().listener(), nullptr);
  Object* cam = eng().create_object("Camera");
  auto* l = cam->add_component<AudioListener>();
  EXPECT_EQ(audio().listener(), l);
}

TEST_F(AudioTest, ScenarioNamesReadAndWrite) {
  AudioSource* s = source(clip("one", 1.0f));
  // Reads a field by name through the type's field table. An unknown name is reported and gives an
  // empty value, so the test carries on instead of following a null pointer.
  auto read = [&](const char* n) {
    const FieldInfo* f = s->type()->find_any_field(n);
    EXPECT_NE(f, nullptr) << n;
    return f ? f->read(static_cast<Component*>(s)) : Value{};
  };
  EXPECT_EQ(read("isPlaying"), Value::of(false));
  EXPECT_EQ(read("clip"), Value::of("test/one"));
  s->type()->find_any_field("pitch")->write(static_cast<Component*>(s), Value::of(2.0));
  s->type()->find_any_field("loop")->write(static_cast<Component*>(s), Value::of(true));
  call_op(*s, *s->type()->find_op("play"), {});
  EXPECT_EQ(read("isPlaying"), Value::of(true));
  EXPECT_EQ(read("pitch"), Value::of(2.0));
  EXPECT_EQ(read("loop"), Value::of(true));
  EXPECT_EQ(read("mute"), Value::of(false));
  EXPECT_EQ(read("volume"), Value::of(1.0));
}

// ---- the clip list -------------------------------------------------------------------

std::string write_wav(const std::string& path, int rate, int channels, int frames) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // Two bytes a sample: 12000 frames of 2 channels make 48000 bytes.
  uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header adds 36.
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(data);
  // Even samples are -16384 and odd ones 16384, so in a stereo file the left channel reads as -0.5
  // and the right as 0.5 once divided by 32768.
  for (int i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>(i % 2 ? 16384 : -16384));
  return path;
}

// The folder is not emptied between tests, so each test writes the files it needs. Nothing may
// create sounds/missing.wav there, since one row below depends on its absence.
std::string temp_content() {
  std::string dir = std::string(KX_BINARY_DIR) + "/test_audio_content";
  std::filesystem::create_directories(dir + "/sounds");
  return dir;
}

TEST(AudioClipList, LengthComesFromTheWavFileWhenNotGiven) {
  std::string root = temp_content();
  write_wav(root + "/sounds/beep.wav", 8000, 2, 12000);
  auto clips = AudioClip::parse(nlohmann::json::parse(R"({"clips": [
      {"name": "Beep", "file": "sounds/beep.wav"},
      {"name": "Given", "file": "sounds/beep.wav", "length": 0.25},
      {"name": "Silent", "length": 2}]})"),
                                "sounds.json", root);
  ASSERT_EQ(clips.size(), 3u);
  // 12000 frames at 8000 a second last 1.5 s. The next clip names the same file but gives its own
  // length, and that one wins.
  EXPECT_FLOAT_EQ(clips[0]->length, 1.5f);
  EXPECT_FLOAT_EQ(clips[1]->length, 0.25f);
  EXPECT_EQ(clips[2]->file, "");

  WavData w = read_wav(root + "/sounds/beep.wav");
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.frames, 12000u);
  ASSERT_EQ(w.samples.size(), 24000u);
  EXPECT_FLOAT_EQ(w.samples[0], -0.5f);
  EXPECT_FLOAT_EQ(w.samples[1], 0.5f);
}

TEST(AudioClipList, MalformedListsNameTheValueAndWhatWasExpected) {
  std::string root = temp_content();
  { std::ofstream(root + "/sounds/junk.wav") << "not a sound"; }
  struct Case {
    const char* doc;
    const char* pointer;
    const char* says;
  };
  // A missing key is reported at the object that lacks it, a bad value or an unknown key at its
  // own pointer. The last two rows give a length, so the file need not be measured, and its path
  // is refused all the same.
  const Case cases[] = {
      {"[]", "", "a clip list"},
      {R"({"sounds": []})", "/sounds", "unknown key \"sounds\""},
      {R"({})", "", "\"clips\""},
      {R"({"clips": {}})", "/clips", "a list of clips"},
      {R"({"clips": [3]})", "/clips/0", "a clip"},
      {R"({"clips": [{"length": 1}]})", "/clips/0", "\"name\""},
      {R"({"clips": [{"name": "", "length": 1}]})", "/clips/0/name", "non-empty"},
      {R"({"clips": [{"name": "A", "length": 1}, {"name": "A", "length": 2}]})", "/clips/1/name",
       "second \"A\""},
      {R"({"clips": [{"name": "A", "length": -1}]})", "/clips/0/length", "0 or more"},
      {R"({"clips": [{"name": "A", "length": "1"}]})", "/clips/0/length", "length in seconds"},
      {R"({"clips": [{"name": "A", "length": 1, "volume": 1}]})", "/clips/0/volume",
       "unknown key \"volume\""},
      {R"({"clips": [{"name": "A"}]})", "/clips/0", "\"length\""},
      {R"({"clips": [{"name": "A", "file": "sounds/missing.wav"}]})", "/clips/0/file", "readable WAV"},
      {R"({"clips": [{"name": "A", "file": "sounds/junk.wav"}]})", "/clips/0/file", "readable WAV"},
      {R"({"clips": [{"name": "A", "length": 1, "file": "../../etc/passwd"}]})", "/clips/0/file",
       "no \"..\""},
      {R"({"clips": [{"name": "A", "length": 1, "file": "/etc/passwd"}]})", "/clips/0/file",
       "no absolute path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    try {
      AudioClip::parse(nlohmann::json::parse(c.doc), "sounds.json", root);
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file, "sounds.json");
      EXPECT_EQ(e.pointer, c.pointer);
      EXPECT_NE(e.expected.find(c.says), std::string::npos) << e.expected;
    }
  }
}

// Read from its file, a clip list is refused through the one strict content reader.
TEST_F(AudioTest, ABrokenClipFileNamesTheFilePointerAndExpectation) {
  // A key written twice can be seen only in the text, because a parsed document no longer holds
  // both. These rows therefore go through load_file and not through parse.
  const testing::ContentFault rows[] = {
      {"key twice", R"({"clips": [{"name": "A", "length": 1, "length": 2}]})", "/clips/0/length",
       "a second \"length\""},
      {"malformed JSON", R"({"clips": [)", "", "valid JSON"},
      {"a negative length", R"({"clips": [{"name": "A", "length": -1}]})", "/clips/0/length", "0 or more"},
  };
  for (const testing::ContentFault& r : rows) {
    std::string path = temp_file("sounds.json");
    testing::expect_content_fault(r, path, [&] { AudioClip::load_file(path, data_dir_); });
  }
}

TEST(AudioClipList, ShippedListLoads) {
  EXPECT_NO_THROW(AudioClip::find("anything"));
  EXPECT_FALSE(Catalogue<AudioClip>::get().items().empty());
}

}  // namespace
}  // namespace kx
