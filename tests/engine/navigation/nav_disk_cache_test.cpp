// The navigation mesh kept on disk between runs: a later start loads it instead of
// building, and a damaged file is built again, never used.
#include <DetourNavMesh.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/navigation/nav_fixture.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

// The checksum at the end of a file made right again for the bytes before it.
void reseal(std::vector<unsigned char>& b) {
  const size_t body = b.size() - 8;
  uint64_t sum = nav_hash_bytes(b.data(), body, 14695981039346656037ull);
  std::memcpy(b.data() + body, &sum, 8);
}

class NavDiskCache : public NavTest {
 protected:
  // A level, its mesh built once (and so kept on disk); the memory cache then forgotten,
  // as in a new run of the game.
  void SetUp() override {
    NavTest::SetUp();
    floor(0, 0, 30, 30);
    obstacle({0, 1, 0}, {2, 2, 12});
    NavMesh::clear_cache();
    build();
    first_ = nav().mesh()->find_path({-8, 0, 0}, {8, 0, 0});
    NavMesh::clear_cache();
  }
  void TearDown() override {
    NavMesh::set_disk_cache(true);
    NavTest::TearDown();
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(NavMesh::cache_folder(), ec)) out.push_back(e.path());
    return out;
  }
  std::vector<unsigned char> bytes() const {
    std::ifstream in(files().at(0), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void put(const std::vector<unsigned char>& b) const {
    std::ofstream(files().at(0), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  void expect_same_paths() {
    NavPath p = nav().mesh()->find_path({-8, 0, 0}, {8, 0, 0});
    ASSERT_EQ(p.corners.size(), first_.corners.size());
    EXPECT_EQ(p.length, first_.length);
  }
  NavPath first_;
};

TEST_F(NavDiskCache, ALaterRunLoadsTheKeptMesh) {
  ASSERT_EQ(files().size(), 1u);
  EXPECT_EQ(files()[0].parent_path(), fs::path(data_dir_ + "/cache/korvantix"));
  build();
  EXPECT_TRUE(nav().mesh()->from_disk());
  EXPECT_TRUE(nav().mesh()->from_cache());
  expect_same_paths();
  // Then from memory, no longer from disk.
  build();
  EXPECT_TRUE(nav().mesh()->from_cache());
  EXPECT_FALSE(nav().mesh()->from_disk());
}

TEST_F(NavDiskCache, TheFolderComesFromTheEnvironmentUnlessOneIsNamed) {
  setenv("XDG_CACHE_HOME", "/tmp/kx-xdg-cache", 1);
  EXPECT_EQ(NavMesh::cache_folder(), "/tmp/kx-xdg-cache/korvantix");
  setenv("XDG_CACHE_HOME", "relative/cache", 1);  // not absolute: ignored
  EXPECT_EQ(NavMesh::cache_folder(), std::string(std::getenv("HOME")) + "/.cache/korvantix");
  NavMesh::set_cache_folder(data_dir_ + "/named");
  EXPECT_EQ(NavMesh::cache_folder(), data_dir_ + "/named");
  NavMesh::set_cache_folder("");
  NavMesh::set_disk_cache(false);
  EXPECT_EQ(NavMesh::cache_folder(), "");
}

TEST_F(NavDiskCache, NothingIsReadOrWrittenWithTheDiskCacheOff) {
  NavMesh::set_disk_cache(false);
  build();
  EXPECT_FALSE(nav().mesh()->from_cache());
  NavMesh::set_disk_cache(true);
  fs::remove(files().at(0));
  NavMesh::set_disk_cache(false);
  NavMesh::clear_cache();
  build();
  NavMesh::set_disk_cache(true);
  EXPECT_TRUE(files().empty());
}

struct Damage {
  const char* what;
  void (*apply)(std::vector<unsigned char>&);
  const char* reason;  // in the warning
};

const Damage kDamages[] = {
    {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }, "checksum"},
    {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, "too short"},
    {"a byte changed", [](std::vector<unsigned char>& b) { b[b.size() / 2] ^= 0x20; }, "checksum"},
    {"not a mesh file",
     [](std::vector<unsigned char>& b) {
       b.assign(4096, 'x');
       reseal(b);
     },
     "not a navigation mesh file"},
    {"an older build's",
     [](std::vector<unsigned char>& b) {
       b[12] += 1;  // the build version after the magic and the format
       reseal(b);
     },
     "older build"},
    {"another level's",
     [](std::vector<unsigned char>& b) {
       b[16] ^= 1;  // the content hash
       reseal(b);
     },
     "other geometry"},
    {"a tile that does not add up",
     [](std::vector<unsigned char>& b) {
       // The first tile's header follows the magic, format, build, hash, 7 parameter
       // values, the tile count and the tile's size.
       const size_t tile = 8 + 4 + 4 + 8 + 7 * 4 + 4 + 4;
       dtMeshHeader h;
       std::memcpy(&h, b.data() + tile, sizeof h);
       h.polyCount += 1000;
       std::memcpy(b.data() + tile, &h, sizeof h);
       reseal(b);
     },
     "not a sound Detour tile"},
};

class DamagedFiles : public NavDiskCache, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFiles, AreBuiltAgainAndWrittenAnew) {
  const Damage& d = GetParam();
  std::vector<unsigned char> b = bytes();
  d.apply(b);
  put(b);
  eng().log().clear();
  build();
  EXPECT_FALSE(nav().mesh()->from_cache());
  expect_same_paths();
  EXPECT_EQ(eng().log().count("navigation mesh cache file " + files().at(0).string() + " is damaged"), 1u);
  EXPECT_EQ(eng().log().count(d.reason), 1u) << eng().log().lines().back();
  // The file was written anew: the next run loads it.
  NavMesh::clear_cache();
  build();
  EXPECT_TRUE(nav().mesh()->from_disk());
  expect_same_paths();
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFiles, ::testing::ValuesIn(kDamages), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace kx::testing
