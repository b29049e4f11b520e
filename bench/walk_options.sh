#!/bin/sh
# The walk's options at speed: tembrel-list --sort name, --ignore and a
# thousand --ignore patterns on the 1M-entry tree against the default, warm,
# best of the runs; and the peak memory of --sort name on one directory of
# 1M files, which an order must hold whole.
#
# usage: bench/walk_options.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_RUNS, TEMBREL_BENCH_DIR: as for read_ahead.sh
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
. bench/native_bench.sh
bench_native_build
tree_dir=$(bench_native_tree 1000000)

flat="$work/flat-1000000"
if [ ! -f "$flat.made" ]; then
  rm -rf "$flat"
  echo "making a directory of 1000000 files in $flat ..." >&2
  python3 -c "
import os, sys
os.makedirs(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY)
for i in range(1000000):
    os.close(os.open('file_%07d_%s.txt' % ((i * 7919) % 1000000, 'x' * (i % 13)), os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
" "$flat"
  touch "$flat.made"
fi

# A thousand --ignore patterns, as a large ignore file gives them: plain
# names, names by their start and by their end; two of them match (the same
# two as the --ignore run above), the rest nothing in the tree.
ignore_many=$(awk 'BEGIN {
  for (i = 0; i < 333; i++) printf "--ignore\nscratch_%04d.tmp\n--ignore\ncache_%04d*\n--ignore\n*.part%04d\n", i, i, i
  print "--ignore\nimages_raw*\n--ignore\n*.log"
}')

{
  bench_warm_best default "$list" --format xml "$tree_dir" "$work/options-default.xml"
  bench_warm_best sort-name "$list" --format xml --sort name "$tree_dir" "$work/options-sort.xml"
  bench_warm_best ignore "$list" --format xml --ignore 'images_raw*' --ignore '*.log' "$tree_dir" "$work/options-ignore.xml"
  # One argument a line, each taken whole: no splitting at spaces, no
  # expansion of the patterns' stars.
  set -f
  old_ifs=$IFS
  IFS='
'
  bench_warm_best ignore-1000 "$list" --format xml $ignore_many "$tree_dir" "$work/options-ignore-1000.xml"
  IFS=$old_ifs
  set +f
  bench_warm_best flat-default "$list" --format xml "$flat" "$work/flat-default.xml"
  bench_warm_best flat-sort-name "$list" --format xml --sort name "$flat" "$work/flat-sort.xml"
} >"$work/options-results"

awk '
  { sec[$1] = $2; kb[$1] = $3; names[++n] = $1 }
  END {
    printf "%-18s %8s %9s\n", "run", "wall s", "peak MB"
    for (i = 1; i <= n; i++) printf "%-18s %8.3f %9.2f\n", names[i], sec[names[i]], kb[names[i]] / 1024
    s = sec["sort-name"] / sec["default"]; g = sec["ignore"] / sec["default"]; m = sec["ignore-1000"] / sec["default"]
    printf "1M tree, warm: --sort name %.2fx the default, --ignore %.2fx, 1,000 --ignore %.2fx (goal at most 1.3x)\n", s, g, m
    printf "one directory of 1M files: --sort name peak RSS %.1f MB (goal under 150 MB)\n", kb["flat-sort-name"] / 1024
    if (s > 1.3) miss = miss sprintf("  --sort name %.2fx\n", s)
    if (g > 1.3) miss = miss sprintf("  --ignore %.2fx\n", g)
    if (m > 1.3) miss = miss sprintf("  1,000 --ignore %.2fx\n", m)
    if (kb["flat-sort-name"] >= 150 * 1024) miss = miss "  --sort name on 1M files: 150 MB or more\n"
    if (miss != "") printf "Missed:\n%s", miss
    else print "All walk-option goals met."
  }' "$work/options-results"
