// The navigation mesh: walkable polygons built with Recast from a NavGeometry, queried with
// Detour. The mesh is built in tiles of 128 voxels, side by side on worker threads and
// joined in tile order, so the result is the same on any machine; the built data is cached
// by content (a hash of the boxes and the settings), in memory and on disk, so loading the
// same level again, in this run or the next, skips the build. Voxels round the result: clearance is the agent
// radius give or take a voxel (less at convex corners, which are cut), and the surface lies up to one voxel
// height (a sixth of the radius by default) above the geometry.
//
//   kx::NavBuildSettings s;            // agent size, slope and step limits, area covered
//   std::string error;
//   auto mesh = kx::NavMesh::build(kx::gather_nav_geometry(), s, &error);
//   kx::NavPath p = mesh->find_path(from, to);   // corners from `from` to the reached end
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/navigation/nav_geometry.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace kx {

struct CachedNavData;

struct NavBuildSettings {
  float agent_radius = 0.5f;  // clearance kept from walls, obstacles and ledges
  float agent_height = 2.0f;  // head room needed
  float step_height = 0.75f;  // highest step an agent climbs
  float max_slope = 45.0f;    // steepest walkable slope, degrees
  // Voxel size across (0: a third of the agent radius) and up (0: half of that).
  float voxel_size = 0;
  float voxel_height = 0;
  // World-space area covered; when max is not above min on x and z, the bounds of the
  // walkable geometry are used.
  Vec3 area_min, area_max;

  uint64_t hash(uint64_t seed) const;
};

// A path: the corners from the start to the end reached, with its length along them.
struct NavPath {
  std::vector<Vec3> corners;
  float length = 0;
  // The end is the requested point's nearest point on the mesh and can be reached. False
  // when the destination lies on an unconnected part: the path then ends as near as it gets.
  bool complete = false;
  bool found() const { return !corners.empty(); }
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds (or takes from the cache) the mesh for this geometry and these settings. Returns
  // null with a reason in `error` when there is nothing walkable or Recast fails.
  static std::unique_ptr<NavMesh> build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                        std::string* error = nullptr);
  // The cache key of a build: the same inputs give the same key.
  static uint64_t content_hash(const NavGeometry& geometry, const NavBuildSettings& settings);
  // Built data is kept for the last few distinct inputs, process-wide. Clearing leaves the
  // files on disk alone.
  static void clear_cache();
  static size_t cache_size();
  // Built data is also kept on disk, one file per content hash, in the cache folder:
  // `$XDG_CACHE_HOME/korvantix` (an absolute path), else `$HOME/.cache/korvantix`, unless
  // set_cache_folder named another ("" goes back to the environment's). A file that is
  // damaged is never used: the mesh is built again and the file written anew.
  // cache_folder() is "" when the disk cache is off (set_disk_cache) or no folder is known.
  static std::string cache_folder();
  static void set_cache_folder(const std::string& path);
  static void set_disk_cache(bool on);

  uint64_t hash() const { return hash_; }
  // Not built by this call: taken from memory, or read from disk.
  bool from_cache() const { return from_cache_; }
  bool from_disk() const { return from_disk_; }
  int polygon_count() const;
  const NavBuildSettings& settings() const { return settings_; }

  // The nearest point on the mesh to `p`, searched within `max_distance` across and twice
  // the agent height up and down. False when nothing is that near.
  bool nearest_point(Vec3 p, Vec3& out, float max_distance = 50.0f) const;
  // The shortest path from the mesh point nearest `from` to the one nearest `to`.
  NavPath find_path(Vec3 from, Vec3 to) const;

  // For agents and tools that talk to Detour directly.
  dtNavMesh* detour_mesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }
  const dtQueryFilter& filter() const { return *filter_; }
  // The polygon nearest `p` (as nearest_point), 0 when none; `out` is the point on it.
  uint64_t nearest_polygon(Vec3 p, Vec3& out, float max_distance = 50.0f) const;

  static constexpr int kMaxPathPolygons = 4096;

 private:
  NavMesh() = default;
  static std::unique_ptr<NavMesh> from_data(const CachedNavData& data, std::string* error);
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  NavBuildSettings settings_;
  uint64_t hash_ = 0;
  bool from_cache_ = false;
  bool from_disk_ = false;
};

}  // namespace kx
