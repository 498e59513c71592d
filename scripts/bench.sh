#!/bin/bash
# Benchmarks: a release build of the benchmark target, run under the X server
# with software GL and OpenAL's null backend. With arguments they go to the
# benchmark program as they are; without, every benchmark runs, the demo
# flight's frame benchmarks each in a process of its own (the game starts once
# per process).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$PWD/build/bench
bash scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_TESTS=ON
cmake --build "$BUILD" --target vek_benchmarks
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
BENCH="$BUILD/tests/bench/vek_benchmarks"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$BENCH" "$@"; }
if [ $# -gt 0 ]; then
  run "$@"
  exit
fi
run --benchmark_filter=-BM_DemoFlight
for b in BM_DemoFlight/default/ BM_DemoFlight/lowest/ BM_DemoFlightMemory/ BM_DemoFlightMenu/ BM_DemoFlightRoom/ \
         BM_DemoFlightHud/panel/ BM_DemoFlightHud/bare/ BM_DemoFlightCrowd; do
  run --benchmark_filter="$b"
done
