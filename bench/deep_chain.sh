#!/bin/sh
# Deep trees: a chain of 10,000 levels (30,000 directories: each level holds
# the next and two empty ones) listed in the XML form by tembrel-list with
# --jobs 1 and with its default, against the minimal walk; and the peak memory
# of both on a chain of 8,000 levels. Warm cache, best of the runs; prints
# the table and the ratios the goals are stated in.
#
# usage: bench/deep_chain.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_RUNS, TEMBREL_BENCH_DIR: as for read_ahead.sh
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
. bench/native_bench.sh
bench_native_build

# chain LEVELS: the chain's path, made once.
chain() {
  dir="$work/chain-$1"
  if [ ! -f "$dir.made" ]; then
    rm -rf "$dir"
    python3 bench/make_chain.py "$dir" "$1"
    touch "$dir.made"
  fi
  echo "$dir"
}

deep=$(chain 10000)
memory=$(chain 8000)
{
  bench_warm_best tembrel-list-j1 "$list" --jobs 1 --format xml "$deep" "$work/chain-j1.xml"
  bench_warm_best tembrel-list "$list" --format xml "$deep" "$work/chain-default.xml"
  bench_warm_best minimal-walk "$walk" "$deep" "$work/chain-walk.txt"
  bench_warm_best rss-8000-j1 "$list" --jobs 1 --format xml "$memory" "$work/chain8-j1.xml"
  bench_warm_best rss-8000 "$list" --format xml "$memory" "$work/chain8-default.xml"
} >"$work/chain-results"
same=same
cmp -s "$work/chain-j1.xml" "$work/chain-default.xml" || same=DIFFERENT

awk -v same="$same" '
  { sec[$1] = $2; kb[$1] = $3; names[++n] = $1 }
  END {
    printf "%-18s %8s %9s\n", "program", "wall s", "peak MB"
    for (i = 1; i <= n; i++) printf "%-18s %8.3f %9.2f\n", names[i], sec[names[i]], kb[names[i]] / 1024
    d = sec["tembrel-list"] / sec["tembrel-list-j1"]; w = sec["tembrel-list-j1"] / sec["minimal-walk"]
    printf "10,000 levels: default %.2fx --jobs 1 (goal at most 1.05x); --jobs 1 %.2fx the minimal walk (goal within 1.3x)\n", d, w
    printf "8,000 levels: peak RSS %.2f MB by default, %.2f MB with --jobs 1 (goal under 16 MB)\n", kb["rss-8000"] / 1024, kb["rss-8000-j1"] / 1024
    printf "listing with read-ahead and with --jobs 1: %s\n", same
    if (d > 1.05) miss = miss sprintf("  default %.2fx --jobs 1\n", d)
    if (w > 1.3) miss = miss sprintf("  --jobs 1 %.2fx the minimal walk\n", w)
    if (kb["rss-8000"] >= 16384 || kb["rss-8000-j1"] >= 16384) miss = miss "  peak RSS at 8,000 levels 16 MB or more\n"
    if (same != "same") miss = miss "  the listings differ\n"
    if (miss != "") printf "Missed:\n%s", miss
    else print "All deep-tree goals met."
  }' "$work/chain-results"
