#!/usr/bin/env bash
# Installs the Debian packages Sillow needs (when missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir [cmake options...]]; SETUP_TARGETS limits what is built.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
shift || true

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl1-mesa-dri libglu1-mesa-dev libegl-mesa0
  libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-dejavu-core libpng-dev
  xvfb xdotool x11-utils imagemagick python3 python3-numpy python3-scipy
  libgtest-dev libgmock-dev libbenchmark-dev sox
  libcli11-dev libkissfft-dev libebur128-dev ffmpeg clang libclang-rt-14-dev
  lv2-dev sordi liblilv-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

WERROR=OFF
[ -n "${CI:-}" ] && WERROR=ON
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSILLOW_WERROR="$WERROR" "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j "$(nproc)" ${SETUP_TARGETS:+--target $SETUP_TARGETS}
