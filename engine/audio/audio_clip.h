// Audio clips: named sounds, listed in content/sounds.json.
//
//   {"clips": [{"name": "Gunshot", "length": 0.6, "file": "sounds/gunshot.wav"},
//              {"name": "Rotor", "file": "sounds/rotor.wav"},
//              {"name": "Click", "length": 0.1}]}
//
// "length" is in seconds. "file" is a path below the content folder (no absolute path, no
// ".."). A clip without a length takes the length of its file, which must then be a WAV
// file that can be read. Loading is strict: an unknown key, a value of the wrong kind, a
// duplicate name or a missing length throws LoadError naming the file and JSON pointer.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"

namespace kx {

struct AudioClip : Asset {
  static constexpr const char* kKind = "audio clip";

  float length = 0;  // seconds
  std::string file;  // below the content folder; may be empty

  // The sound file's full path, or "" when the clip has none.
  std::string file_path() const;

  // The clip of that name from content/sounds.json (read on first use), or one added to
  // Catalogue<AudioClip> directly; null when there is none. Throws LoadError when
  // content/sounds.json is malformed.
  static const AudioClip* find(std::string_view name);
  // Reads a clip list document; `file` names it in errors, `content_root` is where clip
  // files are looked for. Throws LoadError.
  static std::vector<std::unique_ptr<AudioClip>> parse(const nlohmann::json& doc, const std::string& file,
                                                       const std::string& content_root);
  // Reads a clip list file into the catalogue. Throws LoadError.
  static void load_file(const std::string& path, const std::string& content_root);
};

}  // namespace kx
