#!/bin/bash
# Set-up and test: installs what is missing, builds everything with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (tests, fuzz drivers and the
# benchmark target), generates the demo content and runs every test, fuzzers
# included, under one X server with software GL and OpenAL's null backend.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build/test
PACED=$ROOT/build/paced

bash scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEK_TESTS=ON -DVEK_SANITIZE=ON -DVEK_FUZZ=ON
cmake --build "$BUILD"
# The paced flights (label "paced") run the real program for thousands of
# frames, up to a mission won at 60 frames a second: they run from a release
# tree, built for their one test program, on the same generated content.
cmake -S . -B "$PACED" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_TESTS=ON -DVEK_RUN_DIR="$BUILD/run"
cmake --build "$PACED" --target test_paced_flight_program

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
# The texture compressor's idle OpenMP workers sleep instead of spinning.
export OMP_WAIT_POLICY=passive
"$BUILD/tools/vek_contentgen" "$BUILD/run"

JOBS=$(nproc)
# The paced flights beside the sanitizer tree's tests, each on one processor
# (the longest on two) and an X server of its own.
ctest --test-dir "$PACED" --output-on-failure -j 4 -L paced "$@" > "$PACED/paced.log" 2>&1 &
PACED_PID=$!
status=0
# The leak checker's exit scan now and then crashes in its own tracer while
# the software rasteriser's threads wind down ("Tracer caught signal 11"),
# after every test of the program passed: a failed program runs once more,
# and the log keeps both runs.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -LE paced --repeat until-pass:2 "$@" || status=$?
paced_status=0
wait "$PACED_PID" || paced_status=$?
echo "---- the paced flights (release tree) ----"
cat "$PACED/paced.log"
[ "$status" -eq 0 ] && [ "$paced_status" -eq 0 ]
