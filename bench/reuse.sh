#!/bin/sh
# Listing again with --reuse on a tree that did not change: the 2,000 files
# of 2 MiB (4 GiB) that bench/hashing.sh makes (made there once, never here).
# Prints "NAME seconds peak-kB" for each warm run (the best of $runs), then
# the ratios the goal is stated in:
#   --hash sha256 --reuse OLD against --sizes --times alone (the walk and the
#     stat each file costs anyway): how little reuse adds to it;
#   the same against the tools' own ways of checking a tree again:
#     `rhash -u` (adds the sums of files its sum file lacks: with none new, a
#     walk), `hashdeep -a` (audit: every file read again) and, with
#     TEMBREL_BENCH_RHASH_C=1, `rhash -c` (minutes a run on a small machine),
#     and against --hash sha256 without --reuse.
#
# usage: bench/reuse.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_DIR: as for read_ahead.sh; TEMBREL_BENCH_RUNS:
# runs of each (3).
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
for tool in rhash hashdeep; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: $tool is needed (apt-get install rhash hashdeep)" >&2; exit 1; }
done
large="$work/hash-large"
if [ ! -f "$large.made" ]; then
  echo "bench: $large is made by bench/hashing.sh; run it first" >&2
  exit 1
fi
. bench/native_bench.sh
bench_native_build

# What each re-check starts from, made once a run (the tree's files read once
# each: the program's listing, rhash's and hashdeep's sum files).
old="$work/reuse-old.json"
"$list" --sort name --format json --hash sha256 "$large" "$old"
rhash -r --sha256 "$large" >"$work/reuse.rhash"
hashdeep -c sha256 -r "$large" >"$work/reuse.hashdeep"

results="$work/reuse.results"
: >"$results"
run() { bench_warm_best "$@" | tee -a "$results"; }
seconds() { awk -v n="$1" '$1 == n { print $2 }' "$results"; }

run reuse "$list" --sort name --format json --hash sha256 --reuse "$old" "$large" "$work/out"
run reuse-manifest "$list" --sort name --format sha256sum --reuse "$old" "$large" "$work/out"
run sizes-times "$list" --sort name --format json --sizes --times "$large" "$work/out"
run rhash-u rhash -r --sha256 -u "$work/reuse.rhash" "$large"
if [ "${TEMBREL_BENCH_RHASH_C:-0}" = 1 ]; then
  run rhash-c rhash -c "$work/reuse.rhash"
fi
run hashdeep-a hashdeep -r -a -k "$work/reuse.hashdeep" "$large"
run hash-again "$list" --sort name --format json --hash sha256 "$large" "$work/out"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "warm, 2,000 files of 2 MiB, unchanged:"
for name in reuse reuse-manifest; do
  rhash_c=""
  if [ "${TEMBREL_BENCH_RHASH_C:-0}" = 1 ]; then rhash_c="rhash -c $(ratio "$(seconds rhash-c)" "$(seconds $name)")x,"; fi
  echo "  $name: $(seconds $name) s, $(ratio "$(seconds $name)" "$(seconds sizes-times)")x the time of --sizes --times;" \
    "faster than rhash -u $(ratio "$(seconds rhash-u)" "$(seconds $name)")x," \
    $rhash_c \
    "hashdeep -a $(ratio "$(seconds hashdeep-a)" "$(seconds $name)")x, --hash sha256 again $(ratio "$(seconds hash-again)" "$(seconds $name)")x"
done
echo "peak RSS with --reuse: $(awk '$1 == "reuse" { print $3 }' "$results") kB (--sizes --times: $(awk '$1 == "sizes-times" { print $3 }' "$results") kB)"
