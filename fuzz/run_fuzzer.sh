#!/usr/bin/env bash
# Runs one fuzzer from its seed corpus for a number of runs, or for a time,
# spread over jobs.
#   bash fuzz/run_fuzzer.sh BUILD_DIR FUZZER RUNS|SECONDSs [JOBS]
# RUNS is a count of runs; a figure that ends in "s" ("30s") is a time in
# seconds instead, which each job runs in full.
# BUILD_DIR holds the built fuzzers (the main build's fuzz/ directory, or a
# build of fuzz/ on its own). New inputs collect in BUILD_DIR/corpus/FUZZER,
# which each run starts afresh; crashes land in BUILD_DIR/findings/FUZZER.
# With JOBS above 1 each job makes RUNS / JOBS runs with a seed of its own.
set -euo pipefail
build=$(cd "$1" && pwd)
fuzzer=$2
limit=$3
jobs=${4:-1}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus/$fuzzer
work=$build/corpus/$fuzzer
findings=$build/findings/$fuzzer
rm -rf "$work"
mkdir -p "$work" "$findings"
cd "$findings"
# Inputs stay short: a command tail is at most 127 bytes, and a few hundred
# bytes of drive answers cover several parks.
max_len=512
[ "$fuzzer" = command_tail_fuzzer ] && max_len=127
options=(-max_len=$max_len -timeout=20 -rss_limit_mb=2048 -print_final_stats=1)
if [[ $limit == *s ]]; then
  bound=(-max_total_time="${limit%s}")
  job_bound=("${bound[@]}")
else
  bound=(-runs="$limit")
  job_bound=(-runs=$((limit / jobs)))
fi
if [ "$jobs" -le 1 ]; then
  exec "$build/$fuzzer" "${options[@]}" -seed=1 "${bound[@]}" "$work" "$seeds"
fi
pids=()
for job in $(seq 1 "$jobs"); do
  "$build/$fuzzer" "${options[@]}" -seed="$job" "${job_bound[@]}" "$work" "$seeds" \
    > "$findings/job-$job.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
grep -h -E '^(Done|stat::number_of_executed_units)' "$findings"/job-*.log | sort | uniq -c || true
exit $status
