#!/bin/sh
# --compare at size, warm, on the 1M-entry tree's JSON listings (sizes,
# times):
#   - a copy with one file in a hundred changed in size and 1,000 renamed
#     (bench/compare_edit.py; the renamed ones with a digest of their own on
#     both sides, so they are found moved), the listings in the system's order
#     (OLD read into its index) and sorted by name (both read side by side);
#     beside it the time to read both files once (cat) and
#     `diff <(sort a) <(sort b)` over the same listings as "path size" lines;
#   - the listing with itself, and with an empty listing each way (a
#     million added, a million removed: memory is OLD plus the differences);
#   - the tree itself as NEW (walked), beside making the same listing.
# The machine's load is printed before and after: the figures mean little
# while other work keeps the cores busy.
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
sorted="$work/compare-1m-sorted.json"
changed="$work/compare-1m-changed.json"
sorted_changed="$work/compare-1m-sorted-changed.json"
old="$work/compare-1m-old.json"
sorted_old="$work/compare-1m-sorted-old.json"
empty="$work/compare-empty.json"
"$list" --format json --sizes --times "$tree_dir" "$listing"
"$list" --format json --sizes --times --sort name "$tree_dir" "$sorted"
python3 bench/compare_edit.py "$listing" "$changed" 1000 --old "$old" \
  --paths "$work/compare-1m.txt" "$work/compare-1m-changed.txt"
python3 bench/compare_edit.py "$sorted" "$sorted_changed" 1000 --old "$sorted_old"
printf '{"directory": "x", "contents": [],\n"report": {"directories": 0, "files": 0, "complete": true}}\n' >"$empty"
ls -l "$listing" "$changed"
echo "load: $(uptime)"
echo "name seconds peak-kB"
"$list" --compare "$old" "$changed" | tail -1
bench_warm_best cat-both cat "$old" "$changed"
bench_warm_best diff-sorted-text bash -c "diff <(sort '$work/compare-1m.txt') <(sort '$work/compare-1m-changed.txt')"
bench_warm_best changed "$list" --compare "$old" "$changed"
bench_warm_best changed-sorted "$list" --compare "$sorted_old" "$sorted_changed"
bench_warm_best same "$list" --compare "$listing" "$listing"
bench_warm_best same-sorted "$list" --compare "$sorted" "$sorted"
bench_warm_best all-added "$list" --compare "$empty" "$listing"
bench_warm_best all-removed "$list" --compare "$listing" "$empty"
bench_warm_best make-listing "$list" --format json --sizes --times "$tree_dir" -
bench_warm_best tree-as-new "$list" --compare "$listing" "$tree_dir"
echo "load: $(uptime)"
