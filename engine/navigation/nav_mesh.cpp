/*
 * Builds Detour navigation meshes from boxes with Recast, and answers nearest-point and path
 * queries on them. NavMesh::build() hashes geometry and settings into a key, tries the memory
 * cache, then the disk cache, and only then runs build_data(), which splits the area into tiles
 * and builds them on several threads. from_data() copies the tiles into a new Detour mesh, so
 * cached data stays shared and unchanged while each NavMesh owns its mesh, query and filter. The
 * memory cache is shared by the whole process behind a mutex.
 */
#include "engine/navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/navigation/nav_mesh_cache.h"

namespace kx {

namespace {

using CachedData = CachedNavData;

// Holds the data of up to eight meshes. Eviction goes by insertion, as find() does not move an
// entry back in the queue. Entries are shared pointers, so data evicted here lives on for a caller
// still using it.
struct Cache {
  static constexpr size_t kMaxEntries = 8;
  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<const CachedData>> entries;
  std::deque<uint64_t> order;  // oldest first

  std::shared_ptr<const CachedData> find(uint64_t key) {
    std::lock_guard lock(mutex);
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second;
  }
  void put(uint64_t key, std::shared_ptr<const CachedData> d) {
    std::lock_guard lock(mutex);
    // A key already present keeps its first data and is not queued again, so `order` and `entries`
    // list the same keys. This happens when two threads build the same mesh at once.
    if (entries.emplace(key, std::move(d)).second) order.push_back(key);
    while (order.size() > kMaxEntries) {
      entries.erase(order.front());
      order.pop_front();
    }
  }
};

Cache& cache() {
  static Cache c;
  return c;
}

// Recast objects must go back through Recast's own free functions, not delete; the overload is
// picked by the pointer's type.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastFree>;

// build_tile() sets this bit on walkable polygons and the query filter in from_data() requires it,
// so both must use the same value.
constexpr unsigned short kWalkFlag = 1;
// Tiles keep each region's outline small (the polygon build is quadratic in it) and let
// the tiles be built side by side.
constexpr int kTileCells = 128;
// Heightfields beyond this many columns are refused rather than exhausting memory.
constexpr long long kMaxColumns = 16ll * 1024 * 1024;

struct Resolved {
  float cs, ch;
  float bmin[3], bmax[3];
};

// Returns false in every case, so that a check can report and leave in one statement. A null error
// pointer drops the message.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

bool resolve(const NavGeometry& g, const NavBuildSettings& s, Resolved& r, std::string* error) {
  // The negated comparisons also refuse NaN for radius, height and slope, since any comparison
  // with NaN is false.
  if (!(s.agent_radius > 0) || !(s.agent_height > 0) || s.step_height < 0 || !(s.max_slope >= 0))
    return fail(error, "agent radius and height must be above 0, step height and slope not below 0");
  // Sizes of 0 or less mean automatic: a radius of 0.75 gives cells 0.25 wide and 0.125 high.
  r.cs = s.voxel_size > 0 ? s.voxel_size : s.agent_radius / 3.0f;
  r.ch = s.voxel_height > 0 ? s.voxel_height : r.cs / 2.0f;
  // Starting inside out lets the first box set every bound.
  Vec3 mn{INFINITY, INFINITY, INFINITY}, mx{-INFINITY, -INFINITY, -INFINITY};
  for (const NavBox& b : g.walkable) {
    Vec3 bmn, bmx;
    b.bounds(bmn, bmx);
    for (int i = 0; i < 3; ++i) {
      mn[i] = std::min(mn[i], bmn[i]);
      mx[i] = std::max(mx[i], bmx[i]);
    }
  }
  // The area limits the build only if it has a positive extent in both x and z; otherwise the
  // ground alone sets the bounds. Height is limited separately, so an area with equal y values
  // restricts x and z only.
  if (s.area_max.x > s.area_min.x && s.area_max.z > s.area_min.z) {
    mn.x = std::max(mn.x, s.area_min.x);
    mn.z = std::max(mn.z, s.area_min.z);
    mx.x = std::min(mx.x, s.area_max.x);
    mx.z = std::min(mx.z, s.area_max.z);
    if (s.area_max.y > s.area_min.y) {
      mn.y = std::max(mn.y, s.area_min.y);
      mx.y = std::min(mx.y, s.area_max.y);
    }
  }
  // Height may be zero, because a flat floor is valid and gets its head room just below.
  if (!(mx.x > mn.x) || !(mx.z > mn.z) || !(mx.y >= mn.y))
    return fail(error, "no walkable geometry inside the navigation area");
  mx.y += s.agent_height;  // head room above the highest floor
  for (int i = 0; i < 3; ++i) {
    r.bmin[i] = mn[i];
    r.bmax[i] = mx[i];
  }
  // Counted in 64 bits so the product cannot wrap before the test. 100 x 100 units at a cell size
  // of 0.25 is 401 x 401 = 160801 columns.
  long long cols =
      static_cast<long long>((mx.x - mn.x) / r.cs + 1) * static_cast<long long>((mx.z - mn.z) / r.cs + 1);
  if (cols > kMaxColumns)
    return fail(error, "navigation area of " + std::to_string(cols) +
                           " voxel columns is too large; raise the voxel size");
  return true;
}

void add_box_triangles(const NavBox& b, std::vector<float>& verts, std::vector<int>& tris) {
  Vec3 c[8];
  b.corners(c);  // index = (sx<<2)|(sy<<1)|sz with s in {0: -, 1: +}
  // Three floats make a vertex, so this is the index of the box's first corner: 0 for the first
  // box, 8 for the second.
  int base = static_cast<int>(verts.size() / 3);
  for (const Vec3& p : c) {
    verts.push_back(p.x);
    verts.push_back(p.y);
    verts.push_back(p.z);
  }
  // Each face lists its corners around the edge, so the first and third are diagonal. That makes
  // the split into two triangles valid and their midpoint the centre of the face.
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    const int quad[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (const auto& t : quad) {
      Vec3 n = cross(c[t[1]] - c[t[0]], c[t[2]] - c[t[0]]);
      Vec3 mid = (c[f[0]] + c[f[2]]) * 0.5f;
      // Recast reads a triangle's facing from its winding: turn every face outwards.
      bool outward = dot(n, mid - b.center) >= 0;
      tris.push_back(base + t[0]);
      tris.push_back(base + (outward ? t[1] : t[2]));
      tris.push_back(base + (outward ? t[2] : t[1]));
    }
  }
}

// The box's outline seen from above: the convex hull of its corners on the ground plane,
// counter-clockwise as Recast's area marking expects, as x, y, z triples.
std::vector<float> footprint(const NavBox& b) {
  Vec3 c[8];
  b.corners(c);
  std::vector<Vec2> pts;
  // The hull is worked out on the ground plane, with world z stored in y.
  for (const Vec3& p : c) pts.push_back({p.x, p.z});
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 q) { return a.x < q.x || (a.x == q.x && a.y < q.y); });
  // Positive for a left turn. Dropping points at or below the small threshold removes collinear
  // ones and the duplicates an upright box produces, as its top and bottom corners coincide from
  // above.
  auto turn = [](Vec2 o, Vec2 a, Vec2 q) { return (a.x - o.x) * (q.y - o.y) - (a.y - o.y) * (q.x - o.x); };
  std::vector<Vec2> hull(16);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 1e-7f) --k;
    hull[k++] = pts[i];
  }
  // The second pass walks back along the other side. `lo` stops it from removing points of the
  // first pass, and it ends on the starting point, which the resize below drops.
  for (size_t i = pts.size() - 1, lo = k + 1; i-- > 0;) {
    while (k >= lo && turn(hull[k - 2], hull[k - 1], pts[i]) <= 1e-7f) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  std::vector<float> out;
  for (Vec2 p : hull) {
    out.push_back(p.x);
    // Recast takes the vertical range of the marked volume from separate arguments, so the
    // outline's y is not used.
    out.push_back(0);
    out.push_back(p.y);
  }
  return out;
}

