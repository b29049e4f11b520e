#!/bin/sh
# Read-ahead, warm and cold: tembrel-list with --jobs 1 (the walk reads every
# directory itself) and with its default, against a minimal readdir walk,
# find, fd with one and eight threads, and bfs, on deterministic trees of N entries
# (default 200000 and 1000000). Prints one table per cache state: wall time,
# peak RSS, and the ratios the goals are stated in. Also checks that the two
# tembrel-list runs wrote the same bytes, and how long a stop (SIGINT) takes to
# end a cold run with read-ahead.
#
# Cold means every run starts after `sync; echo 3 > /proc/sys/vm/drop_caches`,
# which only root may do; without that right the cold table is skipped, and
# the script says so. Warm runs follow a warm-up run; each figure is the best
# of the runs.
#
# usage: bench/read_ahead.sh [N]...
# TEMBREL_BENCH_BUILD: the Release build to use or make (default build/bench)
# TEMBREL_BENCH_RUNS:  measured runs per program and cache state (default 3)
# TEMBREL_BENCH_DIR:   where the trees and outputs are kept (default /tmp/tembrel-bench)
set -e
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 200000 1000000
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"

# fd and bfs are the parallel walkers to beat; Debian calls fd fdfind.
if { ! command -v fdfind || ! command -v bfs; } >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  echo "installing fd-find and bfs ..." >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq fd-find bfs >/dev/null 2>&1 ||
    { apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq fd-find bfs >/dev/null 2>&1; } || true
fi
for tool in /usr/bin/time python3 cc cmake find fdfind bfs; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: $tool is needed" >&2; exit 1; }
done

. bench/native_bench.sh
bench_native_build

can_drop=no
if [ "$(id -u)" = 0 ] && sync && echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; then can_drop=yes; fi
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# measure STATE NAME OUTPUT COMMAND...: prints "STATE NAME seconds peak-kB",
# the best of the runs; the command's standard output goes to OUTPUT.
measure() {
  state=$1 name=$2 output=$3
  shift 3
  before=true
  if [ "$state" = cold ]; then before=drop_caches; else "$@" >"$output" 2>/dev/null; fi
  echo "$state $name $(bench_best_of "$runs" "$before" "$output" "$@")"
}

# The time from SIGINT to the end of a cold run with read-ahead, in ms: the
# worst of the stops that found the run still going (delays in seconds).
stop_latency() {
  worst=0 stops=0
  for delay in 0.1 0.2 0.3 0.5 0.7; do
    drop_caches
    "$list" --format xml "$1" "$work/stopped.xml" 2>/dev/null &
    pid=$!
    sleep "$delay"
    start=$(date +%s%N)
    if kill -INT "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      end=$(date +%s%N)
      ms=$(( (end - start) / 1000000 ))
      stops=$((stops + 1))
      [ "$ms" -gt "$worst" ] && worst=$ms
    else
      wait "$pid" 2>/dev/null || true
    fi
  done
  echo "$worst $stops"
}

results="$work/read-ahead-results"
: >"$results"
same=""
for n in "$@"; do
  tree_dir=$(bench_native_tree "$n")
  states=warm
  [ "$can_drop" = yes ] && states="warm cold"
  for state in $states; do
    {
      measure "$state" "tembrel-list-j1" /dev/null "$list" --jobs 1 --format xml "$tree_dir" "$work/j1.xml"
      measure "$state" "tembrel-list" /dev/null "$list" --format xml "$tree_dir" "$work/default.xml"
      measure "$state" "minimal-walk" /dev/null "$walk" "$tree_dir" "$work/walk.txt"
      measure "$state" "find" "$work/find.txt" find "$tree_dir"
      measure "$state" "fdfind-j1" "$work/fd.txt" fdfind -j1 -H -I -u . "$tree_dir"
      measure "$state" "fdfind-j8" "$work/fd.txt" fdfind -j8 -H -I -u . "$tree_dir"
      measure "$state" "bfs" "$work/bfs.txt" bfs "$tree_dir"
    } | sed "s/^/$n /" >>"$results"
    if cmp -s "$work/j1.xml" "$work/default.xml"; then same="$same $n:$state:same"; else same="$same $n:$state:DIFFERENT"; fi
  done
