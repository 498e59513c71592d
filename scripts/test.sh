#!/bin/bash
# Set-up and test: installs what is missing, builds everything with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (tests, fuzz drivers and the
# benchmark target), generates the demo content and runs every test, fuzzers
# included, under one X server with software GL and OpenAL's null backend.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build/test

bash scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEK_TESTS=ON -DVEK_SANITIZE=ON -DVEK_FUZZ=ON
cmake --build "$BUILD"

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
# The texture compressor's idle OpenMP workers sleep instead of spinning.
export OMP_WAIT_POLICY=passive
"$BUILD/tools/vek_contentgen" "$BUILD/run"

JOBS=$(nproc)
# The paced runs of many frames (label paced_long: 60 frames a second and the
# missions won by flying) take about an hour under the sanitizers; they run
# with `ctest --test-dir build/test -L paced_long`, not here.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -LE paced_long "$@"
