// Layer and tag names of the project, from content/project.json:
//   {"layers": ["Default", "TransparentFX", ...  up to 32 names, "" for unused], "tags": [...]}
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace kx {

// The index of a named layer, or -1.
int layer_index(std::string_view name);
// The name of layer i, or "" for an unnamed one.
const std::string& layer_name(int i);
// A mask with the bits of the named layers set; unknown names are logged and skipped.
int layer_mask(std::initializer_list<std::string_view> names);

}  // namespace kx