// Everything one tile's build reads; shared, read-only, by the worker threads.
struct BuildInput {
  // Its bmin and bmax span the whole area; build_tile() works on a copy and replaces them with
  // those of its tile.
  rcConfig base{};  // settings common to every tile
  int tiles_x = 0, tiles_z = 0;
  float tile_world = 0;
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<float> tri_bounds;  // min x, min z, max x, max z per triangle
  // The bounds let a tile skip a hole cheaply; hmin and hmax are the range of floor heights that
  // it blocks.
  struct Hole {
    std::vector<float> outline;
    float min_x, min_z, max_x, max_z, hmin, hmax;
  };
  std::vector<Hole> holes;
};

// Builds the Detour data of tile (tx, tz); an empty result for a tile with no walkable area.
bool build_tile(const BuildInput& in, int tx, int tz, std::vector<unsigned char>& out, std::string& error) {
  rcConfig cfg = in.base;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = in.base.bmin[0] + static_cast<float>(tx) * in.tile_world;
  cfg.bmin[2] = in.base.bmin[2] + static_cast<float>(tz) * in.tile_world;
  cfg.bmax[0] = cfg.bmin[0] + in.tile_world;
  cfg.bmax[2] = cfg.bmin[2] + in.tile_world;
  // Kept before the border is added, because Detour needs the tile's own edges to line it up with
  // its neighbours.
  const float tile_min[2] = {cfg.bmin[0], cfg.bmin[2]}, tile_max[2] = {cfg.bmax[0], cfg.bmax[2]};
  // The border lets erosion and region building see the ground just outside, so that edges agree
  // with the neighbouring tile. With a border of 6 cells the grid is 128 + 12 = 140 cells wide.
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;

  // Triangles touching the tile and its border.
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const size_t ntris_all = in.areas.size();
  for (size_t i = 0; i < ntris_all; ++i) {
    const float* b = &in.tri_bounds[i * 4];
    if (b[0] > cfg.bmax[0] || b[2] < cfg.bmin[0] || b[1] > cfg.bmax[2] || b[3] < cfg.bmin[2]) continue;
    tris.insert(tris.end(), &in.tris[i * 3], &in.tris[i * 3] + 3);
    areas.push_back(in.areas[i]);
  }
  out.clear();
  // Success with empty output means the tile has nothing to walk on; build_data() leaves such
  // tiles out.
  if (tris.empty()) return true;

  rcContext ctx(false);
  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail(&error, "out of memory for the heightfield");
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), static_cast<int>(in.verts.size() / 3), tris.data(),
                            areas.data(), static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
    return fail(&error, "rasterising the walkable geometry failed");
  // These filters need the solid spans, so they run before the compact heightfield, which keeps
  // only walkable ones. The first can make low obstacles walkable; the other two then remove
  // ledges and places without head room.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail(&error, "building the compact heightfield failed");
  // No longer needed, and releasing it now lowers the peak memory while several tiles are built at
  // once.
  solid.reset();
  if (chf->spanCount == 0) return true;

  // Tiles overhang the covered area on its far sides: nothing beyond it is walkable.
  for (int z = 0; z < chf->height; ++z)
    for (int x = 0; x < chf->width; ++x) {
      // The cell's centre decides whether it counts as inside the area.
      const float wx = chf->bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs;
      const float wz = chf->bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs;
      if (wx >= in.base.bmin[0] && wx <= in.base.bmax[0] && wz >= in.base.bmin[2] && wz <= in.base.bmax[2])
        continue;
      const rcCompactCell& c = chf->cells[x + z * chf->width];
      for (unsigned i = c.index, n = c.index + c.count; i < n; ++i) chf->areas[i] = RC_NULL_AREA;
    }

  // Obstacles are cut before erosion so that the agent radius is kept around them too.
  for (const BuildInput::Hole& h : in.holes) {
    if (h.min_x > cfg.bmax[0] || h.max_x < cfg.bmin[0] || h.min_z > cfg.bmax[2] || h.max_z < cfg.bmin[2])
      continue;
    rcMarkConvexPolyArea(&ctx, h.outline.data(), static_cast<int>(h.outline.size() / 3), h.hmin, h.hmax,
                         RC_NULL_AREA, *chf);
  }
  // The order matters: regions grow from the distance field, which must be measured on the ground
  // already eroded by the agent radius.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail(&error, "building the walkable regions failed");

  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail(&error, "tracing the region outlines failed");
  if (cset->nconts == 0) return true;
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return fail(&error, "building the polygons failed");
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail(&error, "building the height detail failed");
  if (pmesh->npolys == 0) return true;
  // Recast leaves the flags at zero, and the query filter would pass over such polygons.
  for (int i = 0; i < pmesh->npolys; ++i)
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // Converts the rounded voxel counts back to world units, so Detour sees the sizes really used:
  // height 1.8 at a voxel height of 0.25 is 8 voxels, or 2.0.
  p.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
  p.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
  p.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
  p.tileX = tx;
  p.tileY = tz;
  p.tileLayer = 0;
  p.bmin[0] = tile_min[0];
  p.bmin[1] = pmesh->bmin[1];
  p.bmin[2] = tile_min[1];
  p.bmax[0] = tile_max[0];
  p.bmax[1] = pmesh->bmax[1];
  p.bmax[2] = tile_max[1];
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return fail(&error, "packing the Detour tile failed");
  // The buffer comes from Detour's allocator, so it is copied out and returned with dtFree.
  out.assign(data, data + size);
  dtFree(data);
  return true;
}

