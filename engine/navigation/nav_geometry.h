// What the navigation mesh is built from: world-space oriented boxes, walkable ground and
// obstacles that cut holes in it. The boxes come from geometry sources, each a function
// that adds its boxes to a NavGeometry. The built-in source "components" reads the
// NavMeshWalkable and NavMeshObstacle components of every active object; another module
// (physics colliders, for one) can add its own source without touching this one:
//
//   static kx::NavGeometrySourceRegistrar colliders("colliders", [](kx::NavGeometry& g) {
//     g.walkable.push_back({center, rotation, half_extents});
//   });
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace kx {

// A box in world space: its centre, its orientation and half its size along each of its
// own axes (never negative).
struct NavBox {
  Vec3 center;
  Quat rotation;
  Vec3 half_extents;

  // The eight corners, in world space.
  void corners(Vec3 out[8]) const;
  // The world-space axis-aligned bounds enclosing the box.
  void bounds(Vec3& min, Vec3& max) const;
};

struct NavGeometry {
  // Ground the agents may walk on: the upward faces of these boxes (within the slope limit).
  std::vector<NavBox> walkable;
  // Volumes no agent may stand in: the ground under and around them is cut away (by the
  // agent radius), up to an agent's height below their bottom.
  std::vector<NavBox> obstacles;

  bool empty() const { return walkable.empty(); }
  // A hash of every box, in order; equal geometry gives equal hashes on every run.
  uint64_t hash(uint64_t seed = 14695981039346656037ull) const;
};

using NavGeometrySource = std::function<void(NavGeometry&)>;

// Adds (or replaces) a named geometry source for every engine. Sources run in name order,
// so the gathered geometry does not depend on static initialisation order.
void add_nav_geometry_source(std::string name, NavGeometrySource source);
void remove_nav_geometry_source(const std::string& name);
// Every registered source's boxes, for the running engine's current objects.
NavGeometry gather_nav_geometry();

struct NavGeometrySourceRegistrar {
  NavGeometrySourceRegistrar(std::string name, NavGeometrySource source) {
    add_nav_geometry_source(std::move(name), std::move(source));
  }
};

// FNV-1a over raw bytes, the hash every navigation cache key is made with.
uint64_t nav_hash_bytes(const void* data, size_t size, uint64_t seed);

}  // namespace kx
