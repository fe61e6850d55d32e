// Store throughput. Every write waits for the disk (WAL, synchronous FULL), so set_int is
// bounded by fsync; reads come from SQLite's page cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace {

// Declare it before the Store that uses it: locals are destroyed in reverse order, so the store
// goes first and its directory is removed afterwards.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-store-bench-XXXXXX").string();
    // mkdtemp writes the generated name over the X's in place, hence the mutable string; if it
    // fails, path stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchDir() {
    // The error_code overload reports a failed removal instead of throwing, which in a destructor
    // would end the process.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

std::vector<std::string> key_names(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("StarCount" + std::to_string(i));
  return keys;
}

void BM_SetInt(benchmark::State& state) {
  BenchDir dir;
  kx::Store store(dir.path + "/prefs.db");
  auto keys = key_names(64);
  int32_t i = 0;
  for (auto _ : state) {
    // The mask cycles through the 64 keys: i = 64 returns to key 0 and replaces its 0 with 64, so
    // each rewrite changes the value.
    store.set_int(keys[i & 63], i);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetString(benchmark::State& state) {
  BenchDir dir;
  kx::Store store(dir.path + "/prefs.db");
  auto keys = key_names(64);
  int32_t i = 0;
  for (auto _ : state) {
    store.set_string(keys[i & 63], "101");
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The game reads counters every frame, so reads are the hot path.
void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  kx::Store store(dir.path + "/prefs.db");
  const int n = static_cast<int>(state.range(0));
  auto keys = key_names(n);
  for (int i = 0; i < n; ++i) store.set_int(keys[i], i);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.get_int(keys[i]));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt)->Arg(64)->Arg(4096);

void BM_GetIntAbsent(benchmark::State& state) {
  BenchDir dir;
  kx::Store store(dir.path + "/prefs.db");
  // Nothing has been written to this store, so each lookup is a miss.
  for (auto _ : state) benchmark::DoNotOptimize(store.get_int("TotalGrenades"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntAbsent);

void BM_Open(benchmark::State& state) {
  BenchDir dir;
  const std::string path = dir.path + "/prefs.db";
  {
    // The block closes the filling store before the timed loop opens the same file.
    kx::Store store(path);
    auto keys = key_names(200);
    for (auto& k : keys) store.set_int(k, 1);
  }
  for (auto _ : state) {
    // The store is destroyed at the end of each pass, so the figure covers closing as well as
    // opening.
    kx::Store store(path);
    benchmark::DoNotOptimize(store.is_open());
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
