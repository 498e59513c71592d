#!/bin/bash
# Benchmarks: a release build of the benchmark target, run under the X server.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$PWD/build/bench
bash scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_TESTS=ON
cmake --build "$BUILD" --target vek_benchmarks
LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null xvfb-run -a "$BUILD/tests/bench/vek_benchmarks" "$@"