// Recast converts coordinates to voxel indices as ints: a box beyond this (or not a number)
// would overflow them.
constexpr float kMaxCoordinate = 1e6f;

bool sane(const NavBox& b) {
  const float v[10] = {b.center.x,   b.center.y,   b.center.z,       b.rotation.x,     b.rotation.y,
                       b.rotation.z, b.rotation.w, b.half_extents.x, b.half_extents.y, b.half_extents.z};
  for (float f : v)
    if (!std::isfinite(f) || std::fabs(f) > kMaxCoordinate) return false;
  return true;
}

bool check_boxes(const std::vector<NavBox>& boxes, const char* kind, std::string* error) {
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!sane(boxes[i]))
      return fail(error,
                  std::string(kind) + " box " + std::to_string(i) +
                      " has a position, rotation or size that is not a number or lies beyond 1e6 units");
  return true;
}

std::shared_ptr<const CachedData> build_data(const NavGeometry& g, const NavBuildSettings& s,
                                             std::string* error) {
  Resolved r;
  if (g.walkable.empty()) {
    fail(error, "no walkable geometry");
    return nullptr;
  }
  // Must come before resolve() and the tile builds, which turn these coordinates into voxel
  // indices.
  if (!check_boxes(g.walkable, "walkable", error) || !check_boxes(g.obstacles, "obstacle", error))
    return nullptr;
  if (!resolve(g, s, r, error)) return nullptr;

  BuildInput in;
  rcConfig& cfg = in.base;
  cfg.cs = r.cs;
  cfg.ch = r.ch;
  // Staying below 90 degrees keeps the upright sides of boxes from counting as ground.
  cfg.walkableSlopeAngle = std::min(s.max_slope, 89.9f);
  // Height and radius round up and the step rounds down, so the voxel agent is never more able
  // than the one asked for. A radius of 0.5 with cells of 0.2 becomes 3 cells; a step of 0.35 with
  // voxels of 0.1 becomes 3.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / r.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.step_height / r.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / r.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / r.cs);
  cfg.maxSimplificationError = 1.3f;
  // Both are areas in cells: isolated regions under 64 are dropped, and those under 400 are merged
  // into a neighbour where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = r.cs * 6.0f;
  cfg.detailSampleMaxError = r.ch;
  cfg.tileSize = kTileCells;
  cfg.borderSize = cfg.walkableRadius + 3;
  rcVcopy(cfg.bmin, r.bmin);
  rcVcopy(cfg.bmax, r.bmax);
  int gw = 0, gh = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
  // Rounds up so the last, partly covered tile is included: 300 cells need (300 + 127) / 128 = 3
  // tiles.
  in.tiles_x = (gw + kTileCells - 1) / kTileCells;
  in.tiles_z = (gh + kTileCells - 1) / kTileCells;
  in.tile_world = static_cast<float>(kTileCells) * cfg.cs;
  // The number of bits that can number every tile: 3 x 2 = 6 tiles need 3 bits. Tile and polygon
  // numbers share 22 bits of a 32-bit Detour reference, so the limit of 14 leaves 8 bits, or 256
  // polygons per tile.
  const int tile_bits =
      std::max(1, static_cast<int>(std::ceil(std::log2(static_cast<double>(in.tiles_x) * in.tiles_z))));
  if (tile_bits > 14) {
    fail(error, "navigation area of " + std::to_string(in.tiles_x) + " x " + std::to_string(in.tiles_z) +
                    " tiles is too large; raise the voxel size");
    return nullptr;
  }

  in.verts.reserve(g.walkable.size() * 24);
  in.tris.reserve(g.walkable.size() * 36);
  for (const NavBox& b : g.walkable) add_box_triangles(b, in.verts, in.tris);
  const int nverts = static_cast<int>(in.verts.size() / 3), ntris = static_cast<int>(in.tris.size() / 3);
  // Recast marks only the triangles that are flat enough, so the rest must start as not walkable.
  // They are still rasterised and take up space.
  in.areas.assign(static_cast<size_t>(ntris), RC_NULL_AREA);
  rcContext ctx(false);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nverts, in.tris.data(), ntris,
                          in.areas.data());
  in.tri_bounds.resize(static_cast<size_t>(ntris) * 4);
  for (size_t i = 0; i < static_cast<size_t>(ntris); ++i) {
    float* b = &in.tri_bounds[i * 4];
    b[0] = b[1] = INFINITY;
    b[2] = b[3] = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      const float* v = &in.verts[static_cast<size_t>(in.tris[i * 3 + static_cast<size_t>(k)]) * 3];
      b[0] = std::min(b[0], v[0]);
      b[1] = std::min(b[1], v[2]);
      b[2] = std::max(b[2], v[0]);
      b[3] = std::max(b[3], v[2]);
    }
  }
  for (const NavBox& b : g.obstacles) {
    BuildInput::Hole h;
    h.outline = footprint(b);
    // Nine floats are three points; a box seen edge-on has no footprint to cut.
    if (h.outline.size() < 9) continue;
    Vec3 mn, mx;
    b.bounds(mn, mx);
    h.min_x = mn.x;
    h.min_z = mn.z;
    h.max_x = mx.x;
    h.max_z = mx.z;
    // Floors below the box are blocked too when an agent standing there would hit it. With the
    // bottom at 3, height 2 and voxels of 0.1, hmin is 1.1: a floor at 1.5 is cut and one at 0.5
    // stays.
    h.hmin = mn.y - s.agent_height + r.ch;
    h.hmax = mx.y;
    in.holes.push_back(std::move(h));
  }

  // Tiles are independent: they are built on worker threads and added in tile order, so
  // the result is the same whatever the thread count.
  const int ntiles = in.tiles_x * in.tiles_z;
  // Sized before the threads start and never resized while they run. Each thread writes only the
  // slots of the tiles it took, so no lock is needed.
  std::vector<std::vector<unsigned char>> tiles(static_cast<size_t>(ntiles));
  std::vector<std::string> errors(static_cast<size_t>(ntiles));
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    // fetch_add gives each index to one thread, and a failure stops further tiles from being
    // started. Tiles are numbered row by row: with 3 per row, index 7 is tile (1, 2).
    for (int i; (i = next.fetch_add(1)) < ntiles && !failed;) {
      if (!build_tile(in, i % in.tiles_x, i / in.tiles_x, tiles[static_cast<size_t>(i)],
                      errors[static_cast<size_t>(i)]))
        failed = true;
    }
  };
  const int nthreads =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(8, ntiles));
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread also works; the joins below must finish before
  // results and errors are read.
  for (int t = 1; t < nthreads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (int i = 0; i < ntiles; ++i)
    if (!errors[static_cast<size_t>(i)].empty()) {
      fail(error, "tile (" + std::to_string(i % in.tiles_x) + ", " + std::to_string(i / in.tiles_x) +
                      "): " + errors[static_cast<size_t>(i)]);
      return nullptr;
    }

  auto out = std::make_shared<CachedData>();
  rcVcopy(out->params.orig, cfg.bmin);
  out->params.tileWidth = in.tile_world;
  out->params.tileHeight = in.tile_world;
  // Capacities are powers of two that follow the bit split above: 3 tile bits give 8 tiles and 1
  // << 19 polygons each.
  out->params.maxTiles = 1 << tile_bits;
  out->params.maxPolys = 1 << (22 - tile_bits);
  int polys = 0;
  for (auto& t : tiles)
    if (!t.empty()) {
      // Each tile's data begins with Detour's header, so the count can be read without loading the
      // tile.
      polys += reinterpret_cast<const dtMeshHeader*>(t.data())->polyCount;
      if (reinterpret_cast<const dtMeshHeader*>(t.data())->polyCount > out->params.maxPolys) {
        fail(error, "a tile has more polygons than a tile reference can hold; lower the voxel size");
        return nullptr;
      }
      out->tiles.push_back(std::move(t));
    }
  if (polys == 0) {
    fail(error, "no walkable area is left after clearance and obstacles");
    return nullptr;
  }
  return out;
}

}  // namespace

