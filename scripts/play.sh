#!/bin/bash
# Set-up and play: installs what is missing, builds the game in release mode,
# generates the demo content into the run folder and starts the game there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build/release

bash scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD"
"$BUILD/tools/vek_contentgen" "$BUILD/run"

if [ ! -x "$BUILD/run/rotorfall" ]; then
  echo "play: set-up done; the game program does not exist yet, so nothing is started."
  exit 0
fi
cd "$BUILD/run"
exec ./rotorfall "$@"
