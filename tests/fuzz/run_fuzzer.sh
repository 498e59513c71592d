#!/bin/sh
# run_fuzzer.sh FUZZER SEED_DIR RUNS SECONDS
# Bounded fuzzing with a fixed seed, so that a run is the same wherever it runs.
# New inputs go to a scratch folder, the seed folder is only read; a crashing
# input is kept in the working folder.
fuzzer=$1; seeds=$2; runs=$3; secs=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$seeds" "$work/corpus"
"$fuzzer" -seed=1 -runs="$runs" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
          -max_len=65536 -print_final_stats=1 -artifact_prefix="$PWD/crash-$(basename "$fuzzer")-" \
          "$work/corpus" "$seeds" > "$work/log" 2>&1
rc=$?
tail -n 40 "$work/log"
exit $rc
