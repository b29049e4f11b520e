#!/bin/sh
# --compare at size, warm: the 1M-entry tree's JSON listing (sizes, times)
# compared with itself (OLD's index and NEW's stream, no differences), with
# an empty listing each way (a million added, a million removed: memory is
# OLD plus the differences), and with the tree itself as NEW (walked).
#
# usage: bench/compare.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_RUNS, TEMBREL_BENCH_DIR: as for read_ahead.sh
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
. bench/native_bench.sh
bench_native_build
tree_dir=$(bench_native_tree 1000000)

listing="$work/compare-1m.json"
empty="$work/compare-empty.json"
"$list" --format json --sizes --times "$tree_dir" "$listing"
printf '{"directory": "x", "contents": [],\n"report": {"directories": 0, "files": 0, "complete": true}}\n' >"$empty"
ls -l "$listing"
echo "name seconds peak-kB"
bench_warm_best same "$list" --compare "$listing" "$listing"
bench_warm_best all-added "$list" --compare "$empty" "$listing"
bench_warm_best all-removed "$list" --compare "$listing" "$empty"
bench_warm_best tree-as-new "$list" --compare "$listing" "$tree_dir"
