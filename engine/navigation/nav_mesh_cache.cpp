/*
 * Flattens built mesh data into one byte buffer and restores it, so that a later run can load what
 * an earlier one built. write() lays the fields out through Writer, ends them with a hash of all
 * the bytes before it and moves the finished file into place. read() loads the file whole and
 * hands it to parse(), which takes the fields in the same order. Both get their file name from
 * path_for(), and an empty folder there turns both into no-ops. The folder choice is shared state
 * behind one mutex.
 */
#include "engine/navigation/nav_mesh_cache.h"

#include <DetourCommon.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/core/log.h"
#include "engine/navigation/nav_geometry.h"
#include "engine/navigation/nav_mesh.h"

namespace kx {

namespace {

// Eight characters with no terminating null, so it is written and compared by its size, not as a C
// string.
constexpr char kMagic[8] = {'K', 'X', 'N', 'A', 'V', 'M', 'S', 'H'};
// The layout of the file below.
constexpr uint32_t kFormat = 1;
// The build itself: raise it whenever the mesh built from the same input changes (Recast
// settings, tiling, filters), so that files kept by an older build are not used.
constexpr uint32_t kBuildVersion = 1;
// A file beyond this is not a mesh of this game (THEME1's is under 2 MB).
constexpr size_t kMaxFileBytes = size_t(1) << 30;

// Guards the two variables below; it is not recursive, so code that holds it must not call
// cache_folder() or path_for().
std::mutex folder_mutex;
std::string chosen_folder;
bool disk_cache_on = true;

std::string environment_folder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/korvantix";  // relative ones are invalid
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.cache/korvantix";
  return "";
}

// Appends values as they lie in memory, in the machine's byte order and with no padding between
// fields. put() therefore suits only plain values without pointers.
struct Writer {
  std::vector<unsigned char> bytes;
  void raw(const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  }
  template <class T>
  void put(T v) {
    raw(&v, sizeof v);
  }
};

struct Reader {
  const std::vector<unsigned char>& bytes;
  size_t at = 0;
  bool raw(void* p, size_t n) {
    // `at` never passes the end, so the subtraction cannot wrap, whereas `at + n` could for a huge
    // n. With 20 bytes and `at` 16, a read of 8 is refused and `at` stays at 16.
    if (n > bytes.size() - at) return false;
    std::memcpy(p, bytes.data() + at, n);
    at += n;
    return true;
  }
  template <class T>
  bool get(T& v) {
    return raw(&v, sizeof v);
  }
};

// Whether a tile's header is Detour's and its counts account for exactly its size (the
// layout dtNavMesh::addTile reads).
bool tile_sound(const std::vector<unsigned char>& t) {
  if (t.size() < sizeof(dtMeshHeader)) return false;
  dtMeshHeader h;
  std::memcpy(&h, t.data(), sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // A negative count would become a huge unsigned number once multiplied by a sizeof below.
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return false;
  // Each section is rounded up to a multiple of four bytes: 3 vertices take 4 * 3 * 3 = 36. The
  // sum must match exactly, so a tile with bytes missing or left over is refused.
  const long long size = dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * h.vertCount) +
                         dtAlign4(sizeof(dtPoly) * h.polyCount) + dtAlign4(sizeof(dtLink) * h.maxLinkCount) +
                         dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount) +
                         dtAlign4(sizeof(float) * 3 * h.detailVertCount) + dtAlign4(4 * h.detailTriCount) +
                         dtAlign4(sizeof(dtBVNode) * h.bvNodeCount) +
                         dtAlign4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
  return size == static_cast<long long>(t.size());
}

// Parses a file's bytes; "" when sound, else what is wrong.
std::string parse(const std::vector<unsigned char>& bytes, uint64_t key, CachedNavData& out) {
  // At least 8 bytes of magic and 8 of checksum: `body` cannot wrap, and the unchecked read of the
  // magic below cannot fail.
  if (bytes.size() < sizeof kMagic + sizeof(uint64_t)) return "too short";
  const size_t body = bytes.size() - sizeof(uint64_t);
  uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + body, sizeof sum);
  // Checked before any field is believed. The third argument must stay equal to the one write()
  // passes, or every kept file is refused.
  if (sum != nav_hash_bytes(bytes.data(), body, 14695981039346656037ull))
    return "its checksum does not match";
  Reader r{bytes};
  char magic[sizeof kMagic];
  uint32_t format = 0, build = 0, count = 0;
  uint64_t stored_key = 0;
  r.raw(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) return "it is not a navigation mesh file";
  if (!r.get(format) || format != kFormat) return "it has another format";
  if (!r.get(build) || build != kBuildVersion) return "an older build made it";
  // The key is in the file name too; the stored copy catches a file that was renamed or copied.
  if (!r.get(stored_key) || stored_key != key) return "it holds the mesh of other geometry";
  dtNavMeshParams& p = out.params;
  if (!r.raw(p.orig, sizeof p.orig) || !r.get(p.tileWidth) || !r.get(p.tileHeight) || !r.get(p.maxTiles) ||
      !r.get(p.maxPolys) || !r.get(count))
    return "too short";
  // maxTiles is tested for being positive before its cast to unsigned. The `!(x > 0)` form also
  // refuses NaN, which `x <= 0` would let through.
  if (p.maxTiles <= 0 || p.maxPolys <= 0 || count > static_cast<uint32_t>(p.maxTiles) || !(p.tileWidth > 0) ||
      !(p.tileHeight > 0))
    return "its mesh parameters are out of range";
  out.tiles.clear();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    if (!r.get(size) || size > body - r.at) return "too short";
    std::vector<unsigned char> tile(size);
    r.raw(tile.data(), size);
    if (!tile_sound(tile)) return "tile " + std::to_string(i) + " is not a sound Detour tile";
    out.tiles.push_back(std::move(tile));
  }
  // The count and the tile sizes must account for the body up to the checksum, to the byte.
  if (r.at != body) return "it has bytes after its last tile";
  return "";
}

}  // namespace

