#!/bin/bash
# Installs the Debian 12 packages the project needs, only those missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  zlib1g-dev libpng-dev libjpeg-dev libglew-dev libglu1-mesa-dev libgl-dev libx11-dev
  libopenal-dev libopenal1 libvorbis-dev libogg-dev libsdl2-dev libgtk-3-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libminizip-dev
  libbullet-dev libbullet-extras-dev
  libsquish-dev libfreetype-dev libespeak-ng-dev espeak-ng-data fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
