#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build with warnings as errors, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a short run of the scene
# loader's fuzzer.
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
  echo "== scene loader fuzzing (short)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON -DKX_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz_scene_loader -j"$jobs"
  mkdir -p build-fuzz/corpus
  cp tests/fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
  ./build-fuzz/tests/fuzz/fuzz_scene_loader -max_total_time=30 -timeout=10 build-fuzz/corpus
fi
echo "== all tests passed"