uint64_t NavBuildSettings::hash(uint64_t seed) const {
  // Every setting that affects the result has to be in this list, or a mesh cached for other
  // settings would be returned.
  const float f[12] = {agent_radius, agent_height, step_height, max_slope,  voxel_size, voxel_height,
                       area_min.x,   area_min.y,   area_min.z,  area_max.x, area_max.y, area_max.z};
  return nav_hash_bytes(f, sizeof f, seed);
}

uint64_t NavMesh::content_hash(const NavGeometry& g, const NavBuildSettings& s) {
  return g.hash(s.hash(14695981039346656037ull));
}

void NavMesh::clear_cache() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.entries.clear();
  c.order.clear();
}

size_t NavMesh::cache_size() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.entries.size();
}

std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry& g, const NavBuildSettings& s, std::string* error) {
  const uint64_t key = content_hash(g, s);
  std::shared_ptr<const CachedData> data = cache().find(key);
  const bool cached = data != nullptr;
  bool from_disk = false;
  if (!data) {
    // Reading goes into a separate object, so a failed read leaves `data` null and the mesh is
    // built instead.
    auto kept = std::make_shared<CachedData>();
    if (nav_disk_cache::read(key, *kept)) {
      data = std::move(kept);
      from_disk = true;
    } else {
      data = build_data(g, s, error);
      if (!data) return nullptr;
      nav_disk_cache::write(key, *data);
    }
  }
  std::unique_ptr<NavMesh> m = from_data(*data, error);
  // Only data read from disk gets a second try; if freshly built data is refused, the call fails
  // with the error already set.
  if (!m && from_disk) {
    // Sound on the outside, refused by Detour: damaged all the same.
    log_warning("navigation mesh cache file " + nav_disk_cache::path_for(key) +
                " is damaged (Detour refused a tile): building the mesh again");
    from_disk = false;
    data = build_data(g, s, error);
    if (!data) return nullptr;
    nav_disk_cache::write(key, *data);
    m = from_data(*data, error);
  }
  if (!m) return nullptr;
  // Stored only after Detour has accepted the tiles, so the memory cache never holds refused data.
  if (!cached) cache().put(key, data);
  // Needed before any query, as nearest_polygon() takes the agent height from these settings.
  m->settings_ = s;
  m->hash_ = key;
  m->from_cache_ = cached || from_disk;
  m->from_disk_ = from_disk;
  return m;
}

