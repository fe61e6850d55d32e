/*
 * Turns the clip list in sounds.json into AudioClip objects and finds them by name. The first
 * find() reads the file through load_file(), which has parse() check the document and hands the
 * clips to the shared Catalogue. Later calls go straight to the Catalogue.
 */
#include "engine/audio/audio_clip.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/audio/wav.h"
#include "engine/core/content_reader.h"

namespace kx {

using json = nlohmann::json;

namespace {

bool& sounds_loaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

std::string AudioClip::file_path() const {
  return file.empty() ? std::string() : content_dir() + "/" + file;
}

std::vector<std::unique_ptr<AudioClip>> AudioClip::parse(const json& doc, const std::string& file,
                                                         const std::string& content_root) {
  LoadContext ctx(file);
  ContentReader r(ctx);
  r.object(doc, "a clip list: an object with \"clips\"");
  r.only_keys(doc, {"clips"});
  std::vector<std::unique_ptr<AudioClip>> out;
  r.member(doc, "clips", "the list of clips", [&](const json& clips) {
    r.each(clips, "a list of clips", [&](const json& c) {
      r.object(c, "a clip: an object with \"name\" and \"length\" or \"file\"");
      r.only_keys(c, {"name", "length", "file"});
      auto clip = std::make_unique<AudioClip>();
      clip->name = r.member(c, "name", "the clip's name", [&](const json& n) { return r.name(n); });
      for (auto& prev : out)
        if (prev->name == clip->name)
          r.fail_at("name", "a clip name not used before, found a second \"" + clip->name + "\"");
      // The file is read before the length because the branches below need to know whether there
      // is a WAV to measure. A length that is given wins, and the WAV is then not opened.
      if (const json* f = r.opt(c, "file")) clip->file = r.at("file", [&] { return r.content_path(*f); });
      if (const json* l = r.opt(c, "length")) {
        clip->length = r.at(
            "length", [&] { return static_cast<float>(r.number(*l, "a length in seconds, 0 or more", 0)); });
      } else if (clip->file.empty()) {
        r.fail("a \"length\" member, or a \"file\" holding a readable WAV file");
      } else {
        r.at("file", [&] {
          try {
            // The header is enough here: 72000 frames at 48000 Hz give 1.5 seconds.
            clip->length = static_cast<float>(read_wav(content_root + "/" + clip->file, true).length());
          } catch (const WavError& e) {
            r.fail(std::string("a readable WAV file when \"length\" is not given: ") + e.what());
          }
        });
      }
      out.push_back(std::move(clip));
    });
  });
  return out;
}

void AudioClip::load_file(const std::string& path, const std::string& content_root) {
  json doc = read_json_file(path);
  // parse() finishes before the first add, so a malformed list leaves the catalogue as it was.
  for (auto& c : parse(doc, path, content_root)) Catalogue<AudioClip>::get().add(std::move(c));
}

const AudioClip* AudioClip::find(std::string_view name) {
  if (!sounds_loaded()) {
    std::string path = content_dir() + "/sounds.json";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) load_file(path, content_dir());
    // Set only after loading, so a LoadError leaves it false and the next find() reads the file
    // again. A missing file sets it too and is not looked for twice.
    sounds_loaded() = true;
  }
  return Catalogue<AudioClip>::get().find(name);
}

}  // namespace kx
