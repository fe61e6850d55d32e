#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing korvantix need.
# Idempotent: packages already present are left alone. As root it runs apt-get;
# otherwise it prints the command to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  libbullet-dev librecast-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev
  libpugixml-dev nlohmann-json3-dev rapidjson-dev libglm-dev libstb-dev libcpp-httplib-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl1 xvfb xauth fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-numpy python3-pil fonts-material-design-icons-iconfont
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing; run as root:"
  echo "  apt-get update && $cmd"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$cmd
echo "setup: installed ${missing[*]}"