std::unique_ptr<NavMesh> NavMesh::from_data(const CachedNavData& data, std::string* error) {
  std::unique_ptr<NavMesh> m(new NavMesh());
  m->mesh_ = dtAllocNavMesh();
  m->query_ = dtAllocNavMeshQuery();
  if (!m->mesh_ || !m->query_ || dtStatusFailed(m->mesh_->init(&data.params))) {
    fail(error, "out of memory for the Detour mesh");
    return nullptr;
  }
  for (const auto& tile : data.tiles) {
    // Detour links tiles by writing into their data, and the cached copy is shared, so each mesh
    // gets its own.
    auto* copy = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!copy) {
      fail(error, "out of memory for the Detour mesh");
      return nullptr;
    }
    std::memcpy(copy, tile.data(), tile.size());
    if (dtStatusFailed(
            m->mesh_->addTile(copy, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      // The flag hands the copy to the mesh only when addTile succeeds; after a failure it still
      // belongs to this function.
      dtFree(copy);
      fail(error, "Detour refused a built tile");
      return nullptr;
    }
  }
  if (dtStatusFailed(m->query_->init(m->mesh_, 65535))) {
    fail(error, "out of memory for the Detour query");
    return nullptr;
  }
  m->filter_ = std::make_unique<dtQueryFilter>();
  m->filter_->setIncludeFlags(kWalkFlag);
  m->filter_->setExcludeFlags(0);
  return m;
}

NavMesh::~NavMesh() {
  // The query points into the mesh, so it goes first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

int NavMesh::polygon_count() const {
  const dtNavMesh* m = mesh_;
  int n = 0;
  // Counts all tile slots up to the capacity; unused ones have no header.
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (t && t->header) n += t->header->polyCount;
  }
  return n;
}

uint64_t NavMesh::nearest_polygon(Vec3 p, Vec3& out, float max_distance) const {
  const float h = settings_.agent_height * 2.0f;
  // Near first, then wider: the nearest polygon found in a small box is the true nearest
  // and costs far less than one large search.
  for (float across : {2.0f, 10.0f, max_distance}) {
    // The last round may be narrower than the list suggests: a limit of 5 searches 2, then 5, and
    // stops. The height searched is at least twice the agent height.
    if (across > max_distance) across = max_distance;
    const float ext[3] = {across, std::max(h, across), across};
    const float pos[3] = {p.x, p.y, p.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when nothing was found, and then the reference is 0.
    if (dtStatusSucceed(query_->findNearestPoly(pos, ext, filter_.get(), &ref, nearest)) && ref) {
      out = {nearest[0], nearest[1], nearest[2]};
      return ref;
    }
    if (across >= max_distance) break;
  }
  return 0;
}

bool NavMesh::nearest_point(Vec3 p, Vec3& out, float max_distance) const {
  return nearest_polygon(p, out, max_distance) != 0;
}

NavPath NavMesh::find_path(Vec3 from, Vec3 to) const {
  NavPath path;
  Vec3 a, b;
  dtPolyRef ra = static_cast<dtPolyRef>(nearest_polygon(from, a));
  dtPolyRef rb = static_cast<dtPolyRef>(nearest_polygon(to, b));
  if (!ra || !rb) return path;
  // Kept per thread to avoid allocating on each call. The query object itself holds the search
  // state, so one NavMesh serves one search at a time.
  static thread_local std::vector<dtPolyRef> polys(kMaxPathPolygons);
  int npolys = 0;
  const float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z};
  dtStatus st = query_->findPath(ra, rb, fa, fb, filter_.get(), polys.data(), &npolys, kMaxPathPolygons);
  if (dtStatusFailed(st) || npolys == 0) return path;
  float end[3] = {fb[0], fb[1], fb[2]};
  // If the goal cannot be reached, Detour returns the way to the polygon nearest to it. The path
  // then counts as incomplete and ends at the point of that polygon closest to the goal.
  path.complete = polys[static_cast<size_t>(npolys - 1)] == rb && !dtStatusDetail(st, DT_PARTIAL_RESULT);
  if (!path.complete) query_->closestPointOnPoly(polys[static_cast<size_t>(npolys - 1)], fb, end, nullptr);
  static thread_local std::vector<float> pts(kMaxPathPolygons * 3);
  int npts = 0;
  // Pulls the polygon corridor tight into corner points, start and end included.
  query_->findStraightPath(fa, end, polys.data(), npolys, pts.data(), nullptr, nullptr, &npts,
                           kMaxPathPolygons);
  for (int i = 0; i < npts; ++i) {
    Vec3 c{pts[static_cast<size_t>(i * 3)], pts[static_cast<size_t>(i * 3 + 1)],
           pts[static_cast<size_t>(i * 3 + 2)]};
    // Sums the straight pieces between corners: (0, 0, 0), (3, 0, 0), (3, 0, 4) gives 3 + 4 = 7.
    if (!path.corners.empty()) path.length += distance(path.corners.back(), c);
    path.corners.push_back(c);
  }
  return path;
}

}  // namespace kx
