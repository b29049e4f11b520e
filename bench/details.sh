#!/bin/sh
# Sizes, times and JSON at speed, on the 1M-entry tree, warm and (as root)
# cold: tembrel-list --sizes --times --format xml against
# find -printf '%s %T@ %p\n' and tree -a -s -D -X; --format json against
# --format xml without sizes; and peak memory with every option at once.
#
# usage: bench/details.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_RUNS, TEMBREL_BENCH_DIR: as for read_ahead.sh
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
command -v tree >/dev/null 2>&1 || { echo "bench: tree is needed" >&2; exit 1; }
. bench/native_bench.sh
bench_native_build
tree_dir=$(bench_native_tree 1000000)

can_drop=no
if [ "$(id -u)" = 0 ] && sync && echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; then can_drop=yes; fi
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# measure STATE NAME COMMAND...: "STATE NAME seconds peak-kB", standard output
# discarded.
measure() {
  state=$1 name=$2
  shift 2
  before=true
  if [ "$state" = cold ]; then before=drop_caches; else "$@" >/dev/null 2>&1; fi
  echo "$state $name $(bench_best_of "$runs" "$before" /dev/null "$@")"
}

states=warm
[ "$can_drop" = yes ] && states="warm cold"
for state in $states; do
  measure "$state" details-xml "$list" --sizes --times --format xml "$tree_dir" "$work/details.xml"
  measure "$state" find-printf find "$tree_dir" -printf '%s %T@ %p\n'
  measure "$state" tree-sD tree -a -s -D -X --timefmt %FT%T "$tree_dir"
  measure "$state" xml "$list" --format xml "$tree_dir" "$work/plain.xml"
  measure "$state" json "$list" --format json "$tree_dir" "$work/plain.json"
  measure "$state" everything "$list" --format json --sizes --times --sort name --dirs-first --ignore '*.log' \
    --summary "$tree_dir" "$work/everything.json"
done >"$work/details-results"

awk -v can_drop="$can_drop" '
  { key = $1 " " $2; sec[key] = $3; kb[key] = $4; if (!($1 in seen)) { seen[$1] = 1; states[++n] = $1 } }
  END {
    for (i = 1; i <= n; i++) {
      s = states[i]
      printf "\n%s cache, 1000000 entries\n%-14s %8s %9s\n", s, "run", "wall s", "peak MB"
      split("details-xml find-printf tree-sD xml json everything", names, " ")
      for (j = 1; j <= 6; j++) printf "%-14s %8.3f %9.2f\n", names[j], sec[s " " names[j]], kb[s " " names[j]] / 1024
    }
    w = sec["warm details-xml"] / sec["warm find-printf"]; t = sec["warm tree-sD"] / sec["warm details-xml"]
    j = sec["warm json"] / sec["warm xml"]
    printf "\nwarm: --sizes --times %.2fx find -printf (goal at most 1.0x), tree -s -D %.2fx slower (goal at least 3x)\n", w, t
    printf "warm: --format json %.2fx --format xml (goal within 1.1x)\n", j
    if (w > 1.0) miss = miss sprintf("  warm %.2fx find -printf\n", w)
    if (t < 3) miss = miss sprintf("  tree only %.2fx slower\n", t)
    if (j > 1.1) miss = miss sprintf("  json %.2fx xml\n", j)
    if (("cold details-xml") in sec) {
      c = sec["cold details-xml"] / sec["cold find-printf"]
      printf "cold: --sizes --times %.2fx find -printf (goal at most 0.6x)\n", c
      if (c > 0.6) miss = miss sprintf("  cold %.2fx find -printf\n", c)
    } else print "Cold runs skipped: dropping the page cache needs root."
    m = kb["warm everything"]
    printf "peak RSS with every option: %.2f MB (goal under 16 MB)\n", m / 1024
    if (m >= 16384) miss = miss "  peak RSS 16 MB or more\n"
    if (miss != "") printf "Missed:\n%s", miss
    else print "All goals met."
  }' "$work/details-results"