std::string NavMesh::cache_folder() {
  // Switching the cache off wins over a chosen folder, and a chosen folder over the environment's.
  std::lock_guard lock(folder_mutex);
  if (!disk_cache_on) return "";
  return chosen_folder.empty() ? environment_folder() : chosen_folder;
}

void NavMesh::set_cache_folder(const std::string& path) {
  std::lock_guard lock(folder_mutex);
  // An empty path goes back to the environment's folder.
  chosen_folder = path;
}

void NavMesh::set_disk_cache(bool on) {
  std::lock_guard lock(folder_mutex);
  disk_cache_on = on;
}

namespace nav_disk_cache {

std::string path_for(uint64_t key) {
  std::string folder = NavMesh::cache_folder();
  if (folder.empty()) return "";
  char name[40];
  // The key is padded to 16 hex digits: 255 gives "/navmesh-00000000000000ff.bin", 29 characters,
  // which fits the buffer with its null.
  std::snprintf(name, sizeof name, "/navmesh-%016llx.bin", static_cast<unsigned long long>(key));
  return folder + name;
}

bool read(uint64_t key, CachedNavData& out) {
  std::string path = path_for(key);
  if (path.empty()) return false;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;  // not kept yet
  std::string why;
  // Tested before the buffer is allocated, since the whole file is read into memory.
  if (size > kMaxFileBytes) {
    why = "it is larger than any mesh";
  } else if (std::ifstream in(path, std::ios::binary); !in) {
    why = "it cannot be opened";
  } else {
    // One read of the size found (a file that changed meanwhile fails its checksum).
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was really read, so that a short read fails in parse() instead of passing zeros
    // on as data.
    bytes.resize(static_cast<size_t>(in.gcount()));
    why = parse(bytes, key, out);
  }
  if (why.empty()) return true;
  log_warning("navigation mesh cache file " + path + " is damaged (" + why + "): building the mesh again");
  // parse() fills `out` as it goes, so a failure late in the file leaves part of a mesh there; the
  // caller gets empty data instead.
  out = CachedNavData{};
  return false;
}

void write(uint64_t key, const CachedNavData& d) {
  std::string path = path_for(key);
  if (path.empty()) return;
  // The order of the fields is the one parse() reads; a change here needs the same change there
  // and a new kFormat.
  Writer w;
  w.raw(kMagic, sizeof kMagic);
  w.put(kFormat);
  w.put(kBuildVersion);
  w.put(key);
  w.raw(d.params.orig, sizeof d.params.orig);
  w.put(d.params.tileWidth);
  w.put(d.params.tileHeight);
  w.put(d.params.maxTiles);
  w.put(d.params.maxPolys);
  w.put(static_cast<uint32_t>(d.tiles.size()));
  for (const auto& t : d.tiles) {
    w.put(static_cast<uint32_t>(t.size()));
    w.raw(t.data(), t.size());
  }
  // The hash is worked out before put() appends it, so it covers every byte ahead of itself and
  // nothing more.
  w.put(nav_hash_bytes(w.bytes.data(), w.bytes.size(), 14695981039346656037ull));

  std::error_code ec;
  std::filesystem::path target(path);
  // The result is not looked at: without the folder, opening the temporary file below fails and is
  // reported there.
  std::filesystem::create_directories(target.parent_path(), ec);
  // A name of its own per process and write, so that runs side by side never share one.
  static std::atomic<unsigned> serial{0};
  // The third write of process 812 goes to the path plus ".tmp812-2".
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk shows in the stream's state before
    // the rename.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      log_warning("cannot keep the navigation mesh in " + path + ": writing failed");
      return;
    }
  }
  // The temporary file lies in the target's own folder, so this is a rename within one file system
  // and replaces an earlier file in one step.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    log_warning("cannot keep the navigation mesh in " + path + ": " + ec.message());
  }
}

}  // namespace nav_disk_cache
}  // namespace kx
