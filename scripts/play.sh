#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to `korvantix play`
# (for example --headless, --autopilot --mission 1, --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korvantix
exec ./build/korvantix play "$@"
