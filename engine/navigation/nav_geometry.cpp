/*
 * Collects boxes from named sources and hashes them for the navigation caches.
 * gather_nav_geometry() runs the sources in the map's name order, which keeps the box order, and
 * so the hash, repeatable.
 */
#include "engine/navigation/nav_geometry.h"

#include <algorithm>
#include <map>

namespace kx {

void NavBox::corners(Vec3 out[8]) const {
  int k = 0;
  // X varies slowest and Z fastest, so corner 5 is +X, -Y, +Z. add_box_triangles() indexes its
  // faces by this order.
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sz = -1; sz <= 1; sz += 2)
        out[k++] = center + rotation * Vec3(half_extents.x * static_cast<float>(sx),
                                            half_extents.y * static_cast<float>(sy),
                                            half_extents.z * static_cast<float>(sz));
}

void NavBox::bounds(Vec3& mn, Vec3& mx) const {
  Vec3 c[8];
  corners(c);
  mn = mx = c[0];
  for (const Vec3& p : c)
    for (int i = 0; i < 3; ++i) {
      mn[i] = std::min(mn[i], p[i]);
      mx[i] = std::max(mx[i], p[i]);
    }
}

uint64_t nav_hash_bytes(const void* data, size_t size, uint64_t h) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

namespace {
uint64_t hash_boxes(const std::vector<NavBox>& boxes, uint64_t h) {
  // Hashing the count first marks where each list ends, so moving a box from the walkable list to
  // the obstacles changes the hash.
  uint64_t n = boxes.size();
  h = nav_hash_bytes(&n, sizeof n, h);
  for (const NavBox& b : boxes) {
    const float f[10] = {b.center.x,   b.center.y,   b.center.z,       b.rotation.x,     b.rotation.y,
                         b.rotation.z, b.rotation.w, b.half_extents.x, b.half_extents.y, b.half_extents.z};
    h = nav_hash_bytes(f, sizeof f, h);
  }
  return h;
}

std::map<std::string, NavGeometrySource>& sources() {
  // Created on first use, so registrars can add sources during static initialisation in any order.
  static std::map<std::string, NavGeometrySource> s;
  return s;
}
}  // namespace

uint64_t NavGeometry::hash(uint64_t seed) const {
  return hash_boxes(obstacles, hash_boxes(walkable, seed));
}

void add_nav_geometry_source(std::string name, NavGeometrySource source) {
  sources()[std::move(name)] = std::move(source);
}

void remove_nav_geometry_source(const std::string& name) {
  sources().erase(name);
}

NavGeometry gather_nav_geometry() {
  NavGeometry g;
  // Calling an empty std::function would throw, so empty sources are skipped.
  for (auto& [name, source] : sources())
    if (source) source(g);
  return g;
}

}  // namespace kx