done

stop_ms=""
if [ "$can_drop" = yes ]; then
  last=""
  for n in "$@"; do last=$n; done
  stop_ms=$(stop_latency "$work/tree-$last")
fi

awk -v same="$same" -v can_drop="$can_drop" -v stop_ms="$stop_ms" '
  { n = $1; state = $2; name = $3; key = n " " state
    sec[key, name] = $4; kb[key, name] = $5
    if (!(key in seen)) { seen[key] = 1; keys[++count] = key }
    if (!(name in named)) { named[name] = 1; names[++programs] = name } }
  END {
    for (k = 1; k <= count; k++) {
      key = keys[k]
      split(key, part, " ")
      printf "\n%s cache, %s entries\n", part[2], part[1]
      printf "%-18s %8s %9s %9s %9s\n", "program", "wall s", "peak MB", "vs walk", "vs j1"
      for (p = 1; p <= programs; p++) {
        name = names[p]
        printf "%-18s %8.3f %9.2f %9.2f %9.2f\n", name, sec[key, name], kb[key, name] / 1024,
               sec[key, name] / sec[key, "minimal-walk"], sec[key, name] / sec[key, "tembrel-list-j1"]
      }
    }
    print ""
    if (can_drop != "yes") print "Cold runs skipped: dropping the page cache needs root (echo 3 > /proc/sys/vm/drop_caches)."
    split(same, checks, " ")
    for (c in checks) { split(checks[c], f, ":"); if (f[3] != "same") miss = miss sprintf("  output with read-ahead differs from --jobs 1 (%s entries, %s)\n", f[1], f[2]) }
    big = keys[count]; split(big, part, " "); top = part[1]
    cold = top " cold"; warm = top " warm"
    if ((cold, "tembrel-list") in sec) {
      r = sec[cold, "tembrel-list"] / sec[cold, "minimal-walk"]
      printf "cold %s: tembrel-list %.2fx the minimal walk (goal at most 0.55x), %.2fx fdfind -j8 and %.2fx bfs (goal under 1x both)\n", top, r, sec[cold, "tembrel-list"] / sec[cold, "fdfind-j8"], sec[cold, "tembrel-list"] / sec[cold, "bfs"]
      if (r > 0.55) miss = miss sprintf("  cold %s: %.2fx the minimal walk (goal at most 0.55x)\n", top, r)
      if (sec[cold, "tembrel-list"] >= sec[cold, "fdfind-j8"]) miss = miss sprintf("  cold %s: not faster than fdfind -j8\n", top)
      if (sec[cold, "tembrel-list"] >= sec[cold, "bfs"]) miss = miss sprintf("  cold %s: not faster than bfs\n", top)
    }
    w = sec[warm, "tembrel-list"] / sec[warm, "tembrel-list-j1"]
    printf "warm %s: tembrel-list %.2fx --jobs 1 (goal at most 1x)\n", top, w
    if (w > 1) miss = miss sprintf("  warm %s: %.2fx --jobs 1 (goal at most 1x)\n", top, w)
    split(keys[1], first, " ")
    low = kb[keys[1], "tembrel-list"]; high = kb[warm, "tembrel-list"]
    printf "peak RSS with read-ahead: %.2f MB at %s entries, %.2f MB at %s (goal under 8 MB)\n", low / 1024, first[1], high / 1024, top
    if (high >= 8192) miss = miss sprintf("  peak RSS %.2f MB at %s (goal under 8 MB)\n", high / 1024, top)
    if (stop_ms != "") {
      split(stop_ms, stop, " ")
      printf "stop: SIGINT to exit of a cold run with read-ahead, worst of %d: %d ms (goal under 100 ms)\n", stop[2], stop[1]
      if (stop[2] == 0) miss = miss "  no stop found the run still going\n"
      if (stop[1] >= 100) miss = miss sprintf("  a stop took %d ms (goal under 100 ms)\n", stop[1])
    }
    if (miss != "") printf "Missed:\n%s", miss
    else print "All read-ahead goals met."
  }' "$results"
