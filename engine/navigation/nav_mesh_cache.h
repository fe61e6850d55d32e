// Built navigation data and where it is kept between runs: one file per content hash in
// the cache folder (see NavMesh::cache_folder). Internal to the navigation module.
//
// A file holds a header (its format, the build's version and the content hash), the
// Detour mesh parameters, the tiles, and a checksum of all of it. A file that is short,
// of another format or build, for another hash, fails its checksum or holds a tile whose
// sizes do not add up is damaged: it is never used, and the mesh is built again.
#pragma once
#include <DetourNavMesh.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

// Built Detour data for one input, shared by every mesh made from it. Each dtNavMesh
// writes its links into its own copy, so the kept bytes stay pristine.
struct CachedNavData {
  dtNavMeshParams params{};
  std::vector<std::vector<unsigned char>> tiles;
};

namespace nav_disk_cache {

// The file for a content hash, "" when the disk cache is off.
std::string path_for(uint64_t key);
// Reads the data kept for `key`. False when there is none, or when the file is damaged
// (logged as a warning with the file and what is wrong).
bool read(uint64_t key, CachedNavData& out);
// Keeps the data for `key`: written to a temporary file first and then renamed, so that a
// reader never sees half a file. A failure is logged and otherwise ignored.
void write(uint64_t key, const CachedNavData& data);

}  // namespace nav_disk_cache
}  // namespace kx
