/*
 * Builds triangle meshes in code, from basic shapes to simple models assembled out of them, and
 * picks one by name. The shape builders emit vertices with their normals first and then triangles,
 * whose winding is corrected from those normals. A model scales, turns and places copies of basic
 * shapes into one vertex and index list, tinting each copy. Appending leaves the bounds stale, so
 * they are computed once after the last vertex is in.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/math/scalar.h"

namespace kx {

namespace {

// Indices for triangle (a, b, c), ordered so that the winding agrees with the vertex
// normals: every primitive then shares one front-face convention without care at each
// call site.
void add_triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  const auto& va = m.vertices[a];
  const auto& vb = m.vertices[b];
  const auto& vc = m.vertices[c];
  Vec3 n = cross(vb.position - va.position, vc.position - va.position);
  // For the plane's corners (-5,0,-5), (5,0,-5), (5,0,5) the cross product is (0,-100,0), against
  // the upward normals, so b and c swap. The vertices must already carry their normals when this
  // runs.
  if (dot(n, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must go round the outline in either direction, because the quad is split along the
// diagonal from a to c.
void add_quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  add_triangle(m, a, b, c);
  add_triangle(m, a, c, d);
}

uint32_t add_vertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back({p, n, uv, Color::white()});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A latitude-longitude sphere of radius r whose upper half is lifted by `lift` and lower
// half lowered by it: lift 0 is a sphere, lift 0.5 with r 0.5 the capsule.
MeshData make_round(float r, float lift, int rings, int segments) {
  MeshData m;
  // `rings` counts the bands in each half, not in the whole sphere.
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  // Rings from the north pole to the south; the equator is doubled when lifted so the two
  // halves are joined by a straight band.
  std::vector<std::pair<float, float>> lats;  // (polar angle, y offset)
  for (int i = 0; i <= rings; ++i) {
    float theta = kPi * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
    lats.emplace_back(theta, lift);
  }
  // Without lift the second half starts at 1, since the first already ended on the equator. With 8
  // rings a sphere gets 9 + 8 = 17 rows; a lifted shape with 5 gets 6 + 6 = 12.
  for (int i = lift > 0 ? 0 : 1; i <= rings; ++i) {
    float theta = kPi * 0.5f + kPi * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
    lats.emplace_back(theta, -lift);
  }
  // The last column repeats the first position with u = 1; sharing the vertices would squeeze the
  // whole texture backwards into the last segment.
  const int cols = segments + 1;
  for (size_t li = 0; li < lats.size(); ++li) {
    auto [theta, off] = lats[li];
    float y = std::cos(theta), s = std::sin(theta);
    for (int j = 0; j < cols; ++j) {
      float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      Vec3 n{s * std::cos(phi), y, s * std::sin(phi)};
      // The offset moves the position only, so the normal still points away from its own half's
      // centre.
      add_vertex(m, n * r + Vec3{0, off, 0}, n,
                 {static_cast<float>(j) / static_cast<float>(segments),
                  1 - static_cast<float>(li) / static_cast<float>(lats.size() - 1)});
    }
  }
  for (size_t li = 0; li + 1 < lats.size(); ++li)
    for (int j = 0; j < segments; ++j) {
      // Vertices lie row by row, so b is directly below a, and adding 1 moves one column along.
      auto a = static_cast<uint32_t>(li * cols + j);
      auto b = static_cast<uint32_t>((li + 1) * cols + j);
      // Degenerate triangles at the poles are skipped by the area check.
      const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position;
      const Vec3 pc = m.vertices[b + 1].position, pd = m.vertices[a + 1].position;
      // At the north pole a and a + 1 coincide and the second triangle vanishes; at the south pole
      // b and b + 1 do and the first one does. A small threshold is used because rounding keeps
      // sin(pi) from being exactly zero.
      if (cross(pb - pa, pc - pa).sqr_length() > 1e-12f) add_triangle(m, a, b, b + 1);
      if (cross(pc - pa, pd - pa).sqr_length() > 1e-12f) add_triangle(m, a, b + 1, a + 1);
    }
  m.compute_bounds();
  return m;
}

// Finds substrings, not whole words, so "Cargo" matches "car". Only the name is lowered, so the
// words must be given in lower case.
bool has_word(std::string_view name, std::initializer_list<std::string_view> words) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

// Holds a pointer, so one shape can serve several parts; the mesh has to outlive the compose()
// call.
struct Part {
  const MeshData* mesh;
  Vec3 position, euler, scale;
  Color tint;
};

// Each part is scaled along its own axes, then rotated, then moved, so a scale is given for the
// shape before it is turned.
MeshData compose(std::initializer_list<Part> parts) {
  MeshData m;
  for (const Part& p : parts) m.append(*p.mesh, p.position, Quat::euler(p.euler), p.scale, p.tint);
  m.compute_bounds();
  return m;
}

// Tints of model parts, multiplied with the renderer's material colour.
constexpr Color kSkin{1.0f, 0.78f, 0.62f, 1};
constexpr Color kDark{0.25f, 0.25f, 0.25f, 1};
constexpr Color kMetal{0.45f, 0.47f, 0.5f, 1};
constexpr Color kGlass{0.35f, 0.55f, 0.7f, 1};
// Multiplying by white changes nothing, so these parts show the plain material colour.
constexpr Color kBase = Color::white();

// Stands on y = 0, facing +z. The torso spans 0.87 to 1.49 and sinks slightly into the legs, which
// end at 0.9, so no gap shows. The helmet tops out at 1.79.
MeshData make_soldier() {
  MeshData box = make_box(), sphere = make_sphere(8, 12), cyl = make_cylinder(10);
  return compose({
      {&box, {-0.13f, 0.45f, 0}, {}, {0.2f, 0.9f, 0.22f}, kBase},  // legs
      {&box, {0.13f, 0.45f, 0}, {}, {0.2f, 0.9f, 0.22f}, kBase},
      {&box, {-0.13f, 0.04f, 0.06f}, {}, {0.22f, 0.08f, 0.34f}, kDark},  // boots
      {&box, {0.13f, 0.04f, 0.06f}, {}, {0.22f, 0.08f, 0.34f}, kDark},
      {&box, {0, 1.18f, 0}, {}, {0.5f, 0.62f, 0.28f}, kBase},                    // torso
      {&box, {-0.33f, 1.15f, 0.08f}, {-20, 0, 0}, {0.14f, 0.6f, 0.16f}, kBase},  // arms
      {&box, {0.33f, 1.15f, 0.08f}, {-20, 0, 0}, {0.14f, 0.6f, 0.16f}, kBase},
      {&sphere, {0, 1.62f, 0}, {}, {0.26f, 0.28f, 0.26f}, kSkin},               // head
      {&sphere, {0, 1.70f, 0}, {}, {0.3f, 0.18f, 0.3f}, kBase},                 // helmet
      {&cyl, {0.12f, 1.08f, 0.42f}, {90, 0, 0}, {0.06f, 0.35f, 0.06f}, kDark},  // rifle
      {&box, {0.12f, 1.04f, 0.22f}, {}, {0.08f, 0.14f, 0.36f}, kDark},
  });
}

// The origin is the middle of the receiver and the muzzle points along +z. Cylinders are 2 long
// before scaling, so 0.25 gives a barrel of 0.5, from z = 0.15 to 0.65, with its rear inside the
// receiver.
MeshData make_gun() {
  MeshData box = make_box(), cyl = make_cylinder(12);
  return compose({
      {&box, {0, 0, 0}, {}, {0.08f, 0.12f, 0.5f}, kBase},                    // receiver
      {&cyl, {0, 0.02f, 0.4f}, {90, 0, 0}, {0.035f, 0.25f, 0.035f}, kDark},  // barrel
      {&box, {0, -0.03f, -0.38f}, {}, {0.07f, 0.14f, 0.26f}, kBase},         // stock
      {&cyl, {0, 0.1f, 0.02f}, {90, 0, 0}, {0.05f, 0.14f, 0.05f}, kMetal},   // scope
      {&box, {0, -0.12f, 0.05f}, {}, {0.05f, 0.14f, 0.07f}, kDark},          // magazine
      {&box, {0, -0.1f, -0.12f}, {15, 0, 0}, {0.05f, 0.12f, 0.05f}, kDark},  // grip
  });
}

// The capsule is turned onto its side, so its y scale sets the cabin's length: 2 * 1.7 = 3.4, from
// z = -1.4 to 2.0. The tail boom starts where the cabin ends, at -1.4. After that turn the z scale
// sets the cabin's height.
MeshData make_helicopter() {
  MeshData box = make_box(), cap = make_capsule(5, 14), cyl = make_cylinder(10), sphere = make_sphere(8, 12);
  return compose({
      {&cap, {0, 1.4f, 0.3f}, {90, 0, 0}, {1.6f, 1.7f, 1.5f}, kBase},     // cabin
      {&sphere, {0, 1.5f, 2.0f}, {}, {1.3f, 1.1f, 1.2f}, kGlass},         // canopy
      {&cyl, {0, 1.7f, -3.0f}, {90, 0, 0}, {0.35f, 1.6f, 0.35f}, kBase},  // tail boom
      {&box, {0, 2.3f, -4.5f}, {}, {0.1f, 1.2f, 0.7f}, kBase},            // fin
      {&box, {0, 2.9f, 0.3f}, {}, {9.0f, 0.05f, 0.3f}, kDark},            // rotor
      {&box, {0, 2.9f, 0.3f}, {}, {0.3f, 0.05f, 9.0f}, kDark},
      {&cyl, {0, 2.6f, 0.3f}, {}, {0.2f, 0.3f, 0.2f}, kMetal},       // mast
      {&box, {-0.8f, 0.1f, 0.3f}, {}, {0.08f, 0.08f, 3.0f}, kDark},  // skids
      {&box, {0.8f, 0.1f, 0.3f}, {}, {0.08f, 0.08f, 3.0f}, kDark},
      {&cyl, {-0.9f, 1.0f, 1.5f}, {90, 0, 0}, {0.12f, 0.5f, 0.12f}, kMetal},  // guns
      {&cyl, {0.9f, 1.0f, 1.5f}, {90, 0, 0}, {0.12f, 0.5f, 0.12f}, kMetal},
  });
}

MeshData make_vehicle() {
  MeshData box = make_box(), cyl = make_cylinder(14);
  return compose({
      {&box, {0, 0.75f, 0}, {}, {2.0f, 0.7f, 4.5f}, kBase},                    // chassis
      {&box, {0, 1.45f, 0.9f}, {}, {1.8f, 0.75f, 1.5f}, kBase},                // cabin
      {&box, {0, 1.45f, 1.66f}, {}, {1.6f, 0.55f, 0.05f}, kGlass},             // windscreen
      {&cyl, {-1.0f, 0.42f, 1.4f}, {0, 0, 90}, {0.84f, 0.15f, 0.84f}, kDark},  // wheels
      {&cyl, {1.0f, 0.42f, 1.4f}, {0, 0, 90}, {0.84f, 0.15f, 0.84f}, kDark},
      {&cyl, {-1.0f, 0.42f, -1.4f}, {0, 0, 90}, {0.84f, 0.15f, 0.84f}, kDark},
      {&cyl, {1.0f, 0.42f, -1.4f}, {0, 0, 90}, {0.84f, 0.15f, 0.84f}, kDark},
  });
}

}  // namespace

void MeshData::append(const MeshData& part, Vec3 position, Quat rotation, Vec3 s, Color tint) {
  // Taken before any vertex is added, because the part's indices count from its own vertex 0. The
  // part must not be this same mesh, as the loop below grows the list it would be reading. Callers
  // refresh the bounds themselves.
  const auto base = static_cast<uint32_t>(vertices.size());
  // Normals under a non-uniform scale follow the inverse scale.
  Vec3 inv{s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
  for (const MeshVertex& v : part.vertices) {
    MeshVertex o = v;
    o.position = position + rotation * scale(v.position, s);
    // Halving y turns a normal (0.6, 0.8, 0) into (0.6, 1.6, 0), leaning towards y as a flattened
    // surface does; normalising then restores unit length.
    o.normal = (rotation * scale(v.normal, inv)).normalized();
    // Tints multiply, so appending an already tinted mesh combines both colours.
    o.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
    vertices.push_back(o);
  }
  // A mirroring scale flips the winding; keep the outside in front.
  bool mirrored = s.x * s.y * s.z < 0;
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    uint32_t a = part.indices[i] + base, b = part.indices[i + 1] + base, c = part.indices[i + 2] + base;
    // One or three negative factors mirror the part, while two amount to a rotation and need no
    // swap.
    if (mirrored) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
}

// Empty meshes get a zero box. Otherwise the box grows from the first vertex, not from the origin,
// so a mesh lying away from the origin is not stretched to include it.
void MeshData::compute_bounds() {
  if (vertices.empty()) {
    bounds_min = bounds_max = {};
    return;
  }
  bounds_min = bounds_max = vertices.front().position;
  for (const auto& v : vertices)
    for (int i = 0; i < 3; ++i) {
      bounds_min[i] = std::min(bounds_min[i], v.position[i]);
      bounds_max[i] = std::max(bounds_max[i], v.position[i]);
    }
}

// A unit cube around the origin. Faces share no vertices, since each corner needs a different
// normal and uv per face: 24 vertices and 36 indices.
MeshData make_box() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    // Which way v points does not matter for the winding, as add_triangle() corrects it.
    Vec3 v = cross(n, u);
    Vec3 c = n * 0.5f;
    uint32_t a = add_vertex(m, c - u * 0.5f - v * 0.5f, n, {0, 0});
    uint32_t b = add_vertex(m, c + u * 0.5f - v * 0.5f, n, {1, 0});
    uint32_t d = add_vertex(m, c + u * 0.5f + v * 0.5f, n, {1, 1});
    uint32_t e = add_vertex(m, c - u * 0.5f + v * 0.5f, n, {0, 1});
    add_quad(m, a, b, d, e);
  }
  m.compute_bounds();
  return m;
}

MeshData make_sphere(int rings, int segments) {
  return make_round(0.5f, 0, rings, segments);
}

// Radius 0.5 and half height 0.5 + 0.5 = 1, so the capsule is 2 high and 1 wide.
MeshData make_capsule(int rings, int segments) {
  return make_round(0.5f, 0.5f, rings, segments);
}

// As high as the capsule, from y = -1 to 1, with radius 0.5.
MeshData make_cylinder(int segments) {
  MeshData m;
  segments = std::max(segments, 3);
  for (int j = 0; j <= segments; ++j) {
    float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    Vec3 n{std::cos(phi), 0, std::sin(phi)};
    float u = static_cast<float>(j) / static_cast<float>(segments);
    // Top and bottom vertices alternate, so column j holds indices 2j and 2j + 1, which the side
    // quads below rely on.
    add_vertex(m, n * 0.5f + Vec3{0, 1, 0}, n, {u, 1});
    add_vertex(m, n * 0.5f + Vec3{0, -1, 0}, n, {u, 0});
  }
  for (int j = 0; j < segments; ++j) {
    auto t0 = static_cast<uint32_t>(2 * j);
    // Top, bottom, next bottom, next top: the order that goes round the outline.
    add_quad(m, t0, t0 + 1, t0 + 3, t0 + 2);
  }
  // The caps need vertices of their own, because their normals point along y while those of the
  // side point outwards.
  for (float side : {1.0f, -1.0f}) {
    Vec3 n{0, side, 0};
    uint32_t centre = add_vertex(m, {0, side, 0}, n, {0.5f, 0.5f});
    // Holds because the rim vertices are added straight after the centre.
    uint32_t first = centre + 1;
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      add_vertex(m, {0.5f * std::cos(phi), side, 0.5f * std::sin(phi)}, n,
                 {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int j = 0; j < segments; ++j) add_triangle(m, centre, first + j, first + j + 1);
  }
  m.compute_bounds();
  return m;
}

// A 10 by 10 square at y = 0 whose triangles face up only.
MeshData make_plane() {
  MeshData m;
  const Vec3 n{0, 1, 0};
  uint32_t a = add_vertex(m, {-5, 0, -5}, n, {0, 0});
  uint32_t b = add_vertex(m, {5, 0, -5}, n, {1, 0});
  uint32_t c = add_vertex(m, {5, 0, 5}, n, {1, 1});
  uint32_t d = add_vertex(m, {-5, 0, 5}, n, {0, 1});
  add_quad(m, a, b, c, d);
  m.compute_bounds();
  return m;
}

ModelKind model_kind(std::string_view name) {
  // Order matters: "Gunman" is a soldier, "GunTruck" a vehicle, "VulcanGun" a gun.
  if (has_word(name, {"heli", "chopper"})) return ModelKind::Helicopter;
  // Tested before the soldier and gun words, so "PlayerCar" is a vehicle.
  if (has_word(name, {"truck", "vehicle", "tank", "panzer", "jeep", "car"})) return ModelKind::Vehicle;
  if (has_word(name, {"soldier", "character", "player", "enemy", "gunman", "man"})) return ModelKind::Soldier;
  if (has_word(name, {"gun", "rifle", "sniper", "pistol", "bazooka", "weapon", "vulcan"}))
    return ModelKind::Gun;
  return ModelKind::Box;
}

// Basic shapes need the exact lower-case name; "Sphere" matches no model word either and ends up
// as a box. Any name gives a mesh.
MeshData make_mesh(std::string_view name) {
  if (name == "box") return make_box();
  if (name == "sphere") return make_sphere();
  if (name == "capsule") return make_capsule();
  if (name == "cylinder") return make_cylinder();
  if (name == "plane") return make_plane();
  switch (model_kind(name)) {
    case ModelKind::Soldier:
      return make_soldier();
    case ModelKind::Gun:
      return make_gun();
    case ModelKind::Helicopter:
      return make_helicopter();
    case ModelKind::Vehicle:
      return make_vehicle();
    case ModelKind::Box:
      break;
  }
  return make_box();
}

}  // namespace kx
