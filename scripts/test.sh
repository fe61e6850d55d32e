#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build with warnings as errors, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then short runs of the fuzzers of the
# scene loader, the scenario parser and the configuration reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== formatting (.clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build (warnings are errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_WERROR=ON -DKX_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== build with address and undefined-behaviour sanitizers"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_WERROR=ON -DKX_SANITIZE=ON -DKX_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
echo "== tests under sanitizers"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs")

if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzzing the scene loader, the scenario parser and the configuration reader (short)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON -DKX_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz_scene_loader fuzz_scenario_parser fuzz_config_reader -j"$jobs"
  # Inputs up to 1 MiB: deep nesting needs long inputs. New finds go to build-fuzz/corpus-*;
  # the seeds in the tree are read only.
  mkdir -p build-fuzz/corpus-scene-loader build-fuzz/corpus-scenario-parser build-fuzz/corpus-config-reader
  ./build-fuzz/tests/fuzz/fuzz_scene_loader -max_total_time=30 -timeout=10 -max_len=1048576 \
    build-fuzz/corpus-scene-loader tests/fuzz/corpus/scene_loader
  ./build-fuzz/tests/fuzz/fuzz_scenario_parser -max_total_time=30 -timeout=10 -max_len=1048576 \
    -dict=tests/fuzz/scenario.dict build-fuzz/corpus-scenario-parser tests/fuzz/corpus/scenario_parser \
    tests/scenarios
  # The remote documents are read up to 256 KiB; 64 KiB inputs reach every element.
  ./build-fuzz/tests/fuzz/fuzz_config_reader -max_total_time=10 -timeout=10 -max_len=65536 \
    build-fuzz/corpus-config-reader tests/fuzz/corpus/config_reader
fi
echo "== all tests passed"
