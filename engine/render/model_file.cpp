/*
 * Turns a JSON list of primitive parts into one mesh. Each part's shape is checked, its optional
 * placement and tint are read over their defaults, and a primitive with facets to suit its size is
 * appended to the growing result. The bounds are measured at the end, once the last part is in.
 */
#include "engine/render/model_file.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/content_reader.h"
#include "engine/render/mesh.h"
#include "engine/scene/renderer.h"

namespace kx {

using json = nlohmann::json;

namespace {

// `n` numbers at the member `key` of the part, if it has one.
bool numbers(ContentReader& r, const json& part, const char* key, size_t n, const char* what, float* out) {
  // Without the key, out keeps the defaults the caller filled in.
  const json* v = ContentReader::opt(part, key);
  if (!v) return false;
  r.at(key, [&] {
    // The length is checked first because the loop indexes n entries and writes as many to out.
    if (!v->is_array() || v->size() != n) r.fail(what);
    for (size_t i = 0; i < n; ++i)
      out[i] = static_cast<float>(r.at(i, [&] { return r.number((*v)[i], what); }));
  });
  return true;
}

}  // namespace

// Picks a level from size, then the facet counts: a sphere of size 1 or more gets 12 rings and 18
// segments, the defaults of mesh.h, size 0.9 gets 5 and 12, and size 0.5 gets 3 and 8.
MeshData model_part_mesh(const std::string& shape, float size) {
  // Rings (per half) and segments of the round shapes by the part's size: a small part of a
  // model shows no more facets for fewer of them, and a soldier or a row of sandbags is
  // made of dozens of such parts.
  const int level = size >= 1 ? 2 : size >= 0.8f ? 1 : 0;
  if (shape == "sphere")
    return make_sphere(level == 2 ? 12 : level == 1 ? 5 : 3, level == 2 ? 18 : level == 1 ? 12 : 8);
  if (shape == "capsule")
    return make_capsule(level == 2 ? 6 : level == 1 ? 3 : 2, level == 2 ? 18 : level == 1 ? 12 : 8);
  if (shape == "cylinder") return make_cylinder(level == 2 ? 18 : level == 1 ? 12 : 10);
  return make_mesh(shape);
}

std::string model_file_path(const std::string& name) {
  return content_dir() + "/models/" + name + ".json";
}

MeshData read_model_file(const std::string& path) {
  json doc = read_json_file(path);
  LoadContext ctx(path);
  ContentReader r(ctx);
  r.object(doc, "a model {\"parts\": [...]}");
  r.only_keys(doc, {"parts"});
  MeshData out;
  r.member(doc, "parts", "the model's parts", [&](const json& parts) {
    r.array(parts, "a list of parts");
    if (parts.empty()) r.fail("a list of at least one part");
    r.each(parts, "a list of parts", [&](const json& p) {
      r.object(p, "a part {\"shape\", \"position\", \"rotation\", \"scale\", \"color\"}");
      r.only_keys(p, {"shape", "position", "rotation", "scale", "color"});
      const std::string shape = r.member(p, "shape", "the part's shape", [&](const json& s) {
        const char* what = "one of the shapes box, sphere, capsule, cylinder, plane";
        std::string name = r.string(s, what);
        if (!MeshRenderer::is_primitive_name(name)) r.fail(what);
        return name;
      });
      float position[3] = {0, 0, 0}, euler[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, tint[4] = {1, 1, 1, 1};
      numbers(r, p, "position", 3, "a position [x, y, z]", position);
      numbers(r, p, "rotation", 3, "a rotation [x, y, z] in degrees", euler);
      numbers(r, p, "scale", 3, "a scale [x, y, z]", scale);
      numbers(r, p, "color", 4, "a colour [r, g, b, a]", tint);
      // The largest scale without its sign, so that a mirrored part counts by its extent: 0.06,
      // 0.1 and -0.4 give 0.4, and so the coarsest level.
      const float size = std::max({std::fabs(scale[0]), std::fabs(scale[1]), std::fabs(scale[2])});
      out.append(model_part_mesh(shape, size), {position[0], position[1], position[2]},
                 Quat::euler({euler[0], euler[1], euler[2]}), {scale[0], scale[1], scale[2]},
                 {tint[0], tint[1], tint[2], tint[3]});
    });
  });
  out.compute_bounds();
  return out;
}

}  // namespace kx
