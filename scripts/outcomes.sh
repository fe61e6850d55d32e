#!/usr/bin/env bash
# Prints what the game does with a given build, so that two builds can be compared for
# changes of behaviour (a speed-up must leave every line the same):
#   - the autopilot's result of every mission of the menu's list, seeds 1 to 3
#     (`play --headless --autopilot --mission N --seed S`, each with a fresh data folder);
#   - the output of every scenario under tests/scenarios.
#
#   scripts/outcomes.sh [BUILD_DIR] > after.txt    (BUILD_DIR defaults to build)
#   diff before.txt after.txt
#
# Runs four at a time (KX_OUTCOME_JOBS to change); the navigation meshes go to a cache
# folder of its own, made for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
exe="$build/korvantix"
[[ -x "$exe" ]] || { echo "outcomes.sh: no executable at $exe" >&2; exit 2; }
jobs=${KX_OUTCOME_JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"

one() {
  local kind=$1 what=$2 seed=${3:-}
  local out="$work/out.$kind.${what//\//_}.$seed"
  if [[ $kind == mission ]]; then
    local data
    data=$(mktemp -d -p "$work")
    "$exe" play --headless --autopilot --mission "$what" --seed "$seed" --data-dir "$data" >"$out" 2>&1 ||
      echo "exit status $?" >>"$out"
  else
    "$exe" scenario "$what" >"$out" 2>&1 || echo "exit status $?" >>"$out"
  fi
}
export -f one
export exe work

{
  for m in $(seq 1 20); do for s in 1 2 3; do echo "mission $m $s"; done; done
  find tests/scenarios -name '*.scn' | sort | sed 's/^/scenario /'
} | xargs -P "$jobs" -L 1 bash -c 'one "$@"' _

for m in $(seq 1 20); do
  for s in 1 2 3; do
    echo "== mission $m, seed $s"
    cat "$work/out.mission.$m.$s"
  done
done
for f in $(find tests/scenarios -name '*.scn' | sort); do
  echo "== scenario $f"
  cat "$work/out.scenario.${f//\//_}."
done
