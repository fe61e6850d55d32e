// Models composed of primitives, read from content/models/<name>.json (tools/make_art.py
// writes them): the model a MeshRenderer names is looked for there before the built-in
// models of mesh.h.
//
//   {"parts": [{"shape": "box", "position": [0, 0.1, 0.2], "rotation": [90, 0, 0],
//               "scale": [0.06, 0.1, 0.4], "color": [0.2, 0.2, 0.2, 1]}, ...]}
//
// `shape` is one of the primitives (box, sphere, capsule, cylinder, plane; mesh.h has their
// sizes); `position` (units), `rotation` (Euler degrees, as transforms take them), `scale`
// and `color` (a tint multiplied with the material's colour) are optional, with the
// defaults 0, 0, 1 and white. Reading is strict: an unknown key, a value of the wrong kind
// or an empty part list throws LoadError naming the file and the JSON pointer.
#pragma once
#include <string>

#include "engine/render/mesh.h"

namespace kx {

MeshData read_model_file(const std::string& path);
// The primitive `shape` as a part of a model whose largest scale is `size` units: round
// shapes under 1 unit are made of fewer facets (under 0.8 fewer still), boxes and planes
// as they are.
MeshData model_part_mesh(const std::string& shape, float size);
// content/models/<name>.json
std::string model_file_path(const std::string& name);

}  // namespace kx
