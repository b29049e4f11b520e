#!/bin/sh
# Speed and memory of tembrel-list in one thread (--jobs 1) against a minimal
# opendir/readdir walk and `tree -a -X`, on deterministic trees of N entries
# (default 100000 and 1000000). Prints one table. Each figure is the best of
# several runs (a 100k-entry walk takes well under 0.1 s and single runs
# wobble by 20 ms), after a warm-up run that puts the tree in the page cache
# for every program alike. Wall time is read to the millisecond, peak RSS
# comes from time(1).
#
# usage: bench/run.sh [N]...
# TEMBREL_BENCH_BUILD: the Release build to use or make (default build/bench)
# TEMBREL_BENCH_RUNS:  measured runs per program (default 5)
# TEMBREL_BENCH_DIR:   where the trees and outputs are kept (default /tmp/tembrel-bench);
#                      trees are made once and reused
set -e
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 100000 1000000
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-5}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
for tool in /usr/bin/time tree python3 cc cmake; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: $tool is needed" >&2; exit 1; }
done

. bench/native_bench.sh
bench_native_build

# measure NAME COMMAND...: prints "NAME seconds peak-kB output-bytes", the best of the runs.
measure() {
  name=$1
  shift
  "$@" >/dev/null 2>&1  # warm-up
  samples=""
  for _ in $(seq "$runs"); do
    # time(1) gives the peak memory; the wall clock is read here, to the ms.
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    samples="$samples$(( (end - start) / 1000000 )) $(cat "$work/time")
"
  done
  # Peak memory hardly varies; the lowest is taken as for the time.
  ms=$(printf '%s' "$samples" | awk 'NF { print $1 }' | sort -n | head -1)
  kb=$(printf '%s' "$samples" | awk 'NF { print $2 }' | sort -n | head -1)
  echo "$name $(awk "BEGIN { printf \"%.3f\", $ms / 1000 }") $kb $(wc -c <"$work/out")"
}

results="$work/results"
: >"$results"
for n in "$@"; do
  tree_dir=$(bench_native_tree "$n")
  # Every program writes every entry: no masks for tembrel-list either. The
  # walk in its one thread is measured here; read-ahead, the default, has its
  # own benchmark and goals (bench/read_ahead.sh).
  {
    measure "tembrel-list-xml" "$list" --jobs 1 --no-default-excludes --format xml "$tree_dir" "$work/out"
    measure "tembrel-list-text" "$list" --jobs 1 --no-default-excludes --format text "$tree_dir" "$work/out"
    measure "minimal-walk" "$walk" "$tree_dir" "$work/out"
    measure "tree-a-X" tree -a -X -o "$work/out" "$tree_dir"
  } | sed "s/^/$n /" >>"$results"
done

awk '
  { n[NR] = $1; name[NR] = $2; sec[NR] = $3; kb[NR] = $4; bytes[NR] = $5
    if ($2 == "minimal-walk") walk[$1] = $3
    if ($2 == "tree-a-X") tree[$1] = $3 }
  END {
    printf "%-9s %-18s %8s %9s %9s %9s %10s\n", "entries", "program", "wall s", "peak MB", "out MB", "vs walk", "tree/this"
    for (i = 1; i <= NR; i++) {
      printf "%-9s %-18s %8.3f %9.2f %9.1f %9.2f %10.2f\n", n[i], name[i], sec[i], kb[i] / 1024, bytes[i] / 1048576,
             (walk[n[i]] > 0 ? sec[i] / walk[n[i]] : 0), (sec[i] > 0 ? tree[n[i]] / sec[i] : 0)
      if (name[i] ~ /^tembrel/) {
        if (walk[n[i]] > 0 && sec[i] > 1.2 * walk[n[i]]) miss = miss sprintf("  %s at %s: %.2fx the minimal walk (goal 1.2x)\n", name[i], n[i], sec[i] / walk[n[i]])
        if (sec[i] > 0 && tree[n[i]] / sec[i] < 2.5) miss = miss sprintf("  %s at %s: only %.2fx faster than tree -a -X (goal 2.5x)\n", name[i], n[i], tree[n[i]] / sec[i])
        if (kb[i] >= 4096) miss = miss sprintf("  %s at %s: peak %.2f MB (goal under 4 MB)\n", name[i], n[i], kb[i] / 1024)
        if (!(name[i] in first)) { first[name[i]] = kb[i]; firstn[name[i]] = n[i] }
        # Peak RSS wobbles by a few hundred kB (shared library pages); growth
        # with the size of the tree would show as more than that.
        else if (kb[i] - first[name[i]] > 512 || first[name[i]] - kb[i] > 512)
          grow = grow sprintf("  %s: peak %d kB at %s entries, %d kB at %s\n", name[i], first[name[i]], firstn[name[i]], kb[i], n[i])
      }
    }
    print ""
    print "Goals for tembrel-list: within 1.2x of the minimal walk, at least 2.5x faster than tree -a -X,"
    print "peak memory under 4 MB and the same for every N."
    if (grow != "") miss = miss "  peak memory differs between sizes:\n" grow
    if (miss != "") printf "Missed:\n%s", miss
    else print "All speed and memory goals met."
  }' "$results"
