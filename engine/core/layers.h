// Layer and tag names of the project, from content/project.json:
//   {"layers": ["Default", "TransparentFX", ...  up to 32 names, "" for unused],
//    "tags": ["Untagged", "Player", ...]}
// A layer's index is its place in the list; a name may appear once. Without the file the
// engine's own layers stand: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI". A broken file is logged (file, JSON pointer, what was expected) and
// the engine's own layers stand.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The index of a named layer, or -1.
int layer_index(std::string_view name);
// The name of layer i, or "" for an unnamed one.
const std::string& layer_name(int i);
// A mask with the bits of the named layers set; unknown names are logged and skipped.
int layer_mask(std::initializer_list<std::string_view> names);

struct ProjectSettings {
  std::array<std::string, 32> layers;  // by index; "" for unnamed
  std::vector<std::string> tags;
};
// The engine's own layers, used without a project file.
ProjectSettings default_project_settings();
// Reads a project file over the defaults; throws LoadError.
ProjectSettings read_project_settings(const std::string& path);

}  // namespace kx
