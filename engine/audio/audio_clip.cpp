#include "engine/audio/audio_clip.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/audio/wav.h"
#include "engine/core/scene.h"

namespace kx {

using json = nlohmann::json;

namespace {

// A clip's file must stay inside the content folder, whatever the clip list says.
bool contained_path(const std::string& p) {
  if (p.empty() || p.find('\0') != std::string::npos) return false;
  std::filesystem::path path(p);
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  for (auto& part : path)
    if (part == "..") return false;
  return true;
}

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
  if (!doc.is_object()) ctx.fail("a clip list: an object with \"clips\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "clips") {
      ctx.push(it.key());
      ctx.fail("only the key \"clips\", found unknown key \"" + it.key() + "\"");
    }
  auto clips_it = doc.find("clips");
  if (clips_it == doc.end()) ctx.fail("a \"clips\" member: the list of clips");
  ctx.push("clips");
  if (!clips_it->is_array()) ctx.fail("a list of clips");
  std::vector<std::unique_ptr<AudioClip>> out;
  for (size_t i = 0; i < clips_it->size(); ++i) {
    const json& c = (*clips_it)[i];
    ctx.push(i);
    if (!c.is_object()) ctx.fail("a clip: an object with \"name\" and \"length\" or \"file\"");
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "name" && it.key() != "length" && it.key() != "file") {
        ctx.push(it.key());
        ctx.fail("one of the keys \"name\", \"length\", \"file\", found unknown key \"" + it.key() + "\"");
      }
    auto clip = std::make_unique<AudioClip>();
    auto n = c.find("name");
    if (n == c.end()) ctx.fail("a \"name\" member: the clip's name");
    ctx.push("name");
    if (!n->is_string() || n->get<std::string>().empty()) ctx.fail("a non-empty name string");
    clip->name = n->get<std::string>();
    for (auto& prev : out)
      if (prev->name == clip->name)
        ctx.fail("a clip name not used before, found a second \"" + clip->name + "\"");
    ctx.pop();
    if (auto f = c.find("file"); f != c.end()) {
      ctx.push("file");
      if (!f->is_string()) ctx.fail("a path string below the content folder");
      if (!contained_path(f->get<std::string>()))
        ctx.fail("a relative path below the content folder (no absolute path, no \"..\"), found \"" +
                 f->get<std::string>() + "\"");
      clip->file = f->get<std::string>();
      ctx.pop();
    }
    if (auto l = c.find("length"); l != c.end()) {
      ctx.push("length");
      if (!l->is_number() || l->get<double>() < 0) ctx.fail("a length in seconds, 0 or more");
      clip->length = l->get<float>();
      ctx.pop();
    } else if (clip->file.empty()) {
      ctx.fail("a \"length\" member, or a \"file\" holding a readable WAV file");
    } else {
      ctx.push("file");
      try {
        clip->length = static_cast<float>(read_wav(content_root + "/" + clip->file, true).length());
      } catch (const WavError& e) {
        ctx.fail(std::string("a readable WAV file when \"length\" is not given: ") + e.what());
      }
      ctx.pop();
    }
    out.push_back(std::move(clip));
    ctx.pop();
  }
  return out;
}

void AudioClip::load_file(const std::string& path, const std::string& content_root) {
  json doc = SceneLoader::read_json(path);
  for (auto& c : parse(doc, path, content_root)) Catalogue<AudioClip>::get().add(std::move(c));
}

const AudioClip* AudioClip::find(std::string_view name) {
  if (!sounds_loaded()) {
    std::string path = content_dir() + "/sounds.json";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) load_file(path, content_dir());
    sounds_loaded() = true;
  }
  return Catalogue<AudioClip>::get().find(name);
}

}  // namespace kx
